#pragma once
// FirmwareUpgradeView: the transfer's progress view, opened by the view manager from its layout
// "ui/firmware_upgrade/firmware_upgrade_view": a tip text, a slider from 0 to 1 and the
// percentage ("50.00%"). Its state (tips(), progress(), progressText()) is kept in the component
// itself, so it can be read without a window and without the elements.
#include <string>

#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "ui/BaseView.h"

namespace firmware {

class FirmwareUpgradeView : public ui::BaseView {
public:
    static constexpr const char* PREFAB_PATH = "ui/firmware_upgrade/firmware_upgrade_view";

    engine::Text* tipsTxt = nullptr;
    engine::Slider* slider = nullptr;
    engine::Text* progressTxt = nullptr;

    // The open view (none at start, and after it was closed).
    static FirmwareUpgradeView* firmwareUpgradeView() { return _firmwareUpgradeView.get(); }
    // Opens the view through the view manager unless one is held, then sets tips and progress.
    static void OpenView(const std::string& tips, float progress);
    // Lets go of the held view (its closing is under way).
    static void ForgetView() { _firmwareUpgradeView.reset(); }

    void SetTips(const std::string& tips);
    // The slider's value and "{0:N2}%" of value x 100.
    void SetProgress(float progress);
    const std::string& tips() const { return _tips; }
    float progress() const { return _progress; }
    const std::string& progressText() const { return _progressText; }

    void Transfer(engine::PrefabArchive& a);

private:
    static inline engine::WeakRef<FirmwareUpgradeView> _firmwareUpgradeView;
    std::string _tips;
    float _progress = 0;
    std::string _progressText;
};

BB_REGISTER_COMPONENT(FirmwareUpgradeView);

}  // namespace firmware
