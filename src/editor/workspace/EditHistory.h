#pragma once
// EditHistory: undo and redo over whole-workspace snapshots (the project text the workspace
// saves). The workspace calls Record() after each edit (drop, move, delete, paste, parameter
// change, text, opening a project); a call that finds the text unchanged (a run, a download, a
// tap) adds no step. Only the newest text is held whole: each step keeps the span by which it
// differs from its neighbour (common head and tail cut off), so a one-block edit of a large
// program costs about the size of that block. At most `maxSteps` undo steps are kept, and the
// steps together stay within `maxBytes` (a guard for huge programs whose edits renumber much of
// the text); the oldest go first.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/engine/core/CallbackList.h"

namespace editor::workspace {

class IEditHistoryHost;

class EditHistory {
public:
    static constexpr size_t DEFAULT_MAX_STEPS = 100;
    static constexpr size_t DEFAULT_MAX_BYTES = 256u * 1024u * 1024u;

    explicit EditHistory(IEditHistoryHost& host, size_t maxSteps = DEFAULT_MAX_STEPS, size_t maxBytes = DEFAULT_MAX_BYTES);

    // Forgets every step; the workspace as it is now is the start.
    void Reset();
    // After an edit: a step when the project text changed. Ignored while a step is restored.
    bool Record();
    bool Undo();
    bool Redo();

    bool CanUndo() const { return !_undo.empty(); }
    bool CanRedo() const { return !_redo.empty(); }
    size_t undoCount() const { return _undo.size(); }
    size_t redoCount() const { return _redo.size(); }
    const std::string& currentText() const { return _current; }
    // Bytes held by the steps and the current text.
    size_t MemoryBytes() const;

    // Undo or redo became possible or impossible (buttons follow it).
    engine::CallbackList<void()> onChanged;

private:
    // Turns one text into its neighbour: replace `removeLength` bytes at `at` with `insert`.
    struct Delta {
        size_t at = 0;
        size_t removeLength = 0;
        std::string insert;
    };
    static Delta Between(const std::string& from, const std::string& to);
    // Applies `d` to _current and answers the delta that undoes it.
    Delta Apply(const Delta& d);
    bool Step(std::vector<Delta>& from, std::vector<Delta>& to);

    IEditHistoryHost& _host;
    void Trim();
    size_t _maxSteps;
    size_t _maxBytes;
    size_t _stepBytes = 0;  // insert texts of both lists
    std::string _current;
    std::vector<Delta> _undo, _redo;  // newest last
    bool _restoring = false;
};

}  // namespace editor::workspace
