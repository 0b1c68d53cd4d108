#pragma once
// ScriptFirmwareUi: the firmware upgrade's popups and toasts drawn by the scripts
// ("CSharpManager.OpenPopupView", "…ClosePopupView", "…ToastViewPlayEffB"); views are opened as
// the built-in stand-in does until the view manager exists. A prompt whose script function is
// missing (or fails) goes to the log, as without scripts.
#include "firmware/FirmwareUi.h"
#include "scripting/ScriptFunction.h"

namespace scripting {

class ScriptFirmwareUi : public firmware::FirmwareUi {
public:
    void OpenPopup(const std::string& title, const std::string& msg, firmware::PopupType type, std::function<void()> ok,
                   std::function<void()> cancel) override;
    void ClosePopup() override;
    void Toast(const std::string& msg) override;
    engine::GameObject* OpenView(const std::string& path) override;
    void CloseView(const std::string& path) override;

private:
    firmware::BuiltInFirmwareUi _fallback;
    ScriptFunction _open{"CSharpManager.OpenPopupView"};
    ScriptFunction _close{"CSharpManager.ClosePopupView"};
    ScriptFunction _toast{"CSharpManager.ToastViewPlayEffB"};
};

}  // namespace scripting
