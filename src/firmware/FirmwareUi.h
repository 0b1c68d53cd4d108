#pragma once
// FirmwareUi: what the firmware upgrade needs of the UI: the popup and toast façades (script
// functions that draw them) and the view manager's open and close. Set at start by the app;
// until then the built-in one below logs prompts and toasts (it cannot draw them) and builds the
// progress view in code. Tests install a double.
#include <functional>
#include <memory>
#include <string>

namespace engine {
class GameObject;
}

namespace firmware {

// The popup kinds of the view manager.
enum class PopupType : int { None = 0, OkCancelType = 1, SureType = 2 };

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

    // The one in use (never none: the built-in one when nothing was set).
    static FirmwareUi& Get();
    static void Set(std::shared_ptr<FirmwareUi> ui);
};

// The built-in stand-in: prompts and toasts are log lines; views are built in code.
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
