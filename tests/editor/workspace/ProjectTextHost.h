#pragma once
// ProjectTextHost: the project text of a block root, as the editor screen saves and opens it:
// Capture writes every placed top-level block (with what hangs on it) in child order; Restore
// replaces the blocks with those of a text, made from their layouts and given their saved data
// and positions.
#include <string>

#include "editor/workspace/IEditHistoryHost.h"

namespace engine {
class RectTransform;
}

namespace bbtest {

class ProjectTextHost : public editor::workspace::IEditHistoryHost {
public:
    explicit ProjectTextHost(engine::RectTransform* blockRoot) : _root(blockRoot) {}
    std::string CaptureProjectText() override;
    void RestoreProjectText(const std::string& text) override;
    int restores = 0;

private:
    engine::RectTransform* _root;
};

}  // namespace bbtest
