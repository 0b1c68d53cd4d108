/*
 * Keeps undo and redo as small text edits against the current project text instead of full copies.
 * Record compares a fresh capture with the current text and stores the edit that leads back; Step
 * applies an edit, stores its inverse in the other list and hands the text to the host. Each edit
 * fits only the text it was made against, so the lists work strictly from their ends.
 */
#include "editor/workspace/EditHistory.h"

#include <algorithm>

#include "editor/workspace/IEditHistoryHost.h"

namespace editor::workspace {

EditHistory::EditHistory(IEditHistoryHost& host, size_t maxSteps, size_t maxBytes)
    : _host(host), _maxSteps(std::max<size_t>(maxSteps, 1)), _maxBytes(maxBytes) {
    _current = _host.CaptureProjectText();
}

void EditHistory::Reset() {
    const bool had = CanUndo() || CanRedo();
    _undo.clear();
    _redo.clear();
    _undo.shrink_to_fit();
    _redo.shrink_to_fit();
    _stepBytes = 0;
    _current = _host.CaptureProjectText();
    if (had) onChanged.Invoke();
}

// Cuts off the common start and end. From "abXd" to "abYYd", head is 2 and tail is 1, giving {2,
// 1, "YY"}. The tail stops at shorter - head so that the two never overlap.
EditHistory::Delta EditHistory::Between(const std::string& from, const std::string& to) {
    const size_t shorter = std::min(from.size(), to.size());
    size_t head = 0;
    while (head < shorter && from[head] == to[head]) ++head;
    size_t tail = 0;
    while (tail < shorter - head && from[from.size() - 1 - tail] == to[to.size() - 1 - tail]) ++tail;
    return {head, from.size() - head - tail, to.substr(head, to.size() - head - tail)};
}

EditHistory::Delta EditHistory::Apply(const Delta& d) {
    // The text about to be removed is copied first, as the inverse edit has to put it back.
    Delta back{d.at, d.insert.size(), _current.substr(d.at, d.removeLength)};
    _current.replace(d.at, d.removeLength, d.insert);
    return back;
}

bool EditHistory::Record() {
    // A host that reports a change while restoring must not turn the undo itself into a new step.
    if (_restoring) return false;
    std::string text = _host.CaptureProjectText();
    if (text == _current) return false;
    const bool couldUndo = CanUndo(), couldRedo = CanRedo();
    for (const Delta& d : _redo) _stepBytes -= d.insert.size();
    _redo.clear();
    _undo.push_back(Between(text, _current));
    _stepBytes += _undo.back().insert.size();
    _current = std::move(text);
    Trim();
    // Fires only when the availability of undo or redo changes, not on every step.
    if (!couldUndo || couldRedo) onChanged.Invoke();
    return true;
}

// Drops the oldest steps first, by count and then by bytes, but keeps the newest even if it alone
// exceeds the byte limit.
void EditHistory::Trim() {
    size_t drop = _undo.size() > _maxSteps ? _undo.size() - _maxSteps : 0;
    size_t bytes = _stepBytes;
    for (size_t i = 0; i < drop; ++i) bytes -= _undo[i].insert.size();
    while (bytes > _maxBytes && drop + 1 < _undo.size()) bytes -= _undo[drop++].insert.size();
    if (drop == 0) return;
    _undo.erase(_undo.begin(), _undo.begin() + static_cast<std::ptrdiff_t>(drop));
    _stepBytes = bytes;
}

bool EditHistory::Step(std::vector<Delta>& from, std::vector<Delta>& to) {
    if (from.empty()) return false;
    const bool toWasEmpty = to.empty();
    _stepBytes -= from.back().insert.size();
    to.push_back(Apply(from.back()));
    _stepBytes += to.back().insert.size();
    from.pop_back();
    _restoring = true;
    _host.RestoreProjectText(_current);
    _restoring = false;
    if (from.empty() || toWasEmpty) onChanged.Invoke();
    return true;
}

bool EditHistory::Undo() { return Step(_undo, _redo); }
bool EditHistory::Redo() { return Step(_redo, _undo); }

size_t EditHistory::MemoryBytes() const {
    size_t n = _current.capacity();
    for (const auto* list : {&_undo, &_redo})
        for (const Delta& d : *list) n += sizeof(Delta) + d.insert.capacity();
    return n;
}

}  // namespace editor::workspace
