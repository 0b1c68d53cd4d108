/*
 * Runs a tip through a delay and then a tween of one CanvasGroup's alpha. Open sets the text and
 * starts the delay, the delay calls FadeOut, and the finished tween calls Hide. Both handles are
 * kept so that a new tip or the view's destruction can stop the earlier round.
 */
#include "editor/views/AutoDestroyTipsView.h"

#include <algorithm>

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Text.h"
#include "ui/UIManager.h"

namespace editor::views {

AutoDestroyTipsView* AutoDestroyTipsView::Open(const std::string& tips) {
    auto* mgr = ui::UIManager::instance();
    if (!mgr) return nullptr;
    auto* view = mgr->OpenView<AutoDestroyTipsView>(PATH);
    if (!view) return nullptr;
    if (view->tipsText) view->tipsText->SetText(tips);
    view->StartFadeOut();
    return view;
}

void AutoDestroyTipsView::Awake() {
    BaseView::Awake();
    _canvasGroup = GetComponent<engine::CanvasGroup>();
    // The alpha is the only thing the fade changes, so a layout without a CanvasGroup gets one
    // here.
    if (!_canvasGroup) _canvasGroup = gameObject()->AddComponent<engine::CanvasGroup>();
}

void AutoDestroyTipsView::StartFadeOut() {
    SetAlpha(1);
    _fadeOutDelay.Cancel();
    // A fade under way would hide the new tip within its last half second.
    _fade.Kill();
    // Weak, because the callback may come due after the view is gone.
    engine::WeakRef<AutoDestroyTipsView> self(this);
    _fadeOutDelay = engine::FrameLoop::Main().Delay(SHOW_SECONDS, [self] {
        if (AutoDestroyTipsView* v = self.get()) v->FadeOut();
    });
}

void AutoDestroyTipsView::FadeOut() {
    _fade.Kill();
    engine::WeakRef<AutoDestroyTipsView> self(this);
    _fade = engine::Tween::To(1, 0, FADE_SECONDS, [self](float v) {
                if (AutoDestroyTipsView* t = self.get()) t->SetAlpha(v);
            })
                .SetTarget(this)
                .OnComplete([self] {
                    if (AutoDestroyTipsView* t = self.get()) t->Hide();
                });
}

void AutoDestroyTipsView::Hide() {
    // Hiding by path would hit another view if the manager holds a different one there, so in that
    // case this view just switches itself off.
    if (auto* mgr = ui::UIManager::instance(); mgr && mgr->GetView(PATH) == this) mgr->HideView(PATH);
    else gameObject()->SetActive(false);
}

float AutoDestroyTipsView::alpha() const { return _canvasGroup ? _canvasGroup->alpha : 1.f; }

void AutoDestroyTipsView::SetAlpha(float alpha) {
    if (_canvasGroup) _canvasGroup->alpha = std::clamp(alpha, 0.f, 1.f);
}

void AutoDestroyTipsView::OnDestroy() {
    _fadeOutDelay.Cancel();
    _fade.Kill();
}

void AutoDestroyTipsView::Transfer(engine::PrefabArchive& a) { a.Field("tipsText", tipsText); }

}  // namespace editor::views
