/*
 * Writes the newest project text to the recovery file when an edit is pending. Update keeps the
 * spacing between writes, while a pause goes straight to Flush. Flush clears the flag and stamps
 * the time before it writes, so a failed write is tried again only after the next MarkEdited.
 */
#include "editor/workspace/RecoveryAutosave.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "editor/workspace/EditHistory.h"
#include "editor/workspace/IEditHistoryHost.h"
#include "platform/engine/core/Paths.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/time/FrameLoop.h"
#include "resources/FileUtil.h"
#include "shell/DebugUtil.h"

namespace editor::workspace {

std::string RecoveryAutosave::RecoveryPath() { return engine::Paths::StatePath() + "/recovery/workspace.json"; }

bool RecoveryAutosave::HasRecovery() {
    // The error code overload answers false for a missing folder instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(RecoveryPath(), ec);
}

std::optional<std::string> RecoveryAutosave::ReadRecovery() {
    std::ifstream in(RecoveryPath(), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    if (!in.good() && !in.eof()) return std::nullopt;
    return s.str();
}

void RecoveryAutosave::RemoveRecovery() {
    std::error_code ec;
    std::filesystem::remove(RecoveryPath(), ec);
}

bool RecoveryAutosave::Flush() {
    if (!_pending || (!_host && !_history)) return false;
    const std::string captured = _history ? std::string() : _host->CaptureProjectText();
    // With a history the reference points at its own text without a copy; otherwise it points at
    // `captured`, which must live until the write is done.
    const std::string& text = _history ? _history->currentText() : captured;
    _pending = false;
    _wrote = true;
    _lastWrite = engine::FrameLoop::Main().clock().unscaledTime;
    auto r = resources::FileUtil::ReplaceFile(RecoveryPath(), text.data(), text.size());
    if (!r) {
        shell::DebugUtil::MyLogError("recovery project not written: {0}", r.error);
        if (!_failing) {
            _failing = true;
            onWriteFailed.Invoke();
        }
        return false;
    }
    _failing = false;
    ++_writes;
    return true;
}

void RecoveryAutosave::Discard() {
    _pending = false;
    RemoveRecovery();
}

void RecoveryAutosave::Update() {
    if (!_pending) return;
    const double now = engine::FrameLoop::Main().clock().unscaledTime;
    // After a write at 10.0 s, an edit at 10.4 s waits for the first frame at 11.0 s or later.
    // `_wrote` lets the first write through, as `_lastWrite` has no meaning before it.
    if (_wrote && now - _lastWrite < MIN_INTERVAL_SECONDS) return;
    Flush();
}

void RecoveryAutosave::OnApplicationPause(bool paused) {
    if (paused) Flush();
}

void RecoveryAutosave::OnEnable() {
    engine::Input::onApplicationPause().Add(engine::Delegate<void(bool)>::Member(this, &RecoveryAutosave::OnApplicationPause));
}

void RecoveryAutosave::OnDisable() {
    engine::Input::onApplicationPause().Remove(engine::Delegate<void(bool)>::Member(this, &RecoveryAutosave::OnApplicationPause));
}

}  // namespace editor::workspace
