#pragma once
// ProjectItem: one saved project in the open dialog's list. A tap calls the click handler; a
// press held for 1 s (frame clock) calls the long-press handler instead, and the release that
// ends that press is not taken as a tap (it would open the project under the delete/copy panel).
// A name too long for the label is shown cut, with an ellipsis; ProjectName() stays whole.
#include <string>

#include "platform/engine/core/Delegate.h"
#include "platform/engine/input/EventData.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/time/FrameLoop.h"

namespace engine {
class PrefabArchive;
class Text;
}  // namespace engine

namespace editor::dialogs {

class ProjectItem : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler {
public:
    using OnClickHandler = engine::Delegate<void(ProjectItem*)>;
    using OnLongPressHandler = engine::Delegate<void(ProjectItem*)>;

    static constexpr double LONG_PRESS_SECONDS = 1.0;

    engine::Text* projectNameText = nullptr;

    const std::string& ProjectName() const { return _projectName; }
    bool isTriggerLongPress() const { return _isTriggerLongPress; }

    void Init(const std::string& projectName, OnClickHandler onClickHandler, OnLongPressHandler onLongPressHandler);
    void OnClick();
    void TriggerLongPress();

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerClick(engine::PointerEventData& e) override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return 0; }
    void Transfer(engine::PrefabArchive& a);

private:
    void FitLabel();

    std::string _projectName;
    bool _isTriggerLongPress = false;
    bool _releasedAfterLongPress = false;
    OnClickHandler _onClickHandler;
    OnLongPressHandler _onLongPressHandler;
    engine::DelayHandle _longPressDelay;
};

BB_REGISTER_COMPONENT(ProjectItem);

}  // namespace editor::dialogs
