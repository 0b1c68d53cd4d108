/*
 * Runs the block programming screen: it fills the palette, turns project text into blocks and
 * back, and hands run, save, open and download requests to the controllers. Opening, undo and
 * paste all end in CopyBlocks, which copies a stored template for a saved item. In large programs,
 * blocks below the view stay as data until LateUpdate makes them as they come near. Edits are not
 * recorded where they happen: NoteEdit sets a frame number, and LateUpdate records once it is
 * reached. Awake must gather the templates before it loads the head block.
 */
#include "editor/workspace/ScratchProgrammingView.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "connection/ScanningComponent.h"
#include "download/ScratchDownloadController.h"
#include "editor/blocks/AutoAdjustSizeInstructionsRoot.h"
#include "editor/blocks/DeferredBlocks.h"
#include "editor/blocks/InstructionItemBase.h"
#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/blocks/MainProgramInstructionItem.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/numpad/Numpad.h"
#include "editor/views/AutoDestroyTipsView.h"
#include "editor/views/SensorResultView.h"
#include "editor/workspace/EditHistory.h"
#include "editor/workspace/EditHistoryControls.h"
#include "editor/workspace/NumpadKeypad.h"
#include "editor/workspace/RecoveryAutosave.h"
#include "editor/workspace/WorkspaceViewport.h"
#include "editor/workspace/WorkspaceViewportControls.h"
#include "host/CallManager.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/LongPressTrigger.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Toggle.h"
#include "program/ScratchProgrammingController.h"
#include "resources/FileUtil.h"
#include "shell/Adapter.h"
#include "shell/DebugUtil.h"
#include "editor/dialogs/DownloadProjectView.h"
#include "editor/dialogs/OpenProjectView.h"
#include "editor/dialogs/SaveProjectView.h"
#include "editor/palette/BlockPalette.h"
#include "editor/palette/BlockSearchPanel.h"
#include "editor/palette/InstructionCategoryPanel.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace editor::workspace {

using blocks::InstructionItemBase;
using blocks::MainProgramInstructionItem;
using engine::Delegate;
using program::ScratchProgrammingProxy;
using shell::DebugUtil;

// The view that woke last. OnDestroy clears it only while it still points at the view being
// destroyed, so an old view going away late does not wipe out a newer one.
ScratchProgrammingView* ScratchProgrammingView::s_current = nullptr;

namespace {

constexpr const char* BLOCK_LAYOUTS = "ui/scratch/blocks/";
constexpr const char* HEAD_LAYOUT = "main_program_instruction_item";

// The palette panel layout of each family (the panels list their block layouts themselves).
const char* PanelLayoutOf(program::BlockFamily family) {
    using palette::BlockPalette;
    // The numbers depend on the order of PANEL_LAYOUTS. A family without a panel gives null, and
    // PopulatePalette then returns without loading anything.
    switch (family) {
        case program::BlockFamily::Motion: return BlockPalette::PANEL_LAYOUTS[0];
        case program::BlockFamily::SoundAndLight: return BlockPalette::PANEL_LAYOUTS[1];
        case program::BlockFamily::Sensor: return BlockPalette::PANEL_LAYOUTS[2];
        case program::BlockFamily::Control: return BlockPalette::PANEL_LAYOUTS[3];
        case program::BlockFamily::Operator: return BlockPalette::PANEL_LAYOUTS[4];
        default: return nullptr;
    }
}

bool IsBlock(const engine::GameObject* go) {
    // An object waiting to be destroyed may still hang under its parent. Leaving it out keeps
    // TopBlocks from saving or stopping blocks of a program that was just replaced.
    return go && !go->IsDestroyPending() && go->GetComponent<InstructionItemBase>() != nullptr;
}

}  // namespace

ScratchProgrammingView::ScratchProgrammingView() = default;
ScratchProgrammingView::~ScratchProgrammingView() = default;

ScratchProgrammingView* ScratchProgrammingView::Current() { return s_current; }

void ScratchProgrammingView::PopulatePalette(engine::GameObject* panel, program::BlockFamily family) {
    const char* layout = PanelLayoutOf(family);
    if (!panel || !layout) return;
    std::string err;
    auto prefab = engine::Prefab::Load(layout, &err);
    // Without its layout the panel stays empty. The kinds it would have held then have no template
    // either, so CopyBlocks leaves such blocks out when a program is loaded.
    if (!prefab) {
        DebugUtil::MyLogError("[palette] no panel {0}: {1}", layout, err);
        return;
    }
    // The panel's own layout stretches over the category panel and scrolls its column of templates.
    engine::GameObject* go = prefab->Instantiate(panel);
    if (auto* category = go ? go->GetComponent<palette::InstructionCategoryPanel>() : nullptr) category->MakeTemplates();
}

// ---- lifecycle ----

void ScratchProgrammingView::Awake() {
    if (hiddenButtonGroup) hiddenButtonGroup->SetActive(false);
    s_current = this;
    if (auto* proxy = ScratchProgrammingProxy::instance())
        proxy->scratchProgramView = std::dynamic_pointer_cast<IScratchProgramView>(shared_from_this());
    dialogs::IProjectDialogHost::SetCurrent(std::dynamic_pointer_cast<dialogs::IProjectDialogHost>(shared_from_this()));
    CloseCopyPasteMenu();
    if (lockButton) lockButton->gameObject()->SetActive(true);
    if (unlockButton) unlockButton->gameObject()->SetActive(false);

    // These pairs drive the whole palette: which panel a toggle shows, where FillTemplateStorage
    // looks for templates, and which blocks the search can find.
    instructionCategoryTogglePanelDictionary = {{moveModuleToggle, moveModulePanel},
                                                {implementModuleToggle, implementModulePanel},
                                                {specialModuleToggle, specialModulePanel},
                                                {logicModuleToggle, logicModulePanel},
                                                {algorithmModuleToggle, algorithmModulePanel},
                                                {searchModuleToggle, searchModulePanel}};
    PopulatePalette(moveModulePanel, program::BlockFamily::Motion);
    PopulatePalette(implementModulePanel, program::BlockFamily::SoundAndLight);
    PopulatePalette(specialModulePanel, program::BlockFamily::Sensor);
    PopulatePalette(logicModulePanel, program::BlockFamily::Control);
    PopulatePalette(algorithmModulePanel, program::BlockFamily::Operator);
    // Must follow the palette calls, because the storage is gathered from the blocks found under
    // the panels.
    FillTemplateStorage();

    for (auto& [toggle, panel] : instructionCategoryTogglePanelDictionary)
        if (toggle) toggle->onValueChanged.Add(Delegate<void(bool)>::Member(this, &ScratchProgrammingView::OnInstructionCategoryChanged));
    CloseAllInstrctionCategoryPanels();
    if (deleteAreaRect) deleteAreaRect->gameObject()->SetActive(false);

    auto bind = [this](engine::Button* b, void (ScratchProgrammingView::*m)()) {
        if (b) b->onClick.Add(Delegate<void()>::Member(this, m));
    };
    bind(executeButton, &ScratchProgrammingView::ClickExecuteProgramButton);
    bind(stopButton, &ScratchProgrammingView::ClickStopButton);
    bind(execButton, &ScratchProgrammingView::ClickExecButton);
    bind(saveButton, &ScratchProgrammingView::ClickSaveButton);
    bind(openButton, &ScratchProgrammingView::ClickOpenButton);
    bind(controllerButton, &ScratchProgrammingView::ClickControllerButton);
    bind(scanQRCodeButton, &ScratchProgrammingView::ClickScanQRCodeButton);
    bind(lockButton, &ScratchProgrammingView::OnLockBtnClicked);
    bind(unlockButton, &ScratchProgrammingView::OnUnlockBtnClicked);
    bind(closeAllButton, &ScratchProgrammingView::OnCloseAllInstructionCategoryPanelsButtonDown);
    bind(copyButton, &ScratchProgrammingView::OnClickCopyHandler);
    bind(pasteButton, &ScratchProgrammingView::OnClickPasteHandler);
    if (copyMenuRoot)
        if (auto* outside = copyMenuRoot->GetComponent<engine::Button>())
            outside->onClick.Add(Delegate<void()>::Member(this, &ScratchProgrammingView::CloseCopyPasteMenu));
    if (instructionsViewport)
        if (auto* lp = instructionsViewport->GetComponent<engine::LongPressTrigger>())
            lp->onLongPress.Add([this] {
                // The long press listener gets no event, so one is built here with only the
                // position filled in, which is the one part the handler reads.
                engine::PointerEventData e;
                e.position = engine::Input::mousePosition();
                OnLongPressInstructionsViewportHandler(e);
            });
    engine::Input::onApplicationPause().Add(Delegate<void(bool)>::Member(this, &ScratchProgrammingView::OnApplicationPause));

    PrepareBlockRoot(instructionRoot);
    if (auto* pad = numpad::Numpad::Create(gameObject())) _keypad = std::make_unique<NumpadKeypad>(pad);
    // Needs the stored templates and the prepared root. It runs before the history exists, and the
    // history is reset a frame later, so the first head block does not become an undo step.
    EnsureHeadBlock();
    PlaceWorkspaceTools();
}

