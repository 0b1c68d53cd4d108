/*
 * Shows one project name, cut to fit its label, and tells a tap from a long press. Pressing starts
 * a delay that fires the long-press handler; releasing cancels it and notes whether it had fired,
 * and the click that follows reads that note. This relies on the release arriving before the
 * click.
 */
#include "editor/dialogs/ProjectItem.h"

#include "platform/engine/core/Utf8.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/Text.h"
#include "shell/DebugUtil.h"

namespace editor::dialogs {

void ProjectItem::Init(const std::string& projectName, OnClickHandler onClickHandler, OnLongPressHandler onLongPressHandler) {
    _projectName = projectName;
    FitLabel();
    _onClickHandler = std::move(onClickHandler);
    _onLongPressHandler = std::move(onLongPressHandler);
}

void ProjectItem::FitLabel() {
    if (!projectNameText) return;
    projectNameText->SetText(_projectName);
    auto* rt = projectNameText->GetComponent<engine::RectTransform>();
    if (!rt) return;
    const engine::Rect box = rt->rect();
    // Wrapping differs a little with the pixel size the font is drawn at, so the text must also
    // fit in two lines with a tenth of each to spare.
    auto fits = [&] {
        // Two lines less a tenth each is 2 x 0.9 = 1.8 widths: a box 200 wide accepts text up to
        // 360.
        return projectNameText->preferredHeight() <= box.height && projectNameText->preferredWidth() <= box.width * 1.8f;
    };
    if (box.height <= 0 || fits()) return;
    // The longest start of the name that fits with an ellipsis (binary search on characters).
    const std::u32string chars = engine::Utf8ToUtf32(_projectName);
    size_t lo = 0, hi = chars.size();
    while (lo < hi) {
        // Rounds up so the search always ends: with lo 6 and hi 7, rounding down would try 6 again
        // forever.
        const size_t mid = (lo + hi + 1) / 2;
        projectNameText->SetText(engine::Utf32ToUtf8(chars.substr(0, mid)) + "\u2026");
        if (fits())
            lo = mid;
        else
            hi = mid - 1;
    }
    // The last length tried may have been one that did not fit, so the best one is set again.
    projectNameText->SetText(engine::Utf32ToUtf8(chars.substr(0, lo)) + "\u2026");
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
    // Held weakly, so a delay that outlives the item does nothing.
    engine::WeakRef<ProjectItem> self(this);
    _longPressDelay = engine::FrameLoop::Main().Delay(LONG_PRESS_SECONDS, [self] {
        if (ProjectItem* item = self.get()) item->TriggerLongPress();
    });
}

void ProjectItem::OnPointerUp(engine::PointerEventData&) {
    _longPressDelay.Cancel();
    // Carries the fired flag over to the click: held past 1 s, the click is swallowed; released at
    // 0.3 s, it counts as a tap.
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
