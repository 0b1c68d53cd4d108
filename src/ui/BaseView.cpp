/*
 * Connects a view to its canvas, scaler, collider and callback lists. Awake caches the components,
 * Start launches the delayed collider sizing, and Update polls input and fires the lists. A
 * subclass that overrides one of these has to call the base version, or that part of the set-up is
 * lost.
 */
#include "ui/BaseView.h"

#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "ui/UIManager.h"

namespace ui {

void BaseView::Awake() {
    canvas = GetComponent<engine::Canvas>();
    if (!canvas) canvas = gameObject()->GetComponentInChildren<engine::Canvas>(true);
    canvasScaler = GetComponent<engine::CanvasScaler>();
    if (!canvasScaler) canvasScaler = gameObject()->GetComponentInChildren<engine::CanvasScaler>(true);
    boxCollider = GetComponent<engine::BoxCollider>();
    if (canvas) {
        if (auto* mgr = UIManager::instance()) canvas->worldCamera = mgr->uiCamera;
    }
    ResetCanvasScaler();
}

void BaseView::Start() { StartCoroutine(SizeColliderLater()); }

engine::Routine BaseView::SizeColliderLater() {
    co_await engine::NextFrame();
    co_await engine::NextFrame();
    // Set before the checks below, so colliderSized() turns true even for a view with no collider
    // or rectangle to size.
    _colliderSized = true;
    boxCollider = GetComponent<engine::BoxCollider>();
    auto* rt = GetComponent<engine::RectTransform>();
    if (!boxCollider || !rt) co_return;
    engine::Rect r = rt->rect();
    // Only width and height follow the rectangle; the depth stays. An 800 by 600 rectangle gives
    // {800, 600, old z}.
    boxCollider->size = {r.width, r.height, boxCollider->size.z};
}

void BaseView::Update() {
    if (!onUpdateHandler.Empty()) onUpdateHandler.Invoke();
    // The list is tested first, so input is not polled while nobody listens.
    if (!getMouseButtonDown.Empty() && engine::Input::GetMouseButtonDown(0)) getMouseButtonDown.Invoke();
    if (!getMouseButtonUp.Empty() && engine::Input::GetMouseButtonUp(0)) getMouseButtonUp.Invoke();
    if (!manyFingerTouchHandler.Empty() && engine::Input::touchCount() >= 2) manyFingerTouchHandler.Invoke();
}

void BaseView::ResetCanvasScaler() {
    if (!canvasScaler) return;
    canvasScaler->SetEnabled(false);
    canvasScaler->SetEnabled(true);
    canvasScaler->matchWidthOrHeight = 1;
}

}  // namespace ui
