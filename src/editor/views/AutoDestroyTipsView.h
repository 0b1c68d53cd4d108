#pragma once
// AutoDestroyTipsView: a one-line tip ("ui/scratch/auto_destroy_tips_view") that shows for
// 2.0 s at full opacity, fades out over 0.5 s and is then hidden; the hidden view is kept and
// reused by the next tip. A new tip restarts the 2.0 s at full opacity, also when the fade of
// the one before is under way. Times follow the frame loop's scaled clock.
#include <string>

#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/time/Tween.h"
#include "ui/BaseView.h"

namespace engine {
class CanvasGroup;
class Text;
}  // namespace engine

namespace editor::views {

class AutoDestroyTipsView : public ui::BaseView {
public:
    static constexpr const char* PATH = "ui/scratch/auto_destroy_tips_view";
    static constexpr double SHOW_SECONDS = 2.0;
    static constexpr float FADE_SECONDS = 0.5f;

    // Keys of the editor's tips in the language packs.
    static constexpr const char* ROBOT_NOT_CONNECTED_TIPS = "ui.scratch_programming_view.robot_not_connected_tips";
    static constexpr const char* DOWNLOAD_TIPS_SUCCESS = "ui.scratch.download_tips_success";
    static constexpr const char* DOWNLOAD_TIPS_FAIL = "ui.scratch.download_tips_fail";
    static constexpr const char* DIVISOR_ZERO_TIPS = "除数不能为0！";

    engine::Text* tipsText = nullptr;

    // Shows `tips` (already localised); none without a view manager or a loadable layout.
    static AutoDestroyTipsView* Open(const std::string& tips);

    void StartFadeOut();
    void FadeOut();
    void Hide();

    float alpha() const;
    bool IsFading() const { return _fade.IsActive(); }

    void Awake() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void SetAlpha(float alpha);

    engine::CanvasGroup* _canvasGroup = nullptr;
    engine::DelayHandle _fadeOutDelay;
    engine::TweenHandle _fade;
};

BB_REGISTER_COMPONENT(AutoDestroyTipsView);

}  // namespace editor::views
