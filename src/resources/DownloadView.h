#pragma once
// DownloadView: the update view's state — which panels show, the bar, the texts — for the start-up
// resource check. Drawing belongs to the UI layer, which reads this state (and is told of each
// change through onChanged); everything here works without a window.
//
// Panels by stage (spinner, bar, question, failure, file count, icon; spinner text key):
//   Decompress     bar, icon
//   CheckNetwork   spinner "ui.download_view.check_network"
//   GetVersionInfo spinner "ui.download_view.get_version_info"
//   CheckUpdate    spinner "ui.download_view.check_update"
//   NeedUpdate     question, icon
//   Downloading    bar, file count, icon
//   UpdateFail     failure panel, icon
// Texts come from `localize` (the localisation look-up; keys "ui.download_view.*").
#include <functional>
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/time/Tween.h"
#include "resources/DownloadState.h"

namespace resources {

class DownloadView : public engine::Component {
public:
    static constexpr const char* PREFAB_PATH = "ui/download/download_view";

    engine::CallbackList<void()> onUpdateHandler;
    engine::CallbackList<void()> onCancelHandler;

    // What the UI elements show.
    float slider = 0;
    std::string progressTxt, fileCountTxt, tipsTxt, rotateTipsTxt;
    bool iconImg = false;
    bool rotateRootGO = false, progressRootGO = false, updateTipsRootGO = false, updateFailRootGO = false,
         fileCountTipsGO = false;
    float size = 0, totalSize = 0;  // MiB, the last shown sizes

    // The localisation look-up (set by the UI layer; the key itself until then).
    static inline std::function<std::string(const std::string&)> localize;
    // Called after every change of the state above.
    std::function<void()> onChanged;

    DownloadState downloadState() const { return _downloadState; }
    void SetDownloadState(DownloadState state);
    float progress() const { return slider; }
    void SetProgress(float value);

    // Animates the bar from 0 to 1 over `time` seconds, then calls `callback`.
    void UpdateLoadProgress(float time, std::function<void()> callback);
    void UpdateLoadProgress(float progress) { SetProgress(progress); }
    // One download step (the pipeline's progress callback); `target` is not used.
    void UpdateLoadProgress(engine::Object* target, float progress, int currentNum, int totalNum, double size,
                            double totalSize);

    void OnUpdateBtnClickHandler();
    void OnCancleBtnClickHandler();

    void OnDestroy() override;

    static std::string Text(const std::string& key);

private:
    DownloadState _downloadState = DownloadState::None;
    std::function<void()> _callbackAction;
    engine::TweenHandle _tween;
    void Changed() {
        if (onChanged) onChanged();
    }
};

}  // namespace resources
