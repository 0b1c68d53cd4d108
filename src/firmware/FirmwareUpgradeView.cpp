/*
 * Keeps one upgrade view in a weak reference and feeds it: OpenView obtains the view if none is
 * held, and the setters store each value before passing it to the elements that exist.
 */
#include "firmware/FirmwareUpgradeView.h"

#include "firmware/FirmwareUi.h"
#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "shell/DebugUtil.h"

namespace firmware {

void FirmwareUpgradeView::OpenView(const std::string& tips, float progress) {
    if (!_firmwareUpgradeView) {
        engine::GameObject* go = FirmwareUi::Get().OpenView(PREFAB_PATH);
        auto* view = go ? go->GetComponent<FirmwareUpgradeView>() : nullptr;
        // When the view can't be had the call is dropped and the reference stays empty, so the
        // next OpenView tries again.
        if (!view) return;
        _firmwareUpgradeView = engine::WeakRef<FirmwareUpgradeView>(view);
    }
    FirmwareUpgradeView* v = _firmwareUpgradeView.get();
    v->SetTips(tips);
    v->SetProgress(progress);
}

void FirmwareUpgradeView::SetTips(const std::string& tips) {
    _tips = tips;
    if (tipsTxt) tipsTxt->SetText(tips);
}

void FirmwareUpgradeView::SetProgress(float progress) {
    _progress = progress;
    // The fraction becomes a percentage with two decimals: 0.375 gives "37.50%".
    _progressText = shell::DebugUtil::Format("{0:N2}%", double(progress) * 100.0);
    if (slider) slider->SetValue(progress);
    if (progressTxt) progressTxt->SetText(_progressText);
}

void FirmwareUpgradeView::Transfer(engine::PrefabArchive& a) {
    BaseView::Transfer(a);
    a.Field("tipsTxt", tipsTxt);
    a.Field("slider", slider);
    a.Field("progressTxt", progressTxt);
}

}  // namespace firmware