// The undo/redo buttons in the top bar, the zoom buttons on the workspace, the search in the
// palette, the history and the autosave. Each piece is a layout of its own, placed in its slot.
void ScratchProgrammingView::PlaceWorkspaceTools() {
    // Puts a copy of a layout into a slot and stretches it over the whole slot: anchors from 0,0
    // to 1,1 with a size delta of 0 give it the slot's size. A null slot is skipped silently; a
    // layout that cannot be made is logged. Both give null, and the screen goes on without that
    // tool.
    auto place = [](const char* layout, engine::RectTransform* slot) -> engine::GameObject* {
        if (!slot) return nullptr;
        std::string err;
        auto prefab = engine::Prefab::Load(layout, &err);
        engine::GameObject* go = prefab ? prefab->Instantiate(slot->gameObject()) : nullptr;
        if (!go) {
            DebugUtil::MyLogError("[ScratchProgrammingView] no {0}: {1}", layout, err);
            return nullptr;
        }
        if (auto* rt = go->GetComponent<engine::RectTransform>()) {
            rt->SetAnchors({0, 0}, {1, 1});
            rt->SetPivot({0.5f, 0.5f});
            rt->SetSizeDelta({0, 0});
            rt->SetAnchoredPosition({0, 0});
        }
        return go;
    };
    // Made before the buttons and the autosave, which are both handed a plain pointer to it. This
    // view owns it.
    _history = std::make_unique<EditHistory>(*this);
    if (auto* go = place(EditHistoryControls::PATH, historySlot)) {
        _historyControls = go->GetComponent<EditHistoryControls>();
        if (_historyControls) _historyControls->SetHistory(_history.get());
    }
    if (auto* go = place(WorkspaceViewportControls::PATH, viewControlsSlot)) {
        _viewportControls = go->GetComponent<WorkspaceViewportControls>();
        if (_viewportControls) {
            _viewportControls->SetViewport(workspaceViewport);
            // A tidy-up is noted like a drop, so it becomes an undo step of its own when it
            // changed the project text.
            _viewportControls->onTidiedUp.Add(Delegate<void()>::Member(this, &ScratchProgrammingView::NoteEdit));
        }
    }
    if (searchModulePanel) {
        auto* panelRect = searchModulePanel->GetComponent<engine::RectTransform>();
        if (auto* go = place(palette::BlockSearchPanel::PATH, panelRect)) {
            _searchPanel = go->GetComponent<palette::BlockSearchPanel>();
            // Below the panel's coloured edge, like the other panels' columns.
            if (auto* rt = go->GetComponent<engine::RectTransform>()) {
                // The panel loses 6 units of height and moves down by 3, so the whole gap is at
                // the top. For a panel reaching from -300 to 300, the height becomes 594 around
                // -3: the top is at 294 and the bottom stays at -300.
                rt->SetSizeDelta({0, -6});
                rt->SetAnchoredPosition({0, -3});
            }
            // Every template the palette shows can be found.
            if (_searchPanel)
                for (auto& [toggle, panel] : instructionCategoryTogglePanelDictionary)
                    if (panel && panel != searchModulePanel)
                        for (auto* category : panel->GetComponentsInChildren<palette::InstructionCategoryPanel>(true))
                            _searchPanel->search().AddLayouts(category->blocks);
        }
    }
    _autosave = gameObject()->AddComponent<RecoveryAutosave>();
    _autosave->SetHost(this);
    _autosave->SetHistory(_history.get());
    _autosave->onWriteFailed.Add(Delegate<void()>::Keyed(this, 2, [this] { ShowTips(AUTOSAVE_TIPS_FAIL); }));
    // The history starts in the next frame at the earliest. Until LateUpdate sets this back to -1,
    // RecordEdit adds no step.
    _resetFrame = engine::Time::frameCount() + 1;
}

void ScratchProgrammingView::OnEnable() {
    auto* recv = host::RecvDataManager::instance();
    const bool connected = recv && recv->IsConnected();
    SetConnect(connected);
    ScanningResultHandler(connected);
}

void ScratchProgrammingView::Start() {
    if (auto* proxy = ScratchProgrammingProxy::instance())
        proxy->onOpenProjectDelegate.Add(
            Delegate<void(const std::string&)>::Keyed(this, 1, [this](const std::string& name) { OnOpenProjectHandler(name); }));
    if (auto* recv = host::RecvDataManager::instance())
        recv->scanningResultHandler.Add(Delegate<void(bool)>::Member(this, &ScratchProgrammingView::ScanningResultHandler));
    _started = true;
    FitCanvasToScreen();
    OnBecameActive();
}

void ScratchProgrammingView::OnBecameActive() {
    auto* recv = host::RecvDataManager::instance();
    SetConnect(recv && recv->IsConnected());
    // Coming back from the controller scene reopens the default project, which
    // ClickControllerButton saved just before leaving. That is how the program gets across the
    // change of scene.
    if (shell::Adapter::lastSceneName == CONTROLLER_SCENE) OpenDefaultProject();
}

void ScratchProgrammingView::FitCanvasToScreen() {
    auto* scaler = gameObject()->GetComponentInChildren<engine::CanvasScaler>(true);
    const int w = engine::Screen::width(), h = engine::Screen::height();
    if (!scaler || w <= 0 || h <= 0) return;
    // Compares the screen's shape with NARROW_WIDTH by 800, multiplied out to avoid a division. A
    // narrower screen is fitted by width, any other by height. In the second case the canvas is
    // 800 units tall: a screen 1600 pixels high shows each unit as 2 pixels, however wide it is.
    const bool narrow = static_cast<float>(w) * 800 < static_cast<float>(h) * NARROW_WIDTH;
    const float match = narrow ? 0.0f : 1.0f;
    // This runs every frame from LateUpdate, so an unchanged size and match must return before the
    // canvases are laid out again.
    if (w == _fitWidth && h == _fitHeight && scaler->matchWidthOrHeight == match) return;
    _fitWidth = w;
    _fitHeight = h;
    scaler->referenceResolution = narrow ? engine::Vector2{NARROW_WIDTH, 800} : engine::Vector2{1280, 800};
    scaler->matchWidthOrHeight = match;
    engine::Canvas::UpdateRootCanvases();
}

void ScratchProgrammingView::LateUpdate() {
    FitCanvasToScreen();
    MakeNearView();
    const bool down = engine::Input::touchCount() > 0 || engine::Input::GetMouseButton(0);
    const bool typing = engine::Input::textInputActive();
    KeepAgainWhenQuiet(down || typing);
    const int64_t frame = engine::Time::frameCount();
    if (_history && _resetFrame >= 0 && frame >= _resetFrame) {
        // The blocks of the opening program have taken their places: the history starts here.
        _resetFrame = -1;
        _recordFrame = -1;
        _history->Reset();
        // Taking over the version keeps the reset itself from looking like an edit to the autosave
        // check further down.
        _autosavedVersion = _history->version();
    }
    // A hand lifted (the last finger or the mouse button) or typing ended may have edited the
    // program: a drop, a move, a delete, a keypad or list choice, a paste, a text, a tidy-up.
    // Recording finds an unchanged text (a tap, a run, a download) no step.
    if ((_pointerWasDown && !down) || (_wasTyping && !typing)) NoteEdit();
    _pointerWasDown = down;
    _wasTyping = typing;
    // A note waits while a finger or the mouse button is down, so a half-done drag is not taken as
    // a step. A note made in frame 50 is recorded in frame 51 when nothing is held; if a drag
    // lasts until frame 80, it is recorded in the first frame without a touch.
    if (_recordFrame >= 0 && frame >= _recordFrame && !down) {
        _recordFrame = -1;
        RecordEdit();
    }
    // Undo and redo are edits for the autosave too.
    if (_history && _autosave && _history->version() != _autosavedVersion) {
        _autosavedVersion = _history->version();
        _autosave->MarkEdited();
    }
}

