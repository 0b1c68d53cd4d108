#pragma once
// BaseView: the common base of every view (a UI panel opened by UIManager).
//
// Awake finds the view's canvas and canvas scaler, binds the canvas to the UI camera and resets
// the scaler. Start runs a routine that waits two frames (the layout has settled by then) and
// sizes the root's box collider, if it has one, to the view's rectangle. Every frame it invokes
// onUpdateHandler, getMouseButtonDown when the primary pointer went down this frame,
// getMouseButtonUp when it went up, and manyFingerTouchHandler while two or more touches are
// down. The lists may be added to and removed from on any thread.
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class BoxCollider;
class Canvas;
class CanvasScaler;
class PrefabArchive;
}  // namespace engine

namespace ui {

class BaseView : public engine::Component {
public:
    engine::BoxCollider* boxCollider = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::CanvasScaler* canvasScaler = nullptr;

    engine::CallbackList<void()> onUpdateHandler;
    engine::CallbackList<void()> getMouseButtonDown;
    engine::CallbackList<void()> getMouseButtonUp;
    engine::CallbackList<void()> manyFingerTouchHandler;

    // Toggles the scaler off and on and makes it scale by height.
    virtual void ResetCanvasScaler();

    void Awake() override;
    void Start() override;
    void Update() override;
    unsigned UpdateMask() const override { return kUpdate; }
    void Transfer(engine::PrefabArchive&) {}

    // Whether the two-frame collider sizing has run.
    bool colliderSized() const { return _colliderSized; }

private:
    engine::Routine SizeColliderLater();
    bool _colliderSized = false;
};

BB_REGISTER_COMPONENT(BaseView);

}  // namespace ui
