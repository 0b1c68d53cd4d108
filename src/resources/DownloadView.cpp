/*
 * Drives the update screen through plain fields that describe what should be visible, which Apply
 * then copies to the widgets. A state change picks the panels, progress calls fill the slider and
 * texts, and button clicks are passed on to the update and cancel delegates. Transfer binds the
 * widget references, and Awake needs them in place to hook up the buttons and record the spinner
 * shades. Update only animates the spinner, and OnDestroy drops the handlers, the view resource
 * and the running tween.
 */
#include "resources/DownloadView.h"

#include <cmath>

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Text.h"
#include "resources/ResMgr.h"
#include "shell/DebugUtil.h"

namespace resources {
using shell::DebugUtil;

// Without a localize function the key itself is shown, so the view works before any translation is
// set.
std::string DownloadView::Text(const std::string& key) { return localize ? localize(key) : key; }

void DownloadView::SetDownloadState(DownloadState state) {
    _downloadState = state;
    // Sets all six flags on each call, so no panel of the previous state can stay visible by
    // accident.
    auto panels = [&](bool spinner, bool bar, bool question, bool fail, bool count, bool icon) {
        rotateRootGO = spinner;
        progressRootGO = bar;
        updateTipsRootGO = question;
        updateFailRootGO = fail;
        fileCountTipsGO = count;
        iconImg = icon;
    };
    switch (state) {
        case DownloadState::Decompress: panels(false, true, false, false, false, true); break;
        case DownloadState::CheckNetwork:
            panels(true, false, false, false, false, false);
            rotateTipsTxt = Text("ui.download_view.check_network");
            break;
        case DownloadState::GetVersionInfo:
            panels(true, false, false, false, false, false);
            rotateTipsTxt = Text("ui.download_view.get_version_info");
            break;
        case DownloadState::CheckUpdate:
            panels(true, false, false, false, false, false);
            rotateTipsTxt = Text("ui.download_view.check_update");
            break;
        case DownloadState::NeedUpdate: panels(false, false, true, false, false, true); break;
        case DownloadState::Downloading: panels(false, true, false, false, true, true); break;
        case DownloadState::UpdateFail: panels(false, false, false, true, false, true); break;
        // None reaches this branch and keeps the panels as they were.
        default: break;
    }
    Changed();
}

void DownloadView::SetProgress(float value) {
    slider = value;
    // The percentage text changes only in the two states that show the bar; elsewhere just the
    // slider value moves. A value of 0.425 is formatted as 42.5.
    if (_downloadState == DownloadState::Downloading || _downloadState == DownloadState::Decompress)
        progressTxt = DebugUtil::Format(Text("ui.download_view.progress_txt"), value * 100.0f);
    Changed();
}

void DownloadView::UpdateLoadProgress(float time, std::function<void()> callback) {
    fileCountTipsGO = false;
    tipsTxt.clear();
    _callbackAction = std::move(callback);
    // The earlier tween is stopped before a new one starts, otherwise both would write the slider
    // in turn.
    _tween.Kill();
    _tween = engine::Tween::To(0, 1, time, [this](float v) { SetProgress(v); });
    _tween.SetTarget(this).OnComplete([this] {
        // Calls a copy, because the callback may start another load and so replace _callbackAction
        // while it is still running.
        auto cb = _callbackAction;
        if (cb) cb();
    });
    Changed();
}

void DownloadView::UpdateLoadProgress(engine::Object*, float progress, int currentNum, int totalNum, double sizeMiB,
                                      double totalSizeMiB) {
    fileCountTxt = DebugUtil::Format(Text("ui.download_view.progress_number_txt"), currentNum, totalNum);
    if (_downloadState == DownloadState::Decompress)
        tipsTxt = Text("ui.download_view.decompress_txt");
    else
        tipsTxt = DebugUtil::Format(Text("ui.download_view.progress_size_txt"), sizeMiB, totalSizeMiB);
    size = static_cast<float>(sizeMiB);
    totalSize = static_cast<float>(totalSizeMiB);
    // Comes last so that the Changed call inside it already covers the count and size texts set
    // above.
    SetProgress(progress);
}

void DownloadView::OnUpdateBtnClickHandler() {
    DebugUtil::MyLog("OnUpdateBtnClickHandler");
    switch (_downloadState) {
        case DownloadState::UpdateFail: onUpdateHandler.Invoke(); break;
        case DownloadState::NeedUpdate:
            // The state is still NeedUpdate here, so this resets the slider but not the percentage
            // text. It runs before the handlers, so progress they report is not overwritten by 0.
            SetProgress(0);
            onUpdateHandler.Invoke();
            break;
        case DownloadState::Downloading:
            DebugUtil::MyLogError("error!!! u can not enter DownloadState.Downloading case!");
            break;
        default: break;
    }
}

void DownloadView::OnCancleBtnClickHandler() {
    DebugUtil::MyLog("OnCancleBtnClickHandler");
    onCancelHandler.Invoke();
}

void DownloadView::Transfer(engine::PrefabArchive& a) {
    // The strings are the names under which the references are looked up in the prefab, so
    // renaming one side alone breaks the binding.
    a.Field("slider", _ui.slider);
    a.Field("progressTxt", _ui.progressTxt);
    a.Field("fileCountTxt", _ui.fileCountTxt);
    a.Field("tipsTxt", _ui.tipsTxt);
    a.Field("rotateTipsTxt", _ui.rotateTipsTxt);
    a.Field("iconImg", _ui.iconImg);
    a.Field("rotateRootGO", _ui.rotateRootGO);
    a.Field("progressRootGO", _ui.progressRootGO);
    a.Field("updateTipsRootGO", _ui.updateTipsRootGO);
    a.Field("updateFailRootGO", _ui.updateFailRootGO);
    a.Field("fileCountTipsGO", _ui.fileCountTipsGO);
    a.Field("spinner", _ui.spinner);
    a.Field("updateBtn", _ui.updateBtn);
    a.Field("cancelBtn", _ui.cancelBtn);
    a.Field("retryBtn", _ui.retryBtn);
    a.Field("failCancelBtn", _ui.failCancelBtn);
}

void DownloadView::Awake() {
    using Click = engine::Delegate<void()>;
    // Both buttons share one handler, which uses the current state to tell a first update from a
    // retry. Missing buttons are skipped.
    for (auto* b : {_ui.updateBtn, _ui.retryBtn})
        if (b) b->onClick.Add(Click::Member(this, &DownloadView::OnUpdateBtnClickHandler));
    for (auto* b : {_ui.cancelBtn, _ui.failCancelBtn})
        if (b) b->onClick.Add(Click::Member(this, &DownloadView::OnCancleBtnClickHandler));
    // The starting alpha values are the pattern that Update rotates; they are recorded once,
    // before Update changes any colour.
    if (_ui.spinner)
        for (const auto& dot : _ui.spinner->gameObject()->children())
            if (auto* g = dot->GetComponent<engine::Graphic>()) _spinnerAlphas.push_back(g->color().a);
    // Shows whatever state was set before the widgets were ready.
    Apply();
}

void DownloadView::Apply() {
    auto show = [](engine::GameObject* go, bool on) {
        // Compares first, so an object already in the wanted state gets no needless SetActive
        // call.
        if (go && go->activeSelf() != on) go->SetActive(on);
    };
    show(_ui.iconImg, iconImg);
    show(_ui.rotateRootGO, rotateRootGO);
    show(_ui.progressRootGO, progressRootGO);
    show(_ui.updateTipsRootGO, updateTipsRootGO);
    show(_ui.updateFailRootGO, updateFailRootGO);
    show(_ui.fileCountTipsGO, fileCountTipsGO);
    // Moves the slider without firing its change event, since the value comes from this view and
    // not from the user.
    if (_ui.slider && _ui.slider->value() != slider) _ui.slider->SetValueWithoutNotify(slider);
    auto text = [](engine::Text* t, const std::string& s) {
        if (t && t->text() != s) t->SetText(s);
    };
    text(_ui.progressTxt, progressTxt);
    text(_ui.fileCountTxt, fileCountTxt);
    text(_ui.tipsTxt, tipsTxt);
    text(_ui.rotateTipsTxt, rotateTipsTxt);
}

// The shades move one dot clockwise per step; the dots themselves stay put (crisp circles).
void DownloadView::Update() {
    if (!rotateRootGO || !_ui.spinner || _spinnerAlphas.empty()) return;
    const int n = static_cast<int>(_spinnerAlphas.size());
    // Wraps after one full turn so the time stays small and keeps its precision; unscaled time
    // keeps the spinner going when the game's time scale is 0.
    _spinnerTime = std::fmod(_spinnerTime + engine::Time::unscaledDeltaTime(), 1.0 / SPINNER_TURNS_PER_SECOND);
    // Turns the elapsed part of a turn into a whole number of dots: with 8 dots, a quarter turn
    // gives 0.25 * 8 = 2. The final modulo keeps the step below n even if rounding reaches n.
    const int step = static_cast<int>(_spinnerTime * SPINNER_TURNS_PER_SECOND * n) % n;
    // Colours are rewritten only when the step changes, not on each frame.
    if (step == _spinnerStep) return;
    _spinnerStep = step;
    const auto& dots = _ui.spinner->gameObject()->children();
    for (int k = 0; k < n && k < static_cast<int>(dots.size()); ++k) {
        auto* g = dots[k]->GetComponent<engine::Graphic>();
        if (!g) continue;
        engine::Color c = g->color();
        // Reads from the recorded shades and not from the neighbouring dot, whose alpha this loop
        // may already have changed. At step 2 of 8, dot 0 takes shade 2 and dot 7 takes shade 1.
        c.a = _spinnerAlphas[(k + step) % n];
        g->SetColor(c);
    }
}

void DownloadView::OnDestroy() {
    onUpdateHandler.Clear();
    onCancelHandler.Clear();
    // The manager may already be gone at shutdown, hence the null check.
    if (auto* mgr = ResMgr::instance()) mgr->RemoveViewRes(PREFAB_PATH);
    // The tween's callback captures this view, so it must not go on running after the view is
    // destroyed.
    _tween.Kill();
}

}  // namespace resources