// Only asks for a recording in the next frame, when objects made or destroyed in this one have
// settled. A note already waiting keeps its earlier frame, so several notes for one drop (the
// lifted finger and OnEndEditInstruction) lead to a single recording.
void ScratchProgrammingView::NoteEdit() {
    const int64_t at = engine::Time::frameCount() + 1;
    if (_recordFrame < 0 || _recordFrame > at) _recordFrame = at;
}

void ScratchProgrammingView::RecordEdit() {
    if (_history && _resetFrame < 0) _history->Record();
}

void ScratchProgrammingView::RestoreProjectText(const std::string& text) {
    // A step of the history: the blocks are replaced, the view stays. The keypad and the copy
    // menu belonged to blocks that are gone.
    auto read = program::ProjectJson::Read(text);
    // Text that cannot be read leaves the blocks, the keypad and the menu as they are.
    if (!read.project) return;
    if (auto* pad = _keypad ? _keypad->numpad() : nullptr; pad && pad->IsShown()) pad->Hide();
    CloseCopyPasteMenu();
    // Goes past SwitchProject and NoteEdit on purpose of its role as a history step: the program
    // keeps its name and zoom, and the restoring is not noted as a new edit.
    LoadProject(*read.project);
}

// A recovered program opens as a new, unnamed one.
bool ScratchProgrammingView::OpenRecoveredProject(const std::string& projectText) { return OpenProjectText(projectText); }

std::string ScratchProgrammingView::projectName() {
    // A save through the save dialog names the program too.
    const std::string last = ScratchProgrammingProxy::LastSavedFileName();
    // Notices a save made elsewhere by comparing with the name seen last. Say "a" was opened while
    // the last saved name was "b": the answer stays "a" until a save under "c" changes the last
    // name, and is "c" from then on.
    if (last != _lastSavedSeen) {
        _lastSavedSeen = last;
        _projectName = last;
    }
    return _projectName;
}

void ScratchProgrammingView::SaveViewOfProject() {
    const std::string name = projectName();
    if (workspaceViewport && !name.empty()) workspaceViewport->SaveView(name);
}

void ScratchProgrammingView::SwitchProject(const std::string& name) {
    // Must come first: the zoom and position on screen still belong to the old program and are
    // filed under its name, which the next line replaces.
    SaveViewOfProject();
    _projectName = name;
    // Marks the last saved name as already seen. Without this, projectName() could take it for a
    // fresh save and put it in place of the name just set.
    _lastSavedSeen = ScratchProgrammingProxy::LastSavedFileName();
    if (!workspaceViewport) return;
    if (name.empty() || !workspaceViewport->RestoreView(name)) {
        // A program without a kept view starts at the unzoomed top-left, its blocks brought into
        // view once made (LoadProject).
        _bringBlocksIntoView = true;
        if (auto* root = instructionRoot) {
            const engine::Vector3 sc = root->localScale();
            // The scale's z is kept as it is; only the zoom in x and y goes back to 1.
            root->SetLocalScale({1, 1, sc.z});
            root->SetAnchoredPosition({0, 0});
        }
    }
}

void ScratchProgrammingView::OnDestroy() {
    // A keyed delegate is found by its owner and key, so no function is needed to remove it. The
    // key 1 must stay the same as the one used in Start.
    if (auto* proxy = ScratchProgrammingProxy::instance())
        proxy->onOpenProjectDelegate.Remove(Delegate<void(const std::string&)>::Keyed(this, 1, nullptr));
    if (auto* recv = host::RecvDataManager::instance())
        recv->scanningResultHandler.Remove(Delegate<void(bool)>::Member(this, &ScratchProgrammingView::ScanningResultHandler));
    engine::Input::onApplicationPause().Remove(Delegate<void(bool)>::Member(this, &ScratchProgrammingView::OnApplicationPause));
    // The tween's callbacks hold this view and the image as plain pointers, so it must not go on
    // running after them.
    _indicatorTween.Kill();
    if (s_current == this) s_current = nullptr;
}

void ScratchProgrammingView::OnApplicationPause(bool paused) {
    // Only going to the background stops the program; coming back starts nothing. The stop takes
    // the same path as the button and so keeps the button's conditions.
    if (!paused) return;
    DebugUtil::MyLog("进入后台=-============--==-=-=-=");
    ClickStopButton();
}

void ScratchProgrammingView::FillTemplateStorage() {
    instructionTypeItemStorage.clear();
    for (auto& [toggle, panel] : instructionCategoryTogglePanelDictionary) {
        if (!panel) continue;
        // Inactive blocks are searched too, since a panel may be closed. The first block found of
        // a kind becomes its template, and later ones of the same kind are ignored.
        for (auto* b : panel->GetComponentsInChildren<InstructionItemBase>(true))
            if (!instructionTypeItemStorage.count(b->instructionItemType)) instructionTypeItemStorage[b->instructionItemType] = b;
    }
    // The head block has no palette entry: its template waits, hidden, under the view.
    std::string err;
    if (auto prefab = engine::Prefab::Load(std::string(BLOCK_LAYOUTS) + HEAD_LAYOUT, &err)) {
        auto* holder = engine::GameObject::Create("Templates", gameObject());
        holder->SetActive(false);
        if (engine::GameObject* go = prefab->Instantiate(holder))
            if (auto* b = go->GetComponent<InstructionItemBase>()) instructionTypeItemStorage[b->instructionItemType] = b;
    } else {
        DebugUtil::MyLogError("[ScratchProgrammingView] no head block layout: {0}", err);
    }
}

void ScratchProgrammingView::EnsureHeadBlock() {
    // LoadProject empties the root before it makes anything, so a program that already has a head
    // block must not get past this line.
    if (headBlock() || !instructionRoot) return;
    auto item = std::make_shared<program::SerializableInstructionItem>();
    item->instructionItemType = static_cast<int32_t>(program::InstructionItemType::MainInstructionItem);
    item->x = 240;
    // y grows upwards, so a negative value places the head below its anchor point.
    item->y = -120;
    program::SerializableInstructionItemList list;
    list.Add(item);
    LoadProject(list);
}

// ---- connection display ----

void ScratchProgrammingView::SetConnect(bool v) {
    _connect = v;
    // The running turn is ended before a new one may start. Otherwise two tweens would turn the
    // same image after a repeated call with true.
    _indicatorTween.Kill();
    if (scanningBgImg) engine::Tween::KillAll(scanningBgImg);
    if (scanningImg) scanningImg->SetActive(v);
    if (connectedLabel) connectedLabel->SetActive(v);
    if (notConnectedLabel) notConnectedLabel->SetActive(!v);
    // The scanning display must be the opposite of the connection. It is corrected when either its
    // own flag or its object's active state still equals `v`: on connecting, a display that is
    // still shown or still active gets SetShow(false).
    if (scanningComponent && (scanningComponent->show() == v || scanningComponent->gameObject()->activeSelf() == v))
        scanningComponent->SetShow(!v);
    if (!v) {
        StopAllInstructions();
        if (scanningBgImg) scanningBgImg->SetLocalRotation(0);
        return;
    }
    if (!scanningBgImg) return;
    engine::RectTransform* bg = scanningBgImg;
    // One turn takes INDICATOR_TURN_SECONDS and repeats for the largest count an int holds. Should
    // that ever run out, OnComplete starts it afresh through SetConnect(true).
    _indicatorTween = engine::Tween::To(0, 360, INDICATOR_TURN_SECONDS, [bg](float deg) { bg->SetLocalRotation(-deg); })
                          .SetEase(engine::Ease::Linear)
                          .SetLoops(2147483647)
                          .SetTarget(scanningBgImg)
                          .OnComplete([this] { SetConnect(true); });
}

void ScratchProgrammingView::ScanningResultHandler(bool result) {
    DebugUtil::MyLog("connect result:{0}", result);
    SetConnect(result);
}

// ---- palette ----

void ScratchProgrammingView::OnInstructionCategoryChanged(bool) {
    bool any = false;
    // The argument is not used: all toggles are read again for each change. The result is
    // therefore the same whichever toggle reported, and in whatever order, when one goes off as
    // another comes on.
    for (auto& [toggle, panel] : instructionCategoryTogglePanelDictionary) {
        const bool on = toggle && toggle->isOn();
        if (panel) panel->SetActive(on);
        any = any || on;
    }
    if (any && closeAllButton) closeAllButton->gameObject()->SetActive(true);
    if (_searchPanel && _searchPanel->searchField && searchModulePanel && searchModulePanel->activeSelf())
        _searchPanel->searchField->ActivateInputField();
}

