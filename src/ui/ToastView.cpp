/*
 * Toasts only forward text; caching and lookup happen in ViewScripts.
 */
#include "ui/ToastView.h"

namespace ui {

void ToastView::PlayEffB(const std::string& msg) { ViewScripts::CallCached(toastViewPlayEffB, TOAST_VIEW_PLAY_EFF_B, {msg}); }

}  // namespace ui
