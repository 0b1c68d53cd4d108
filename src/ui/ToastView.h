#pragma once
// ToastView: a short message that fades by itself, drawn by the scripts
// ("CSharpManager.ToastViewPlayEffB"); looked up and cached like PopupView's calls.
#include <string>

#include "ui/ViewScripts.h"

namespace ui {

class ToastView {
public:
    static constexpr const char* TOAST_VIEW_PLAY_EFF_B = "CSharpManager.ToastViewPlayEffB";
    static inline ScriptCall toastViewPlayEffB;

    static void PlayEffB(const std::string& msg);
};

}  // namespace ui