void ScratchProgrammingView::CloseAllInstrctionCategoryPanels() {
    for (auto& [toggle, panel] : instructionCategoryTogglePanelDictionary) {
        // Switched off without notice, because a notice would call OnInstructionCategoryChanged in
        // the middle of this loop for each open category.
        if (toggle && toggle->isOn()) toggle->SetIsOnWithoutNotify(false);
        if (panel) panel->SetActive(false);
    }
    if (closeAllButton) closeAllButton->gameObject()->SetActive(false);
}

void ScratchProgrammingView::OnCloseAllInstructionCategoryPanelsButtonDown() { CloseAllInstrctionCategoryPanels(); }

// ---- editing feedback ----

void ScratchProgrammingView::OnBeginEditInstruction(InstructionItemBase* item) {
    // The delete area comes up for the other kinds of block but not for the head block, where the
    // program starts.
    if (!dynamic_cast<MainProgramInstructionItem*>(item) && deleteAreaRect) deleteAreaRect->gameObject()->SetActive(true);
    if (auto* head = headBlock()) head->AssembleInstructionRecursively();
}

void ScratchProgrammingView::OnEndEditInstruction(InstructionItemBase*) {
    NoteEdit();
    if (deleteAreaRect) deleteAreaRect->gameObject()->SetActive(false);
}

void ScratchProgrammingView::ShowSensorResult(engine::RectTransform* blockRect, float value) {
    views::SensorResultView::Open(blockRect, value);
}

blocks::IValueKeypad* ScratchProgrammingView::numpad() { return _keypad.get(); }

engine::Camera* ScratchProgrammingView::uiCamera() {
    auto* mgr = ui::UIManager::instance();
    return mgr ? mgr->uiCamera.get() : nullptr;
}

// ---- run and stop ----

MainProgramInstructionItem* ScratchProgrammingView::headBlock() {
    // The head found last is used while it lives and is not waiting to be destroyed. Otherwise the
    // root is searched, inactive blocks included, and the find is kept for the next call. Null
    // means there is no root or no head in it, which callers have to expect.
    if (auto* head = mainProgramInstructionItem.get(); head && !head->gameObject()->IsDestroyPending()) return head;
    if (!instructionRoot) return nullptr;
    for (auto* b : instructionRoot->gameObject()->GetComponentsInChildren<MainProgramInstructionItem>(true))
        if (!b->gameObject()->IsDestroyPending()) {
            mainProgramInstructionItem = b;
            return b;
        }
    return nullptr;
}

void ScratchProgrammingView::ClickExecuteProgramButton() {
    auto* recv = host::RecvDataManager::instance();
    if (!recv || !recv->IsConnected()) {
        ShowTips(views::AutoDestroyTipsView::ROBOT_NOT_CONNECTED_TIPS);
        return;
    }
    auto* proxy = ScratchProgrammingProxy::instance();
    if (proxy && proxy->IsLocked()) return;
    MainProgramInstructionItem* head = headBlock();
    if (!head) return;
    // One button both starts and stops. When the head's chain has finished, or was not running, it
    // is assembled anew from the blocks and executed; while it runs, the same click stops it.
    if (ScratchProgrammingProxy::IsInstructionChainExecuteComplete(head->mainProgramInstruction.get())) {
        DebugUtil::MyLog("[Assemble Instruction And Execute]");
        MakeAllDeferredBlocks();  // each block lights up as it runs
        head->AssembleInstructionRecursively();
        if (head->mainProgramInstruction) head->mainProgramInstruction->Execute({});
    } else {
        DebugUtil::MyLog("[Executing..., Stop Execution]");
        if (head->mainProgramInstruction) head->mainProgramInstruction->StopRecursively();
        // Stopping the head's chain does not cover stacks that hang loose beside it, so all blocks
        // under the root are stopped as well.
        if (instructionRoot)
            for (auto* b : instructionRoot->gameObject()->GetComponentsInChildren<InstructionItemBase>(true))
                if (auto ins = b->Instruction()) ins->StopRecursively();
    }
}

void ScratchProgrammingView::ClickStopButton() {
    auto* recv = host::RecvDataManager::instance();
    auto* proxy = ScratchProgrammingProxy::instance();
    // Without a connection or while locked, nothing is stopped, neither here nor on the robot.
    if (!recv || !recv->IsConnected() || (proxy && proxy->IsLocked())) return;
    StopAllInstructions();
    if (auto* c = program::ScratchProgrammingController::instance()) c->TellRobotStopExecution();
}

void ScratchProgrammingView::StopAllInstructions() {
    // Asks only the first block of each stack and leaves the rest to StopRecursively.
    for (auto* b : TopBlocks())
        if (auto ins = b->Instruction()) ins->StopRecursively();
}

std::vector<InstructionItemBase*> ScratchProgrammingView::TopBlocks() const {
    std::vector<InstructionItemBase*> out;
    if (!instructionRoot) return out;
    // Only direct children count. A block that follows another or sits inside one hangs from that
    // block's anchor and is reached through it. The order of the children is also the order in
    // which the stacks are saved.
    for (const auto& ch : instructionRoot->gameObject()->children())
        if (IsBlock(ch.get())) out.push_back(ch->GetComponent<InstructionItemBase>());
    return out;
}

// ---- lock ----

void ScratchProgrammingView::OnLockToggleValueChanged(engine::Toggle* lockToggle) {
    auto* proxy = ScratchProgrammingProxy::instance();
    if (!proxy || !lockToggle) return;
    proxy->SetIsLocked(lockToggle->isOn());
    // The state is read back from the proxy, so the buttons show what the proxy holds and not
    // merely what the toggle asked for.
    ShowLocked(proxy->IsLocked());
    if (proxy->IsLocked())
        if (auto* head = headBlock(); head && head->mainProgramInstruction) head->mainProgramInstruction->StopRecursively();
    DebugUtil::MyLog("[HOLM] [OnLockToggleValueChanged] [ScratchProgrammingProxy.instance.IsLocked = {0}]", proxy->IsLocked());
}

void ScratchProgrammingView::OnLockBtnClicked() { SetLockedByButtons(true); }

void ScratchProgrammingView::OnUnlockBtnClicked() { SetLockedByButtons(false); }

// The lock and unlock buttons: one shows at a time; locking stops the running program.
void ScratchProgrammingView::SetLockedByButtons(bool locked) {
    auto* proxy = ScratchProgrammingProxy::instance();
    if (!proxy) return;
    proxy->SetIsLocked(locked);
    if (lockButton) lockButton->gameObject()->SetActive(!locked);
    if (unlockButton) unlockButton->gameObject()->SetActive(locked);
    ShowLocked(locked);
    // The lock comes first, then the stop. The head is stopped directly, as ClickStopButton would
    // refuse now that the proxy is locked.
    if (locked)
        if (auto* head = headBlock(); head && head->mainProgramInstruction) head->mainProgramInstruction->StopRecursively();
    DebugUtil::MyLog("[HOLM] [OnLockToggleValueChanged] [ScratchProgrammingProxy.instance.IsLocked = {0}]", proxy->IsLocked());
}

void ScratchProgrammingView::ShowLocked(bool locked) {
    // Run and stop do nothing while locked: they look it.
    if (executeButton) executeButton->SetInteractable(!locked);
    if (stopButton) stopButton->SetInteractable(!locked);
}

// ---- download ----

program::InstructionPtr ScratchProgrammingView::AssembleMainProgram() {
    MainProgramInstructionItem* head = headBlock();
    if (!head) return nullptr;
    // Done before assembling, so that assembly meets real blocks instead of kept data. LateUpdate
    // puts the far ones back later.
    MakeAllDeferredBlocks();
    head->AssembleInstructionRecursively();
    return head->mainProgramInstruction;
}

void ScratchProgrammingView::ClickExecButton() {
    // The download dialog asks for the name (the last one used is proposed) and sends through
    // DownloadProject; without its layout the program is sent under the last name at once.
    engine::WeakRef<ScratchProgrammingView> self(this);
    auto send = [self](const std::string& name) -> resources::FileResult {
        ScratchProgrammingView* view = self.get();
        if (!view) return resources::FileResult::Fail("the programming screen is closed");
        // The dialog tells the outcome (its ready tip, or its failure line while it stays open).
        if (!view->OnSendDownloadHandler(name)) return resources::FileResult::Fail("nothing was written");
        // Clears the downloading flag if it is set. A result of true shows no tip, so the dialog's
        // own message stands alone.
        view->OnSendDownloadProjectResult(true);
        return {};
    };
    if (!dialogs::DownloadProjectView::Open(dialogs::DownloadProjectView::OnSendDownloadDelgate(send)))
        DownloadProject(ScratchProgrammingProxy::LastDownloadFileName());
}

