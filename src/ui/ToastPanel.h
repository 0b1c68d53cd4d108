#pragma once
// ToastPanel: the toast's view ("ui/component/toast_view"). It shows its message for `showTime`
// seconds, fades its group out over `fadeTime` and then closes itself through the view manager
// (only while it is still the view open at that path). Times follow the frame loop's scaled time.
#include "platform/engine/time/Tween.h"
#include "ui/BaseView.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace ui {

class ToastPanel : public BaseView {
public:
    static constexpr const char* PATH = "ui/component/toast_view";

    engine::Text* message = nullptr;
    engine::CanvasGroup* group = nullptr;
    float showTime = 1.5f;
    float fadeTime = 0.5f;

    void Start() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    engine::Routine Play();
    void CloseSelf();
    engine::TweenHandle _fade;
};

BB_REGISTER_COMPONENT(ToastPanel);

}  // namespace ui
