#include "ui/ViewScripts.h"

#include "ui/PopupView.h"
#include "ui/ToastView.h"

namespace ui {
namespace {
ScriptFinder& Finder() {
    static ScriptFinder f;
    return f;
}
}  // namespace

void ViewScripts::SetFinder(ScriptFinder finder) {
    Finder() = std::move(finder);
    PopupView::openPopupViewAction = nullptr;
    PopupView::closePopupViewAction = nullptr;
    PopupView::lowBrainVersionTip = nullptr;
    ToastView::toastViewPlayEffB = nullptr;
}

ScriptCall ViewScripts::Find(const std::string& globalPath) {
    auto& f = Finder();
    return f ? f(globalPath) : ScriptCall{};
}

bool ViewScripts::CallCached(ScriptCall& cache, const std::string& globalPath, const std::vector<ScriptArg>& args) {
    if (!cache) cache = Find(globalPath);
    if (!cache) return false;
    // A copy: the call may install a new finder (and so clear the cache) while it runs.
    ScriptCall call = cache;
    call(args);
    return true;
}

}  // namespace ui