bool ScratchProgrammingView::DownloadProject(const std::string& projectName) {
    auto* proxy = ScratchProgrammingProxy::instance();
    // Must be set before sending: OnSendDownloadProjectResult returns at once without it, and a
    // failure would then show no tip.
    if (proxy) proxy->SetIsDownloadingProject(true);
    const bool ok = OnSendDownloadHandler(projectName);
    if (ok) OnSendDownloadProjectSuccess({});
    OnSendDownloadProjectResult(ok);
    return ok;
}

bool ScratchProgrammingView::OnSendDownloadHandler(const std::string& projectName) {
    program::InstructionPtr main = AssembleMainProgram();
    auto* dc = download::ScratchDownloadController::instance();
    if (!main || !dc) {
        DebugUtil::MyLogError("[OnSendDownloadHandler] nothing to download: {0}", main ? "no download controller" : "no head block");
        return false;
    }
    resources::FileResult r = dc->SendDownload(projectName, main.get());
    if (!r.ok) {
        DebugUtil::MyLogError("[OnSendDownloadHandler] {0}", r.error);
        return false;
    }
    // Remembered only after the send went well, so a name that failed is not proposed the next
    // time.
    ScratchProgrammingProxy::SetLastDownloadFileName(projectName);
    return true;
}

void ScratchProgrammingView::OnSendDownloadProjectResult(bool result) {
    auto* proxy = ScratchProgrammingProxy::instance();
    // The flag lets one result through per download. A second report finds it cleared and shows no
    // further tip.
    if (!proxy || !proxy->isDownloadingProject()) return;
    proxy->SetIsDownloadingProject(false);
    if (!result) ShowTips(views::AutoDestroyTipsView::DOWNLOAD_TIPS_FAIL);
}

bool ScratchProgrammingView::OnSendDownloadProjectSuccess(const std::string&) {
    DebugUtil::MyLog("[Holm][OnSendDownloadProjectSuccess]");
    ShowTips(views::AutoDestroyTipsView::DOWNLOAD_TIPS_SUCCESS);
    return true;
}

bool ScratchProgrammingView::OnSendDownloadProjectFailed(const std::string&) {
    DebugUtil::MyLog("[Holm][OnSendDownloadProjectFailed]");
    ShowTips(views::AutoDestroyTipsView::DOWNLOAD_TIPS_FAIL);
    return true;
}

// ---- save and open ----

std::string ScratchProgrammingView::GetCurrentProjectJsonString() {
    program::SerializableInstructionItemList list;
    // Blocks kept as data need not be made for this, since the item of a block includes what is
    // kept below it.
    for (auto* b : TopBlocks()) list.Add(b->GetSerializableInstructionItem());
    return program::ProjectJson::Write(list);
}

bool ScratchProgrammingView::isMainPanelEmpty() {
    size_t count = 0;
    if (mainContent)
        for (auto* b : mainContent->gameObject()->GetComponentsInChildren<InstructionItemBase>(true))
            if (!b->gameObject()->IsDestroyPending()) ++count;
    DebugUtil::MyLog("listItemLength:{0}", count);
    // The head block counts too, so a panel with one block is still empty and one with two is not.
    // Without mainContent the count is 0, which also answers true.
    return count < 2;
}

void ScratchProgrammingView::ClickSaveButton() {
    // The save dialog asks for the name (the last saved one is proposed); without its layout the
    // project is saved under the last name at once.
    const std::string last = ScratchProgrammingProxy::LastSavedFileName();
    if (!dialogs::SaveProjectView::Open(last, GetCurrentProjectJsonString())) SaveProject(last);
}

bool ScratchProgrammingView::SaveProject(const std::string& projectName) {
    auto* c = program::ScratchProgrammingController::instance();
    resources::FileResult r = c ? c->SaveProject(projectName, GetCurrentProjectJsonString())
                                : resources::FileResult::Fail("no run control");
    if (!r.ok) DebugUtil::MyLogError("[SAVE PROJECT] {0}", r.error);
    if (r.ok) {
        // The name must be in place before SaveViewOfProject, which files the zoom and position
        // under the current name. A failed save changes neither.
        _projectName = projectName;
        SaveViewOfProject();
    }
    ShowTips(r.ok ? SAVE_TIPS_SUCCESS : SAVE_TIPS_FAIL);
    return r.ok;
}

void ScratchProgrammingView::ClickOpenButton() {
    if (dialogs::OpenProjectView::Open()) return;
    // Without the open dialog's layout: the last saved project.
    const std::string name = ScratchProgrammingProxy::LastSavedFileName();
    if (!ScratchProgrammingProxy::IsProjectNameExist(name)) {
        ShowTips(OPEN_TIPS_NONE);
        return;
    }
    if (!OnOpenProjectHandler(name)) ShowTips(OPEN_TIPS_FAIL);
}

bool ScratchProgrammingView::OnOpenProjectHandler(const std::string& projectName) {
    auto project = ScratchProgrammingProxy::GetSerializableInstructionItemList(projectName);
    if (!project) {
        DebugUtil::MyLogWarning("[OnOpenProjectHandler] project {0} cannot be read", projectName);
        return false;
    }
    // Checked before anything is touched, so a project that is refused leaves the present program,
    // its name and its zoom as they were.
    if (std::string why; !FitsTheEditor(*project, &why)) {
        DebugUtil::MyLogWarning("[OnOpenProjectHandler] project {0} is too large for the editor: {1}", projectName, why);
        return false;
    }
    // The switch has to come before the load. It files the old view and sets the new zoom, and
    // LoadProject then measures against that view and reads the flag that brings the blocks into
    // sight. The note afterwards makes the opening an undo step.
    SwitchProject(projectName);
    LoadProject(*project);
    NoteEdit();
    if (auto* mgr = ui::UIManager::instance()) mgr->CloseView(OPEN_PROJECT_VIEW_PATH);
    return true;
}

// Limits a project before its blocks are made, because CopyBlocks calls itself for each level. A
// work list is used here instead of recursion, so a very deep file cannot exhaust the stack during
// the check itself. A block that follows another counts as one level deeper, just as one inside a
// mouth does: a plain stack of 5 blocks has depth 5.
bool ScratchProgrammingView::FitsTheEditor(const program::SerializableInstructionItemList& project, std::string* why) {
    size_t blocks = 0, deepest = 0;
    std::vector<std::pair<const program::SerializableInstructionItem*, size_t>> work;
    for (const auto& item : project.serializableInstructionItemList)
        if (item) work.emplace_back(item.get(), 1);
    while (!work.empty()) {
        auto [item, depth] = work.back();
        work.pop_back();
        deepest = std::max(deepest, depth);
        // Counts first and compares after: exactly MAX_OPEN_BLOCKS blocks pass, and the next one
        // ends the walk without looking at the remainder.
        if (++blocks > MAX_OPEN_BLOCKS) {
            if (why) *why = "more than " + std::to_string(MAX_OPEN_BLOCKS) + " blocks";
            return false;
        }
        if (deepest > MAX_OPEN_NESTING) {
            if (why) *why = "more than " + std::to_string(MAX_OPEN_NESTING) + " blocks nested one below the other";
            return false;
        }
        for (const auto& slot : item->slots)
            if (slot) work.emplace_back(slot.get(), depth + 1);
    }
    return true;
}

bool ScratchProgrammingView::OpenProjectJsonString(const std::string& projectName, const std::string& projectJsonString) {
    auto read = program::ProjectJson::Read(projectJsonString);
    if (!read.project) return false;
    if (std::string why; !FitsTheEditor(*read.project, &why)) {
        DebugUtil::MyLogWarning("[OpenProjectJsonString] the program is too large for the editor: {0}", why);
        return false;
    }
    // Reached only with text that could be read and is within the limits, in the same order as
    // OnOpenProjectHandler: switch, load, note.
    SwitchProject(projectName);
    LoadProject(*read.project);
    NoteEdit();
    return true;
}

bool ScratchProgrammingView::OpenProjectFile(const std::string& path) {
    const std::string text = resources::FileUtil::ReadFile(path);
    // An empty text counts as unreadable, just like one that does not parse or is too large.
    if (text.empty() || !OpenProjectText(text)) {
        DebugUtil::MyLogWarning("[OpenProjectFile] {0} cannot be read", path);
        ShowTips(OPEN_TIPS_FAIL);
        return false;
    }
    return true;
}

