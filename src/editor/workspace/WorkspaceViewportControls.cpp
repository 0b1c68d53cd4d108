/*
 * Connects four optional buttons to a workspace viewport. Awake binds each button that is present
 * to a private handler, and the handlers forward to the viewport set through SetViewport, doing
 * nothing while there is none. The viewport is looked up at click time, so it may be set before or
 * after Awake.
 */
#include "editor/workspace/WorkspaceViewportControls.h"

#include "editor/workspace/WorkspaceViewport.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"

namespace editor::workspace {

using engine::Delegate;

void WorkspaceViewportControls::Awake() {
    if (zoomInButton) zoomInButton->onClick.Add(Delegate<void()>::Member(this, &WorkspaceViewportControls::OnZoomIn));
    if (zoomOutButton) zoomOutButton->onClick.Add(Delegate<void()>::Member(this, &WorkspaceViewportControls::OnZoomOut));
    if (zoomFitButton) zoomFitButton->onClick.Add(Delegate<void()>::Member(this, &WorkspaceViewportControls::OnZoomFit));
    if (tidyUpButton) tidyUpButton->onClick.Add(Delegate<void()>::Member(this, &WorkspaceViewportControls::OnTidyUp));
}

void WorkspaceViewportControls::OnZoomIn() {
    if (_viewport) _viewport->ZoomByAtCentre(WorkspaceViewport::BUTTON_STEP);
}

void WorkspaceViewportControls::OnZoomOut() {
    // The reciprocal of the zoom-in step, 1 / 1.25 = 0.8, so one tap each way returns to the
    // starting zoom unless a limit clamped it.
    if (_viewport) _viewport->ZoomByAtCentre(1 / WorkspaceViewport::BUTTON_STEP);
}

void WorkspaceViewportControls::OnZoomFit() {
    if (_viewport) _viewport->ZoomToFit();
}

void WorkspaceViewportControls::OnTidyUp() {
    if (_viewport && _viewport->TidyUp()) onTidiedUp.Invoke();
}

void WorkspaceViewportControls::Transfer(engine::PrefabArchive& a) {
    a.Field("zoomInButton", zoomInButton);
    a.Field("zoomOutButton", zoomOutButton);
    a.Field("zoomFitButton", zoomFitButton);
    a.Field("tidyUpButton", tidyUpButton);
}

}  // namespace editor::workspace
