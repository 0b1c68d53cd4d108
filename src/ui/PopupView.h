#pragma once
// PopupView: the popup and the low-controller-version tip, drawn by the scripts
// ("CSharpManager.OpenPopupView", "CSharpManager.ClosePopupView",
// "CSharpManager.LowBrainVersionTip"). Each script function is looked up on first use and kept;
// while it is missing a call does nothing and the next call looks again (see ViewScripts).
// Frame-loop thread only.
#include <functional>
#include <string>

#include "ui/ViewScripts.h"
#include "ui/ViewTypes.h"

namespace ui {

class PopupView {
public:
    static constexpr const char* OPEN_POPUP_VIEW = "CSharpManager.OpenPopupView";
    static constexpr const char* CLOSE_POPUP_VIEW = "CSharpManager.ClosePopupView";
    static constexpr const char* LOW_BRAIN_VERSION_TIP = "CSharpManager.LowBrainVersionTip";

    static inline ScriptCall openPopupViewAction;
    static inline ScriptCall closePopupViewAction;
    static inline ScriptCall lowBrainVersionTip;

    // Passes (title, msg, ptype, ok_handler, cancel_handler) to the scripts; empty handlers go
    // as callbacks that do nothing.
    static void OpenView(const std::string& title, const std::string& msg, PopupType ptype,
                         std::function<void()> ok_handler, std::function<void()> cancel_handler);
    static void CloseView();
    static void OpenLowBrainVersionView();
};

}  // namespace ui
