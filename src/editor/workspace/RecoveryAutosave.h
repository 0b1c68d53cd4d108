#pragma once
// RecoveryAutosave: keeps the workspace in a recovery project so that work survives a crash or a
// kill. The workspace calls MarkEdited() after each edit; the project text is then written (the
// crash-safe replace of FileUtil) on the frame loop at most once a second of the loop's unscaled
// clock, the first write of a quiet spell at once. The file lives in the state directory
// ("<state>/recovery/workspace.json"), never in the project store, so no named project is ever
// written by it. A clean exit calls Discard(); a file found at the next start means the app did not
// end cleanly (RecoveryOfferView offers to bring the work back). Going to the background writes
// a pending edit at once. With an edit history given, the text written is the history's newest
// step (the workspace is captured once per edit, not again for the autosave).
#include <optional>
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"

namespace editor::workspace {

class EditHistory;
class IEditHistoryHost;

class RecoveryAutosave : public engine::Component {
public:
    static constexpr double MIN_INTERVAL_SECONDS = 1.0;

    // The project text comes from here (none: nothing is written). It must outlive the use.
    void SetHost(IEditHistoryHost* host) { _host = host; }
    // The edits marked are those the history recorded: its current text is what to write. It
    // must outlive the use; none: the host is captured.
    void SetHistory(const EditHistory* history) { _history = history; }

    void MarkEdited() { _pending = true; }
    bool pending() const { return _pending; }
    // Writes a pending edit now (the app going to the background).
    bool Flush();
    // A clean exit or a finished recovery: the recovery file goes.
    void Discard();
    int writes() const { return _writes; }
    // A write failed (the first failure after a good write or since the start; the next
    // failures stay quiet until a write succeeds again).
    engine::CallbackList<void()> onWriteFailed;

    static std::string RecoveryPath();
    static bool HasRecovery();
    // The recovered project text, or none when there is no readable file.
    static std::optional<std::string> ReadRecovery();
    static void RemoveRecovery();

    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    IEditHistoryHost* _host = nullptr;
    const EditHistory* _history = nullptr;
    bool _pending = false;
    bool _wrote = false;
    double _lastWrite = 0;
    int _writes = 0;
    bool _failing = false;
    void OnApplicationPause(bool paused);
};

BB_REGISTER_COMPONENT(RecoveryAutosave);

}  // namespace editor::workspace
