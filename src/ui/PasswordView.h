#pragma once
// PasswordView: sets the diagnostic-logging switch ("ui/password/password_view"). OK stores the
// typed code as the "password" setting (an empty code deletes the setting: logging off), closes
// the view and quits, since logging is switched at start. Cancel closes the view.
#include "ui/BaseView.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

namespace ui {

class PasswordView : public BaseView {
public:
    static constexpr const char* PATH = "ui/password/password_view";
    static constexpr const char* PASSWORD_KEY = "password";

    engine::InputField* inputField = nullptr;
    engine::Button* okBtn = nullptr;
    engine::Button* cancelBtn = nullptr;

    // Opens the view through the view manager; none without one or without the layout.
    static PasswordView* OpenView();
    void OnOkBtnClickHandler();
    void OnCancelBtnClickHandler();

    void Awake() override;
    void Transfer(engine::PrefabArchive& a);
};

BB_REGISTER_COMPONENT(PasswordView);

}  // namespace ui
