#include "editor/dialogs/ProjectItem.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/Text.h"
#include "shell/DebugUtil.h"

namespace editor::dialogs {

void ProjectItem::Init(const std::string& projectName, OnClickHandler onClickHandler, OnLongPressHandler onLongPressHandler) {
    _projectName = projectName;
    if (projectNameText) projectNameText->SetText(projectName);
    _onClickHandler = std::move(onClickHandler);
    _onLongPressHandler = std::move(onLongPressHandler);
}

void ProjectItem::OnClick() {
    if (_onClickHandler) _onClickHandler(this);
}

void ProjectItem::TriggerLongPress() {
    _isTriggerLongPress = true;
    if (_onLongPressHandler) _onLongPressHandler(this);
    shell::DebugUtil::MyLog("TriggerLongPress");
}

void ProjectItem::OnPointerDown(engine::PointerEventData&) {
    _longPressDelay.Cancel();
    _releasedAfterLongPress = false;
    engine::WeakRef<ProjectItem> self(this);
    _longPressDelay = engine::FrameLoop::Main().Delay(LONG_PRESS_SECONDS, [self] {
        if (ProjectItem* item = self.get()) item->TriggerLongPress();
    });
}

void ProjectItem::OnPointerUp(engine::PointerEventData&) {
    _longPressDelay.Cancel();
    _releasedAfterLongPress = _isTriggerLongPress;
    _isTriggerLongPress = false;
}

void ProjectItem::OnPointerClick(engine::PointerEventData&) {
    if (_releasedAfterLongPress) {
        _releasedAfterLongPress = false;
        return;
    }
    OnClick();
}

void ProjectItem::OnDestroy() { _longPressDelay.Cancel(); }

void ProjectItem::Transfer(engine::PrefabArchive& a) { a.Field("projectNameText", projectNameText); }

}  // namespace editor::dialogs
