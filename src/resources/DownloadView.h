#pragma once
// DownloadView: the update view ("ui/download/download_view") of the start-up resource check: its
// state — which panels show, the bar, the texts — and, when it sits on its layout, the elements
// that show that state and the buttons that answer it. A bare DownloadView (no layout) keeps the
// state alone, which is all the check needs without a window; onChanged tells of each change.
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
//
// Layout fields (paths of elements of the same layout): slider (Slider), progressTxt,
// fileCountTxt, tipsTxt, rotateTipsTxt (Text), iconImg, rotateRootGO, progressRootGO,
// updateTipsRootGO, updateFailRootGO, fileCountTipsGO (elements shown or hidden), spinner (a ring
// of dots whose shades go round while the spinner shows: the layout gives the first frame, the
// dots in anticlockwise order), updateBtn and cancelBtn (the question), retryBtn and
// failCancelBtn (the failure panel: retry is the Update button there, cancel finishes offline).
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/time/Tween.h"
#include "resources/DownloadState.h"

namespace engine {
class Button;
class GameObject;
class PrefabArchive;
class RectTransform;
class Slider;
class Text;
}  // namespace engine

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

    void Awake() override;
    void Update() override;
    unsigned UpdateMask() const override { return kUpdate; }
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

    // Turns of the spinner per second (clockwise).
    static constexpr float SPINNER_TURNS_PER_SECOND = 0.8f;

    static std::string Text(const std::string& key);

private:
    DownloadState _downloadState = DownloadState::None;
    std::function<void()> _callbackAction;
    engine::TweenHandle _tween;
    double _spinnerTime = 0;
    int _spinnerStep = 0;
    std::vector<float> _spinnerAlphas;  // the dots' alphas in the layout
    // The layout's elements (none on a bare view).
    struct Elements {
        engine::Slider* slider = nullptr;
        engine::Text *progressTxt = nullptr, *fileCountTxt = nullptr, *tipsTxt = nullptr, *rotateTipsTxt = nullptr;
        engine::GameObject *iconImg = nullptr, *rotateRootGO = nullptr, *progressRootGO = nullptr,
                           *updateTipsRootGO = nullptr, *updateFailRootGO = nullptr, *fileCountTipsGO = nullptr;
        engine::RectTransform* spinner = nullptr;
        engine::Button *updateBtn = nullptr, *cancelBtn = nullptr, *retryBtn = nullptr, *failCancelBtn = nullptr;
    } _ui;
    // Shows the state on the layout's elements.
    void Apply();
    void Changed() {
        Apply();
        if (onChanged) onChanged();
    }
};

BB_REGISTER_COMPONENT(DownloadView);

}  // namespace resources
