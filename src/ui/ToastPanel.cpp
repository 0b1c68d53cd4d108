/*
 * Runs a toast from display to removal. Start launches the Play routine, which waits, then starts
 * a tween on the group's alpha; the tween's completion calls CloseSelf. OnDestroy kills the tween,
 * so a toast removed early stops fading.
 */
#include "ui/ToastPanel.h"

#include <algorithm>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Text.h"
#include "ui/UIManager.h"

namespace ui {

void ToastPanel::Start() {
    BaseView::Start();
    StartCoroutine(Play());
}

engine::Routine ToastPanel::Play() {
    if (showTime > 0) co_await engine::WaitForSeconds(showTime);
    // With no group to fade or no fade time, the toast vanishes at once after the wait.
    if (!group || fadeTime <= 0) {
        CloseSelf();
        co_return;
    }
    // The tween's callbacks can outlive the panel, so they hold a weak reference and do nothing
    // once it is gone.
    engine::WeakRef<ToastPanel> self(this);
    // Starts from the current alpha, so a half-transparent group fades from 0.5 without jumping to
    // 1.
    const float from = group->alpha;
    _fade = engine::Tween::To(from, 0, fadeTime, [self](float v) {
                if (ToastPanel* t = self.get(); t && t->group) t->group->SetAlpha(std::max(v, 0.f));
            })
                .SetTarget(this)
                .OnComplete([self] {
                    if (ToastPanel* t = self.get()) t->CloseSelf();
                });
}

void ToastPanel::CloseSelf() {
    auto* mgr = UIManager::instance();
    // Compares the instance, not just the path, so an old toast cannot close a newer one open at
    // the same path.
    if (mgr && mgr->GetView(PATH) == this) {
        mgr->CloseView(PATH);
    } else if (!gameObject()->IsDestroyPending()) {
        // Not the manager's (opened by hand, or replaced): it still goes away.
        engine::GameObject::Destroy(gameObject());
    }
}

void ToastPanel::OnDestroy() { _fade.Kill(); }

void ToastPanel::Transfer(engine::PrefabArchive& a) {
    a.Field("message", message);
    a.Field("group", group);
    a.Field("showTime", showTime);
    a.Field("fadeTime", fadeTime);
}

}  // namespace ui
