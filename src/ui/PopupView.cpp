/*
 * Forwards popup requests to script functions through ViewScripts::CallCached, each with its own
 * static ScriptCall as the cache.
 */
#include "ui/PopupView.h"

namespace ui {
namespace {
// Calling an empty std::function throws std::bad_function_call, so the scripts get a callable in
// its place and need no check.
std::function<void()> OrNothing(std::function<void()> f) {
    if (f) return f;
    return [] {};
}
}  // namespace

void PopupView::OpenView(const std::string& title, const std::string& msg, PopupType ptype,
                         std::function<void()> ok_handler, std::function<void()> cancel_handler) {
    // The script receives these by position, with the popup type as a plain int.
    ViewScripts::CallCached(openPopupViewAction, OPEN_POPUP_VIEW,
                            {title, msg, static_cast<int>(ptype), OrNothing(std::move(ok_handler)),
                             OrNothing(std::move(cancel_handler))});
}

void PopupView::CloseView() { ViewScripts::CallCached(closePopupViewAction, CLOSE_POPUP_VIEW, {}); }

void PopupView::OpenLowBrainVersionView() {
    ViewScripts::CallCached(lowBrainVersionTip, LOW_BRAIN_VERSION_TIP, {});
}

}  // namespace ui
