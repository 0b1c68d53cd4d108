/*
 * Connects two buttons and the unhandled key event to one EditHistory, and follows the history's
 * onChanged to switch the buttons on and off. Clicks and shortcuts meet in OnUndo and OnRedo,
 * which do nothing without a history. The listener on the history moves with SetHistory and is
 * taken off in OnDestroy, so the history must still exist then, or have been replaced by null
 * before.
 */
#include "editor/workspace/EditHistoryControls.h"

#include "editor/workspace/EditHistory.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Button.h"

namespace editor::workspace {

using engine::Delegate;

void EditHistoryControls::Awake() {
    if (undoButton) undoButton->onClick.Add(Delegate<void()>::Member(this, &EditHistoryControls::OnUndo));
    if (redoButton) redoButton->onClick.Add(Delegate<void()>::Member(this, &EditHistoryControls::OnRedo));
    Refresh();
}

void EditHistoryControls::OnEnable() {
    engine::EventSystem::onUnhandledKey().Add(Delegate<void(const engine::KeyEventData&)>::Member(this, &EditHistoryControls::OnKey));
}

void EditHistoryControls::OnDisable() {
    engine::EventSystem::onUnhandledKey().Remove(Delegate<void(const engine::KeyEventData&)>::Member(this, &EditHistoryControls::OnKey));
}

// The buttons may already be gone: only the listener is taken off.
void EditHistoryControls::OnDestroy() {
    if (_history) _history->onChanged.Remove(engine::Delegate<void()>::Member(this, &EditHistoryControls::Refresh));
    _history = nullptr;
}

void EditHistoryControls::SetHistory(EditHistory* history) {
    const auto refresh = Delegate<void()>::Member(this, &EditHistoryControls::Refresh);
    // The old history lets go of Refresh before the pointer changes, or it would keep calling this
    // component. Setting the same history again still leaves a single listener.
    if (_history) _history->onChanged.Remove(refresh);
    _history = history;
    if (_history) _history->onChanged.Add(refresh);
    Refresh();
}

void EditHistoryControls::Refresh() {
    if (undoButton) undoButton->SetInteractable(_history && _history->CanUndo());
    if (redoButton) redoButton->SetInteractable(_history && _history->CanRedo());
}

void EditHistoryControls::OnUndo() {
    if (_history) _history->Undo();
}

void EditHistoryControls::OnRedo() {
    if (_history) _history->Redo();
}

void EditHistoryControls::OnKey(const engine::KeyEventData& k) {
    if (!k.ctrl) return;
    // Shift is looked at for Z alone: Ctrl+Shift+Y redoes just as Ctrl+Y does.
    if (k.key == engine::KeyCode::Z) k.shift ? OnRedo() : OnUndo();
    else if (k.key == engine::KeyCode::Y) OnRedo();
}

void EditHistoryControls::Transfer(engine::PrefabArchive& a) {
    a.Field("undoButton", undoButton);
    a.Field("redoButton", redoButton);
}

}  // namespace editor::workspace