bool ScratchProgrammingView::OpenProjectText(const std::string& projectJsonString) {
    return OpenProjectJsonString("", projectJsonString);
}

// Lends the view a copier and a cut for the time one creation runs, and puts the earlier ones back
// at the end of the scope, also when it is left early. CopyBlocks uses `_copier` unchecked, so it
// may run only inside such a scope. Scopes can nest, since each remembers what it replaced. The
// cut is borrowed and must outlive the object.
struct ScratchProgrammingView::Making {
    Making(ScratchProgrammingView& v, Cut* cut) : view(v), copierBefore(v._copier), cutBefore(v._cut) {
        v._copier = &copier;
        v._cut = cut;
    }
    ~Making() {
        view._copier = copierBefore;
        view._cut = cutBefore;
    }
    Making(const Making&) = delete;
    Making& operator=(const Making&) = delete;
    ScratchProgrammingView& view;
    engine::Prefab::Copier copier;  // each template saved once (they do not change meanwhile)
    engine::Prefab::Copier* copierBefore;
    Cut* cutBefore;
};

void ScratchProgrammingView::LoadProject(const program::SerializableInstructionItemList& project) {
    if (!instructionRoot) return;
    // Stopped while the blocks still exist, since their instructions are reached through them.
    StopAllInstructions();
    // Walks over a copy of the child list, because destroying may change the list itself. The
    // shared pointers also keep the objects alive for the length of the loop.
    for (const auto& ch : std::vector<std::shared_ptr<engine::GameObject>>(instructionRoot->gameObject()->children()))
        engine::GameObject::Destroy(ch.get());
    mainProgramInstructionItem = nullptr;
    _currentEditInstructionItemBase = nullptr;
    _unknownKinds.clear();
    // Every anchor measures once, after the new blocks have started (their Start lays each out
    // again; measuring before it would be done twice).
    blocks::AutoAdjustSizeInstructionsRoot::BatchUntilStarted();
    blocks::AutoAdjustSizeInstructionsRoot::Batch batch;
    size_t total = 0;
    for (const auto& item : project.serializableInstructionItemList)
        if (item) total += item->CountBlocks();
    // The block budget is practically without limit here, so on opening only the line below the
    // view decides what is kept. MakeNearView uses the budget as well.
    Cut cut{0, std::numeric_limits<size_t>::max()};
    float left = 0, right = 0;
    // A program with fewer than DEFER_FROM_BLOCKS blocks is made whole, and so is a larger one
    // when there is no viewport to measure. DeferLine fills in the cut's line; the left and right
    // edges are not needed here.
    const bool inPart = total >= DEFER_FROM_BLOCKS && DeferLine(&cut.lineY, &left, &right);
    Making making(*this, inPart ? &cut : nullptr);
    for (const auto& item : project.serializableInstructionItemList) {
        if (!item) continue;
        InstructionItemBase* made = CopyBlocks(instructionRoot->gameObject(), *item);
        // The cast of a null result stays null, so a block that was left out does no harm. With
        // more than one head in the project, the last one becomes the current head.
        if (auto* head = dynamic_cast<MainProgramInstructionItem*>(made)) mainProgramInstructionItem = head;
    }
    if (!_unknownKinds.empty()) ShowTips(OPEN_TIPS_UNKNOWN_BLOCKS);
    // Comes after the loop because it needs the new blocks. The flag is cleared either way, so a
    // later undo does not move the view.
    if (_bringBlocksIntoView && workspaceViewport) workspaceViewport->BringBlocksIntoView({BRING_INTO_VIEW_X, BRING_INTO_VIEW_Y});
    _bringBlocksIntoView = false;
}

void ScratchProgrammingView::OpenDefaultProject() {
    auto project = ScratchProgrammingProxy::GetDefaultProjectSerializableInstructionItemList();
    if (!project) return;
    LoadProject(*project);
}

InstructionItemBase* ScratchProgrammingView::CreateInstructionItemsFromJsonRecursively(
    engine::GameObject* parent, const program::SerializableInstructionItem& item) {
    // Inside a running creation the copier already in use is shared, with the templates it has
    // saved. Called from outside, as by paste, it opens a scope of its own, without which
    // CopyBlocks would have no copier.
    if (_copier) return CopyBlocks(parent, item);
    Making making(*this, _cut);
    return CopyBlocks(parent, item);
}

// Makes one block and then, slot by slot, what hangs from it. The parent comes first, as a child
// is copied into its parent's anchor. The following block is also a slot, so a stack of 300 goes
// 300 calls deep when nothing is cut off. Null means that no block was made; everything below that
// item is then left out, and the caller carries on with the rest.
InstructionItemBase* ScratchProgrammingView::CopyBlocks(engine::GameObject* parent, const program::SerializableInstructionItem& item) {
    auto it = instructionTypeItemStorage.find(item.instructionItemType);
    InstructionItemBase* source = it == instructionTypeItemStorage.end() ? nullptr : it->second.get();
    if (!source) {
        // A kind this editor has no block for: left out with what hangs from it.
        DebugUtil::MyLogWarning("[CreateInstructionItems] no block of kind {0}", item.instructionItemType);
        _unknownKinds.push_back(item.instructionItemType);
        return nullptr;
    }
    engine::GameObject* go = _copier->Copy(source->gameObject(), parent);
    auto* block = go ? go->GetComponent<InstructionItemBase>() : nullptr;
    if (!block) return nullptr;
    go->SetActive(true);
    block->SetSerializableInstructionItemData(item.serializableInstructionItemData);
    // Marks the copy as a placed block, no longer a template. The block's own link to its drag
    // component is used first; if it has none, the component is looked for on the object.
    if (auto* drag = block->instructionItemDrag()) drag->instructionItemType = blocks::InstructionItemInitType::Instance;
    else if (auto* d = go->GetComponent<drag::InstructionItemDrag>()) d->instructionItemType = blocks::InstructionItemInitType::Instance;
    if (auto* rect = block->rectTransform()) rect->SetAnchoredPosition({item.x, item.y});
    // One block is taken off for each block made along the cut stack. The check for 0 matters
    // because the count is unsigned and would wrap to a huge number. Blocks inside other slots are
    // not counted, since no cut is set while they are made.
    if (_cut && _cut->budget > 0) --_cut->budget;
    for (int i = 0; i < InstructionItemBase::SLOT_COUNT; ++i) {
        const auto slot = static_cast<InstructionItemBase::Link>(i);
        const auto& child = item.Slot(slot);
        engine::RectTransform* anchor = block->Anchor(slot);
        if (!child || !anchor) continue;
        if (!_cut) {
            CopyBlocks(anchor->gameObject(), *child);
        } else if (slot != InstructionItemBase::Link::Subsequent) {
            // What hangs in a block's other slots is made whole (it shapes the block).
            Cut* cut = std::exchange(_cut, nullptr);
            CopyBlocks(anchor->gameObject(), *child);
            // Put back before the next slot is looked at, so that the blocks following this one
            // can still be cut off.
            _cut = cut;
        } else if (_cut->budget == 0 || anchor->position().y < _cut->lineY) {
            // Reached when the budget is used up or the anchor lies below the line, y growing
            // upwards. The whole rest of the stack becomes one kept element, so the recursion ends
            // here for this stack.
            Keep(anchor->gameObject(), child, block->rectTransform()->rect().width);
        } else {
            CopyBlocks(anchor->gameObject(), *child);
        }
    }
    return block;
}

// ---- blocks kept for later ----

bool ScratchProgrammingView::DeferLine(float* lineY, float* left, float* right, float margin) const {
    // Without a viewport there is nothing to measure against. The false answer makes LoadProject
    // create all blocks and the other callers do nothing.
    auto* view = workspaceViewport ? workspaceViewport->GetComponent<engine::RectTransform>() : nullptr;
    if (!view) return false;
    engine::Vector3 c[4];
    view->GetWorldCorners(c);
    // Corner 0 is the bottom left and corner 2 the top right. The margin is a share of the view's
    // own size: for a view from -400 to 400 and a margin of 1, the height is 800 and the line lies
    // at -400 - 800 = -1200.
    const float w = c[2].x - c[0].x, h = c[2].y - c[0].y;
    *lineY = c[0].y - margin * h;
    *left = c[0].x - margin * w;
    *right = c[2].x + margin * w;
    return true;
}

