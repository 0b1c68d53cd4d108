#pragma once
// EditHistoryControls: the undo and redo buttons ("ui/scratch/edit_history_controls", placed by
// the workspace) and the desktop shortcuts Ctrl+Z (undo), Ctrl+Shift+Z and Ctrl+Y (redo), heard
// while enabled from keys no focused element takes (a text field keeps its own keys). The buttons
// are switched off while there is nothing to undo or redo.
#include "platform/engine/input/EventData.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class Button;
class PrefabArchive;
}  // namespace engine

namespace editor::workspace {

class EditHistory;

class EditHistoryControls : public engine::Component {
public:
    static constexpr const char* PATH = "ui/scratch/edit_history_controls";

    engine::Button* undoButton = nullptr;
    engine::Button* redoButton = nullptr;

    unsigned UpdateMask() const override { return 0; }
    // The history the buttons and keys act on (none: they do nothing). It must outlive the use.
    void SetHistory(EditHistory* history);
    EditHistory* history() const { return _history; }
    void Refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void OnUndo();
    void OnRedo();
    void OnKey(const engine::KeyEventData& k);

    EditHistory* _history = nullptr;
};

BB_REGISTER_COMPONENT(EditHistoryControls);

}  // namespace editor::workspace
