/*
 * Offers the recovery file at start and keeps the restore function until a button is pressed.
 * Restoring reads the file at the click and closes the popup only when the function answers true,
 * so the user can try again or discard. Discarding removes the file before closing; restoring
 * leaves the file alone here.
 */
#include "editor/workspace/RecoveryOfferView.h"

#include "editor/workspace/RecoveryAutosave.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "shell/DebugUtil.h"
#include "ui/UIManager.h"

namespace editor::workspace {

RecoveryOfferView* RecoveryOfferView::OpenIfNeeded(RestoreFn restore) {
    if (!RecoveryAutosave::HasRecovery()) return nullptr;
    auto* mgr = ui::UIManager::instance();
    if (!mgr) return nullptr;
    auto* view = mgr->OpenView<RecoveryOfferView>(PATH);
    if (!view) return nullptr;
    // The function can be set only once the view exists; a click without it would take the failure
    // path.
    view->_restore = std::move(restore);
    if (view->failureText) view->failureText->SetActive(false);
    return view;
}

void RecoveryOfferView::Close() {
    auto* mgr = ui::UIManager::instance();
    // A view the manager knows under PATH is closed by the manager. One that was placed some other
    // way destroys its own object, unless that is already under way.
    if (mgr && mgr->GetView(PATH) == this) mgr->CloseView(PATH);
    else if (!gameObject()->IsDestroyPending()) engine::GameObject::Destroy(gameObject());
}

void RecoveryOfferView::Awake() {
    BaseView::Awake();
    if (restoreButton) restoreButton->onClick.Add(engine::Delegate<void()>::Member(this, &RecoveryOfferView::OnRestore));
    if (discardButton) discardButton->onClick.Add(engine::Delegate<void()>::Member(this, &RecoveryOfferView::OnDiscard));
}

void RecoveryOfferView::OnRestore() {
    const auto text = RecoveryAutosave::ReadRecovery();
    if (text && _restore && _restore(*text)) {
        Close();
        return;
    }
    shell::DebugUtil::MyLogWarning("recovery project could not be restored");
    if (failureText) failureText->SetActive(true);
}

void RecoveryOfferView::OnDiscard() {
    RecoveryAutosave::RemoveRecovery();
    Close();
}

void RecoveryOfferView::Transfer(engine::PrefabArchive& a) {
    BaseView::Transfer(a);
    a.Field("questionText", questionText);
    a.Field("failureText", failureText);
    a.Field("restoreButton", restoreButton);
    a.Field("discardButton", discardButton);
}

}  // namespace editor::workspace