float ScratchProgrammingView::EstimatedHeight(const program::SerializableInstructionItem& item) {
    // Each block as tall as its template, a mouth as tall as what hangs in it.
    using Link = InstructionItemBase::Link;
    float h = 0;
    // Follows the stack in a loop and calls itself only for the mouths. A loop block of 100
    // holding two blocks of 50, followed by another of 50, gives 100 + 50 + 50 + 50 = 250.
    for (const program::SerializableInstructionItem* at = &item; at; at = at->Slot(Link::Subsequent).get()) {
        auto known = _templateHeights.find(at->instructionItemType);
        if (known == _templateHeights.end()) {
            auto it = instructionTypeItemStorage.find(at->instructionItemType);
            InstructionItemBase* source = it == instructionTypeItemStorage.end() ? nullptr : it->second.get();
            // A kind without a template counts as 0, in keeping with CopyBlocks, which leaves it
            // out. The height is stored, so a template is measured once however many blocks use
            // it.
            const float th = source && source->rectTransform() ? source->rectTransform()->rect().height : 0.0f;
            known = _templateHeights.emplace(at->instructionItemType, th).first;
        }
        h += known->second;
        for (Link mouth : {Link::IfTrue, Link::IfFalse, Link::Loop})
            if (const auto& inner = at->Slot(mouth)) h += EstimatedHeight(*inner);
    }
    return h;
}

void ScratchProgrammingView::Keep(engine::GameObject* anchor, const program::SerializableInstructionItemPtr& item, float width) {
    engine::RectTransform* rt = engine::RectTransform::Create("DeferredBlocks", anchor);
    rt->gameObject()->SetLayer(anchor->layer());
    // Anchored and pivoted at the top left, so the element hangs down from the anchor as the stack
    // itself would. Its size matters: KeptNearView decides by its corners when the blocks are
    // made.
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({item->x, item->y});
    rt->SetSizeDelta({width, EstimatedHeight(*item)});
    auto* kept = rt->gameObject()->AddComponent<blocks::DeferredBlocks>();
    kept->first = item;
    // Counts the nested blocks as well. The owner lets each view find its own elements in the list
    // that all views share.
    kept->blocks = item->CountBlocks();
    kept->owner = this;
}

void ScratchProgrammingView::MakeKept(blocks::DeferredBlocks* kept, Cut* cut) {
    // The anchor and the item are taken out before the element is destroyed. The item is a shared
    // pointer, so the saved blocks live on while they are being made.
    engine::GameObject* anchor = kept->gameObject()->parent();
    const program::SerializableInstructionItemPtr item = kept->first;
    engine::GameObject::Destroy(kept->gameObject());
    if (!anchor || !item) return;
    blocks::AutoAdjustSizeInstructionsRoot::BatchUntilStarted();
    blocks::AutoAdjustSizeInstructionsRoot::Batch batch;
    // With a null cut the whole stack is made. With a cut, what lies past its line or budget
    // becomes a new kept element further down the same stack.
    Making making(*this, cut);
    CopyBlocks(anchor, *item);
}

std::vector<engine::WeakRef<blocks::DeferredBlocks>> ScratchProgrammingView::Kept() const {
    // A separate list of weak references, because making one element destroys it and may add
    // another, which would disturb a loop over All().
    std::vector<engine::WeakRef<blocks::DeferredBlocks>> mine;
    for (auto* kept : blocks::DeferredBlocks::All())
        if (kept->owner == this && !kept->gameObject()->IsDestroyPending()) mine.emplace_back(kept);
    return mine;
}

std::vector<engine::WeakRef<blocks::DeferredBlocks>> ScratchProgrammingView::KeptNearView(float* lineY) const {
    std::vector<engine::WeakRef<blocks::DeferredBlocks>> near;
    float left = 0, right = 0;
    if (blocks::DeferredBlocks::All().empty() || !instructionRoot || !DeferLine(lineY, &left, &right)) return near;
    for (auto& w : Kept()) {
        blocks::DeferredBlocks* kept = w.get();
        // An element in a hidden part of the workspace waits until it is shown.
        if (!kept->gameObject()->activeInHierarchy()) continue;
        engine::Vector3 c[4];
        engine::RectTransform::Of(kept->gameObject())->GetWorldCorners(c);
        // Near means that the top edge is on or above the line and the sides overlap the widened
        // view. With the line at -1200, a top edge at -1000 counts and one at -1300 does not.
        // There is no upper limit, so elements above the view count too.
        if (c[1].y >= *lineY && c[2].x >= left && c[0].x <= right) near.emplace_back(kept);
    }
    return near;
}

bool ScratchProgrammingView::HasDeferredBlocksNearView() const {
    float lineY = 0;
    return !KeptNearView(&lineY).empty();
}

void ScratchProgrammingView::MakeNearView() {
    // Zero switches the making by frame off; kept blocks are then made only on request.
    if (makePerFrame == 0) return;
    // The budget is shared by all elements of this frame. With 20, an element of 15 plain blocks
    // is made whole and the next one, of 30, gets 5, unless the line cuts it sooner; the other 25
    // stay in a new kept element for later frames.
    Cut cut{0, makePerFrame};
    for (auto& w : KeptNearView(&cut.lineY)) {
        if (cut.budget == 0) break;
        if (auto* kept = w.get()) MakeKept(kept, &cut);
    }
}

void ScratchProgrammingView::MakeDeferredBlocksIn(engine::RectTransform* anchor) {
    if (!anchor) return;
    // Made whole, whatever its distance from the view, for a caller that needs real blocks in this
    // anchor now. An element of another view is left alone.
    if (auto* kept = blocks::DeferredBlocks::In(anchor->gameObject()); kept && kept->owner == this) MakeKept(kept, nullptr);
}

void ScratchProgrammingView::MakeAllDeferredBlocks() {
    for (auto& w : Kept())
        if (auto* kept = w.get()) {
            MakeKept(kept, nullptr);
            // Set only when something was really made, so that LateUpdate later turns the far
            // blocks back into data. The count of quiet frames starts again.
            _keepAgain = true;
            _quietFrames = 0;
        }
}

// Waits until no hand is on the screen, no text is typed, no block is lit and the head's chain has
// finished, for KEEP_AGAIN_QUIET_FRAMES frames in a row; one busy frame starts the count again.
// After that it keeps some blocks in each quiet frame, which spreads the work.
void ScratchProgrammingView::KeepAgainWhenQuiet(bool handsOn) {
    if (!_keepAgain) return;
    MainProgramInstructionItem* head = headBlock();
    const bool busy = handsOn || blocks::InstructionRunningStateIndicator::LitCount() > 0 ||
                      (head && !ScratchProgrammingProxy::IsInstructionChainExecuteComplete(head->mainProgramInstruction.get()));
    if (busy) {
        _quietFrames = 0;
        return;
    }
    if (_quietFrames < KEEP_AGAIN_QUIET_FRAMES) {
        ++_quietFrames;
        return;
    }
    // Zero means nothing is left below the line, and the work is finished until
    // MakeAllDeferredBlocks asks again.
    if (KeepFarBlocks(KEEP_AGAIN_PER_FRAME) == 0) {
        _keepAgain = false;
        _quietFrames = 0;
    }
}

