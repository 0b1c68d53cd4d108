#pragma once
// WorkspaceViewportControls: the zoom buttons (bigger, smaller, see all) and "tidy up"
// ("ui/scratch/workspace_viewport_controls", placed by the workspace). Tidying up is an edit: the
// workspace hears it through onTidiedUp (to record it) when a block moved.
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class Button;
class PrefabArchive;
}  // namespace engine

namespace editor::workspace {

class WorkspaceViewport;

class WorkspaceViewportControls : public engine::Component {
public:
    static constexpr const char* PATH = "ui/scratch/workspace_viewport_controls";

    engine::Button* zoomInButton = nullptr;
    engine::Button* zoomOutButton = nullptr;
    engine::Button* zoomFitButton = nullptr;
    engine::Button* tidyUpButton = nullptr;
    engine::CallbackList<void()> onTidiedUp;

    // The viewport the buttons act on (none: they do nothing). It must outlive the use.
    void SetViewport(WorkspaceViewport* viewport) { _viewport = viewport; }

    unsigned UpdateMask() const override { return 0; }
    void Awake() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomFit();
    void OnTidyUp();
    WorkspaceViewport* _viewport = nullptr;
};

BB_REGISTER_COMPONENT(WorkspaceViewportControls);

}  // namespace editor::workspace
