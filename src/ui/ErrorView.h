#pragma once
// ErrorView: shows an error text ("ui/component/error_view"); opened by
// UIManager::OpenErroView while diagnostic logging is on. Its close button closes it.
#include <string>

#include "ui/BaseView.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace ui {

class ErrorView : public BaseView {
public:
    static constexpr const char* PATH = "ui/component/error_view";

    engine::Text* strDesc = nullptr;
    engine::Button* closeBtn = nullptr;

    void SetErrorDesc(const std::string& errorDesc);
    void OnClickCloseBtn();

    void Awake() override;
    void Transfer(engine::PrefabArchive& a);
};

BB_REGISTER_COMPONENT(ErrorView);

}  // namespace ui
