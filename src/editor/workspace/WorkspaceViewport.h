#pragma once
// WorkspaceViewport: zoom and pan of the workspace's content element (the block root). It sits on
// the element behind the blocks, so it hears the pointer only where no block is:
//   - Ctrl+wheel zooms around the pointer, a plain wheel pans;
//   - one finger (or the mouse) dragged on the empty area pans;
//   - two fingers pinch to zoom around their midpoint and pan as it moves; the content points
//     under the fingers stay under them;
//   - ZoomBy (the buttons), ZoomToFit (every block in view) and TidyUp (the top-level stacks in
//     a row, tops aligned, none overlapping).
// Zoom stays within MIN_ZOOM..MAX_ZOOM. SaveView/RestoreView keep zoom and scroll per project in
// the settings ("workspace.view.<project>.zoom", ".x", ".y"). Nothing runs per frame.
#include <map>
#include <string>

#include "platform/engine/input/EventData.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class Camera;
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::workspace {

class WorkspaceViewport : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler,
                          public engine::IBeginDragHandler,
                          public engine::IDragHandler,
                          public engine::IEndDragHandler,
                          public engine::IScrollHandler {
public:
    static constexpr float MIN_ZOOM = 0.3f;
    static constexpr float MAX_ZOOM = 3.0f;
    static constexpr float BUTTON_STEP = 1.25f;     // one tap of the zoom buttons
    static constexpr float WHEEL_STEP = 1.1f;       // one notch of Ctrl+wheel
    static constexpr float WHEEL_PAN_PIXELS = 40;   // one notch of the plain wheel
    static constexpr float FIT_MARGIN = 24;         // units kept free around the blocks on fit
    static constexpr float TIDY_GAP = 40;           // units between tidied stacks

    engine::RectTransform* content = nullptr;

    unsigned UpdateMask() const override { return 0; }

    float zoom() const;
    // Zoom around a screen point (bottom-left origin), clamped.
    void SetZoom(float zoom, engine::Vector2 screen);
    void ZoomBy(float factor, engine::Vector2 screen) { SetZoom(zoom() * factor, screen); }
    // Around the centre of the viewport (the buttons).
    void ZoomByAtCentre(float factor);
    void PanBy(engine::Vector2 screenDelta);
    // Every block in view at the largest zoom that fits (at most 1), centred. Blocks too wide or
    // too tall for the smallest zoom show from their left or top edge, where the stacks start.
    // False with no blocks.
    bool ZoomToFit();
    // When no block is in view (a program saved with its blocks far off the top-left, as other
    // apps place them), pans so the blocks' top-left corner sits `offset` units right of and below
    // the view's top-left corner; the blocks' own positions stay as saved. Answers whether it panned.
    bool BringBlocksIntoView(engine::Vector2 offset);
    // Lines the top-level stacks up left to right in their order from the left, tops aligned with
    // the topmost; true when a block moved (an edit the workspace records).
    bool TidyUp();

    void SaveView(const std::string& project) const;
    // False when nothing was kept for the project (the view is left as it is).
    bool RestoreView(const std::string& project);

    // The content point (content units) under a screen point.
    engine::Vector2 ContentPointAt(engine::Vector2 screen);

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnBeginDrag(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnEndDrag(engine::PointerEventData& e) override;
    void OnScroll(engine::PointerEventData& e) override;
    void Transfer(engine::PrefabArchive& a);

private:
    engine::Camera* EventCamera();
    engine::Vector3 WorldAt(engine::Vector2 screen);
    // Moves the content so that its point `local` lies at `world`.
    void PutContentPointAt(engine::Vector2 local, engine::Vector3 world);
    void MoveFinger(int id, engine::Vector2 to);

    std::map<int, engine::Vector2> _fingers;  // pointers down on the empty area
};

BB_REGISTER_COMPONENT(WorkspaceViewport);

}  // namespace editor::workspace
