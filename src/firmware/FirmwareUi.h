#pragma once
// FirmwareUi: what the firmware upgrade needs of the UI: the popup and toast façades (script
// functions that draw them) and the view manager's open and close. The built-in one below hands
// prompts and toasts to ui::PopupView / ui::ToastView while the scripts have the functions that
// draw them, and logs them otherwise; views are opened and closed by ui::UIManager by layout
// path, as every view (none without a view manager). Tests install a double.
#include <functional>
#include <memory>
#include <string>

#include "ui/ViewTypes.h"

namespace engine {
class GameObject;
}

namespace firmware {

using ui::PopupType;

class FirmwareUi {
public:
    virtual ~FirmwareUi() = default;
    // PopupView.OpenView(title, msg, ptype, ok, cancel).
    virtual void OpenPopup(const std::string& title, const std::string& msg, PopupType type, std::function<void()> ok,
                           std::function<void()> cancel) = 0;
    // PopupView.CloseView().
    virtual void ClosePopup() = 0;
    // ToastView.PlayEffB(msg).
    virtual void Toast(const std::string& msg) = 0;
    // UIManager.OpenView(path): the view's root object, or none.
    virtual engine::GameObject* OpenView(const std::string& path) = 0;
    // UIManager.CloseView(path).
    virtual void CloseView(const std::string& path) = 0;

    // The one in use (never none: the default when nothing was set).
    static FirmwareUi& Get();
    static void Set(std::shared_ptr<FirmwareUi> ui);
};

// The built-in one: prompts and toasts through the ui façades (log lines while no script draws
// them); views through the view manager.
class BuiltInFirmwareUi : public FirmwareUi {
public:
    void OpenPopup(const std::string& title, const std::string& msg, PopupType type, std::function<void()> ok,
                   std::function<void()> cancel) override;
    void ClosePopup() override;
    void Toast(const std::string& msg) override;
    engine::GameObject* OpenView(const std::string& path) override;
    void CloseView(const std::string& path) override;
};

}  // namespace firmware