size_t ScratchProgrammingView::KeepFarBlocks(size_t perCall) {
    float farY = 0, left = 0, right = 0;
    // This margin must not be smaller than the one KeptNearView uses. Otherwise a block kept here
    // could lie above that line, and MakeNearView would make it again in the next frame.
    if (!instructionRoot || !DeferLine(&farY, &left, &right, KEEP_AGAIN_MARGIN)) return 0;
    using Link = InstructionItemBase::Link;
    blocks::AutoAdjustSizeInstructionsRoot::Batch batch;
    size_t kept = 0, budget = perCall;
    std::vector<InstructionItemBase*> spine;
    // Along each stack, the blocks below the line are kept from the bottom up, `perCall` a call
    // over all stacks: the lowest of them, with any kept after them, become one kept element in
    // the anchor they sat in.
    for (InstructionItemBase* top : TopBlocks()) {
        if (budget == 0) break;
        spine.clear();
        // The list starts after the top block, which therefore stays a real block. Its anchor can
        // hold the kept element when the whole list is taken.
        for (InstructionItemBase* b = top->subsequentInstructionItem(); b; b = b->subsequentInstructionItem()) spine.push_back(b);
        // Each block sits below the one above it, so those above the line come first.
        const auto below = std::partition_point(spine.begin(), spine.end(), [&](InstructionItemBase* b) {
            engine::Vector3 bc[4];
            b->rectTransform()->GetWorldCorners(bc);
            return bc[1].y >= farY;
        });
        const size_t count = static_cast<size_t>(spine.end() - below);
        if (count == 0) continue;
        const size_t take = std::min(count, budget);
        // With 10 blocks in the list, 6 of them below the line and a budget of 4, blocks 6 to 9
        // are kept under block 5. The next call finds 6 blocks with 2 below the line, and takes
        // those together with the element made before.
        const size_t from = spine.size() - take;
        InstructionItemBase* first = spine[from];
        InstructionItemBase* above = from ? spine[from - 1] : top;
        engine::RectTransform* anchor = above->Anchor(Link::Subsequent);
        if (!anchor) continue;
        budget -= take;
        // Must be read before anything is destroyed, since it gathers the data of the real blocks
        // and of the element kept after them.
        program::SerializableInstructionItemPtr item = first->GetSerializableInstructionItem();
        kept += item->CountBlocks();
        // What was kept after them goes into the new element (its items are in `item`).
        engine::RectTransform* end = spine.back()->Anchor(Link::Subsequent);
        if (blocks::DeferredBlocks* old = end ? blocks::DeferredBlocks::In(end->gameObject()) : nullptr) {
            // The old element's blocks are part of the new item but were kept already. For an item
            // of 9 blocks with 5 kept before, the call adds 4.
            kept -= old->blocks;
            engine::GameObject::Destroy(old->gameObject());
        }
        engine::GameObject::Destroy(first->gameObject());
        Keep(anchor->gameObject(), item, above->rectTransform()->rect().width);
    }
    return kept;
}

size_t ScratchProgrammingView::deferredBlockCount() const {
    size_t n = 0;
    // Counts blocks and not elements, nested ones included.
    for (auto& w : Kept()) n += w.get()->blocks;
    return n;
}

// ---- copy and paste ----

void ScratchProgrammingView::ShowCopyPasteMenu(const engine::PointerEventData& e, InstructionItemBase* item) {
    if (!copyMenuRoot || !copyMenuFrame || !item) return;
    // A menu opened on a block can copy only; one opened by a long press on the workspace can
    // paste only. Both uses share the same two buttons, so each opening has to set both.
    if (copyButton) copyButton->SetInteractable(true);
    if (pasteButton) pasteButton->SetInteractable(false);
    copyMenuRoot->SetActive(true);
    engine::Vector3 pointer;
    auto* rootRect = copyMenuRoot->GetComponent<engine::RectTransform>();
    engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(rootRect, e.position, uiCamera(), pointer);
    engine::Vector3 c[4];
    item->rectTransform()->GetWorldCorners(c);
    // The menu stands at the pointer's x but at the block's top edge, and keeps its own depth.
    copyMenuFrame->SetPosition({pointer.x, c[2].y, copyMenuFrame->position().z});
    _currentEditInstructionItemBase = item;
}

void ScratchProgrammingView::OnLongPressInstructionsViewportHandler(const engine::PointerEventData& e) {
    // With nothing copied yet there is nothing the menu could offer, so it does not open.
    if (!_copiedSerializableInstructionItem || !copyMenuRoot || !copyMenuFrame) return;
    if (copyButton) copyButton->SetInteractable(false);
    if (pasteButton) pasteButton->SetInteractable(true);
    copyMenuRoot->SetActive(true);
    engine::Vector3 pointer;
    auto* rootRect = copyMenuRoot->GetComponent<engine::RectTransform>();
    engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(rootRect, e.position, uiCamera(), pointer);
    copyMenuFrame->SetPosition({pointer.x, pointer.y, copyMenuFrame->position().z});
}

void ScratchProgrammingView::OnClickCopyHandler() {
    CloseCopyPasteMenu();
    // The block may have been destroyed since the menu opened. The weak reference is then empty,
    // and whatever was copied earlier stays ready for pasting.
    if (auto* b = _currentEditInstructionItemBase.get()) _copiedSerializableInstructionItem = b->GetSerializableInstructionItem();
}

void ScratchProgrammingView::OnClickPasteHandler() {
    CloseCopyPasteMenu();
    if (!_copiedSerializableInstructionItem || !instructionRoot) return;
    // The paste goes straight under the root as a stack of its own, together with all that hung
    // from the copied block. The copied item is kept, so it can be pasted again.
    InstructionItemBase* made = CreateInstructionItemsFromJsonRecursively(instructionRoot->gameObject(), *_copiedSerializableInstructionItem);
    if (!made) return;
    if (copyMenuFrame) {
        // The copied item carries the position of the original, so the new block is moved to where
        // the menu stood. Closing the menu only hides it, and its position can still be read.
        const engine::Vector3 at = copyMenuFrame->position();
        made->rectTransform()->SetPosition({at.x, at.y, made->rectTransform()->position().z});
    }
    made->SetDoNotLoadDefaultDataRecursively();
    NoteEdit();
}

InstructionItemBase* ScratchProgrammingView::currentEditInstructionItem() const {
    return _currentEditInstructionItemBase.get();
}

void ScratchProgrammingView::CloseCopyPasteMenu() {
    if (copyMenuRoot) copyMenuRoot->SetActive(false);
}

// ---- other buttons ----

void ScratchProgrammingView::ClickScanQRCodeButton() {
    if (auto* cm = host::CallManager::instance()) cm->OpenScanning(SCANNING_APP_TYPE);
}

void ScratchProgrammingView::ClickControllerButton() {
    if (auto* c = program::ScratchProgrammingController::instance()) {
        // Saved before the scene changes: OnBecameActive opens this default project when the user
        // comes back.
        resources::FileResult r = c->SaveProjectAsDefault(GetCurrentProjectJsonString());
        if (!r.ok) {
            DebugUtil::MyLogError("[SAVE DEFAULT PROJECT] {0}", r.error);
            ShowTips(SAVE_TIPS_FAIL);
        }
    }
    shell::Adapter::SwitchScene(CONTROLLER_SCENE);
}

void ScratchProgrammingView::ShowTips(const std::string& key) {
    // Takes a key for the localization table, not finished text.
    views::AutoDestroyTipsView::Open(ui::LocalizationController::Get(key));
}

void ScratchProgrammingView::Transfer(engine::PrefabArchive& a) {
    a.Field("scanningBgImg", scanningBgImg);
    a.Field("scanningComponent", scanningComponent);
    a.Field("scanningImg", scanningImg);
    a.Field("connectedLabel", connectedLabel);
    a.Field("notConnectedLabel", notConnectedLabel);
    a.Field("moveModuleToggle", moveModuleToggle);
    a.Field("implementModuleToggle", implementModuleToggle);
    a.Field("specialModuleToggle", specialModuleToggle);
    a.Field("logicModuleToggle", logicModuleToggle);
    a.Field("algorithmModuleToggle", algorithmModuleToggle);
    a.Field("moveModulePanel", moveModulePanel);
    a.Field("implementModulePanel", implementModulePanel);
    a.Field("specialModulePanel", specialModulePanel);
    a.Field("logicModulePanel", logicModulePanel);
    a.Field("algorithmModulePanel", algorithmModulePanel);
    a.Field("instructionRoot", instructionRoot);
    a.Field("closeAllButton", closeAllButton);
    a.Field("copyMenuRoot", copyMenuRoot);
    a.Field("copyMenuFrame", copyMenuFrame);
    a.Field("copyButton", copyButton);
    a.Field("pasteButton", pasteButton);
    a.Field("mainContent", mainContent);
    a.Field("instructionsViewport", instructionsViewport);
    // The archive goes by these strings and not by the member names: here "deleteArea" fills
    // deleteAreaRect. A changed string needs the same change in the stored layout.
    a.Field("deleteArea", deleteAreaRect);
    a.Field("hiddenButtonGroup", hiddenButtonGroup);
    a.Field("lockButton", lockButton);
    a.Field("unlockButton", unlockButton);
    a.Field("executeButton", executeButton);
    a.Field("stopButton", stopButton);
    a.Field("execButton", execButton);
    a.Field("saveButton", saveButton);
    a.Field("openButton", openButton);
    a.Field("controllerButton", controllerButton);
    a.Field("scanQRCodeButton", scanQRCodeButton);
    a.Field("searchModuleToggle", searchModuleToggle);
    a.Field("searchModulePanel", searchModulePanel);
    a.Field("historySlot", historySlot);
    a.Field("viewControlsSlot", viewControlsSlot);
    a.Field("workspaceViewport", workspaceViewport);
}

}  // namespace editor::workspace
