#pragma once
// IEditHistoryHost: what the edit history asks of the workspace: the project text it would save
// now, and putting a saved text back (every block replaced by the text's blocks).
#include <string>

namespace editor::workspace {

class IEditHistoryHost {
public:
    virtual ~IEditHistoryHost() = default;
    virtual std::string CaptureProjectText() = 0;
    virtual void RestoreProjectText(const std::string& text) = 0;
};

}  // namespace editor::workspace
