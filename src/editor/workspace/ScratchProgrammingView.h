#pragma once
// ScratchProgrammingView: the block-programming screen ("Scratch/ui/scratch_programming_view").
//
// It holds the five palette panels and their toggles, the workspace (a viewport that scrolls
// both ways over `mainContent`, which holds the block root), the head block, the delete area,
// the shared keypad, the copy/paste menu, the connection indicator and the buttons that run,
// stop, lock, download, save and open programs. Every placed block not attached to another is
// a direct child of the block root; only the head block and what hangs from it runs.
//
// The view registers with ScratchProgrammingProxy (StopAllInstructions is reached from
// ScratchProgrammingController when the scripts leave the editor) and follows RecvDataManager's
// connection reports. Every failure a child can meet shows as a tip (AutoDestroyTipsView).
// The view object sits on the layout's root next to the BaseView the view manager tracks.
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/dialogs/IProjectDialogHost.h"
#include "editor/workspace/BlockWorkspace.h"
#include "editor/workspace/IEditHistoryHost.h"
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/Tween.h"
#include "platform/engine/prefab/Prefab.h"
#include "program/BlockKind.h"
#include "program/ProjectFormat.h"
#include "program/ScratchProgrammingProxy.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Toggle;
}  // namespace engine

namespace connection {
class ScanningComponent;
}

namespace editor::blocks {
class DeferredBlocks;
class MainProgramInstructionItem;
}

namespace editor::palette {
class BlockSearchPanel;
}

namespace editor::workspace {

class EditHistory;
class EditHistoryControls;
class NumpadKeypad;
class RecoveryAutosave;
class WorkspaceViewport;
class WorkspaceViewportControls;

class ScratchProgrammingView : public BlockWorkspace,
                               public program::IScratchProgramView,
                               public dialogs::IProjectDialogHost,
                               public IEditHistoryHost {
public:
    static constexpr const char* PATH = "Scratch/ui/scratch_programming_view";
    static constexpr const char* OPEN_PROJECT_VIEW_PATH = "ui/scratch/open_project_view";
    static constexpr const char* CONTROLLER_SCENE = "cerida";
    static constexpr int SCANNING_APP_TYPE = 1;
    static constexpr float INDICATOR_TURN_SECONDS = 5.0f;

    // Tips of the screen (keys of the language packs).
    static constexpr const char* SAVE_TIPS_SUCCESS = "ui.scratch_programming_view.save_tips_success";
    static constexpr const char* SAVE_TIPS_FAIL = "ui.scratch_programming_view.save_tips_fail";
    static constexpr const char* OPEN_TIPS_FAIL = "ui.scratch_programming_view.open_tips_fail";
    static constexpr const char* OPEN_TIPS_NONE = "ui.scratch_programming_view.open_tips_none";
    static constexpr const char* OPEN_TIPS_UNKNOWN_BLOCKS = "ui.scratch_programming_view.open_tips_unknown_blocks";
    static constexpr const char* AUTOSAVE_TIPS_FAIL = "ui.scratch.recovery.autosave_failed";

    // The largest program the editor opens (larger ones are refused like an unreadable file;
    // botblocks-dl still compiles them). Each block is a tree of elements nested in the block
    // above it, and the walks over that tree go as deep as the longest chain.
    static constexpr size_t MAX_OPEN_BLOCKS = 20000;
    static constexpr size_t MAX_OPEN_NESTING = 10000;  // blocks one below the other, slots included
    // Large programs open in part: from DEFER_FROM_BLOCKS blocks on, a sequence is made only down
    // to DEFER_MARGIN view heights below the view (and as far to either side), and the rest of
    // it is kept as saved items (blocks::DeferredBlocks). Kept blocks are made as they near the
    // view, at most MAKE_PER_FRAME a frame, and all of them before a run or a download.
    static constexpr size_t DEFER_FROM_BLOCKS = 1000;
    static constexpr float DEFER_MARGIN = 0.5f;
    static constexpr size_t MAKE_PER_FRAME = 24;
    // Once a run or a download has made every block of such a program, the sequences are kept
    // again from KEEP_AGAIN_MARGIN view heights below the view (well past where they are made,
    // so a view moving to and fro does not make and keep the same blocks in turn). That waits
    // until no block has been lit, no hand touched the screen and no text was typed for
    // KEEP_AGAIN_QUIET_FRAMES frames.
    static constexpr float KEEP_AGAIN_MARGIN = 2.0f;
    static constexpr int KEEP_AGAIN_QUIET_FRAMES = 30;
    // Then KEEP_AGAIN_PER_FRAME blocks along the stacks a frame, from the bottom up, while it
    // stays quiet: a touch waits for one such frame at most.
    static constexpr size_t KEEP_AGAIN_PER_FRAME = 150;
    // Whether the editor opens `project`; `why` says what is too large.
    static bool FitsTheEditor(const program::SerializableInstructionItemList& project, std::string* why = nullptr);

    // ---- layout fields ----
    engine::RectTransform* scanningBgImg = nullptr;
    connection::ScanningComponent* scanningComponent = nullptr;
    engine::GameObject* scanningImg = nullptr;
    engine::GameObject* connectedLabel = nullptr;     // the indicator's words, by connection
    engine::GameObject* notConnectedLabel = nullptr;
    engine::Toggle* moveModuleToggle = nullptr;
    engine::Toggle* implementModuleToggle = nullptr;
    engine::Toggle* specialModuleToggle = nullptr;
    engine::Toggle* logicModuleToggle = nullptr;
    engine::Toggle* algorithmModuleToggle = nullptr;
    engine::GameObject* moveModulePanel = nullptr;
    engine::GameObject* implementModulePanel = nullptr;
    engine::GameObject* specialModulePanel = nullptr;
    engine::GameObject* logicModulePanel = nullptr;
    engine::GameObject* algorithmModulePanel = nullptr;
    engine::RectTransform* instructionRoot = nullptr;  // the block root
    engine::Button* closeAllButton = nullptr;
    engine::GameObject* copyMenuRoot = nullptr;
    engine::RectTransform* copyMenuFrame = nullptr;
    engine::Button* copyButton = nullptr;
    engine::Button* pasteButton = nullptr;
    engine::RectTransform* mainContent = nullptr;
    engine::GameObject* instructionsViewport = nullptr;  // the empty workspace (long press: paste)
    engine::RectTransform* deleteAreaRect = nullptr;
    engine::GameObject* hiddenButtonGroup = nullptr;
    engine::Button* lockButton = nullptr;
    engine::Button* unlockButton = nullptr;
    engine::Button* executeButton = nullptr;
    engine::Button* stopButton = nullptr;
    engine::Button* execButton = nullptr;  // download
    engine::Button* saveButton = nullptr;
    engine::Button* openButton = nullptr;
    engine::Button* controllerButton = nullptr;
    engine::Button* scanQRCodeButton = nullptr;
    // The workspace tools: the sixth category (block search) and its panel, the element of the
    // top bar that takes the undo/redo buttons, the one that takes the zoom buttons, and the
    // viewport (zoom and pan of the block root).
    engine::Toggle* searchModuleToggle = nullptr;
    engine::GameObject* searchModulePanel = nullptr;
    engine::RectTransform* historySlot = nullptr;
    engine::RectTransform* viewControlsSlot = nullptr;
    WorkspaceViewport* workspaceViewport = nullptr;

    // Set by the scripts' screen flow once it has joined its handlers to this screen.
    bool flowAttached = false;

    engine::WeakRef<blocks::MainProgramInstructionItem> mainProgramInstructionItem;
    // Kind code -> template block (the palette's templates and the head block's).
    std::map<int32_t, engine::WeakRef<blocks::InstructionItemBase>> instructionTypeItemStorage;
    std::vector<std::pair<engine::Toggle*, engine::GameObject*>> instructionCategoryTogglePanelDictionary;

    ScratchProgrammingView();
    ~ScratchProgrammingView() override;

    // The registered view, if any.
    static ScratchProgrammingView* Current();

    // Fills a palette panel with the templates of a family. The one place the palette's content
    // comes from.
    static void PopulatePalette(engine::GameObject* panel, program::BlockFamily family);

    // ---- handlers ----
    void ClickExecuteProgramButton();
    void ClickStopButton();
    void ClickExecButton();
    void ClickSaveButton();
    void ClickOpenButton();
    void ClickScanQRCodeButton();
    void ClickControllerButton();
    void OnLockToggleValueChanged(engine::Toggle* lockToggle);
    void OnLockBtnClicked();
    void OnUnlockBtnClicked();
    void OnInstructionCategoryChanged(bool isOn);
    void OnCloseAllInstructionCategoryPanelsButtonDown();
    void OnClickCopyHandler();
    void OnClickPasteHandler();
    void CloseCopyPasteMenu();
    void OnLongPressInstructionsViewportHandler(const engine::PointerEventData& e);

    // ---- BlockWorkspace ----
    void OnBeginEditInstruction(blocks::InstructionItemBase* item) override;
    void OnEndEditInstruction(blocks::InstructionItemBase* item) override;
    void ShowCopyPasteMenu(const engine::PointerEventData& e, blocks::InstructionItemBase* item) override;
    void CloseAllInstrctionCategoryPanels() override;
    void ShowSensorResult(engine::RectTransform* blockRect, float value) override;
    blocks::IValueKeypad* numpad() override;
    engine::RectTransform* blockRoot() override { return instructionRoot; }
    engine::RectTransform* deleteArea() override { return deleteAreaRect; }
    engine::Camera* uiCamera() override;
    void MakeDeferredBlocksIn(engine::RectTransform* anchor) override;
    // Makes every block kept for later.
    void MakeAllDeferredBlocks();
    // Kept blocks made a frame as they near the view (0 holds them where they are).
    size_t makePerFrame = MAKE_PER_FRAME;
    // Blocks kept for later (not made yet).
    size_t deferredBlockCount() const;
    // Whether blocks kept for later are near the view (made over the next frames).
    bool HasDeferredBlocksNearView() const;
    // Keeps the sequences again from KEEP_AGAIN_MARGIN view heights below the view, at most
    // `perCall` blocks along the stacks, from the bottom up; the blocks no longer made (0 once
    // nothing is left below the line). The workspace calls it a frame at a time once quiet
    // after making every block.
    size_t KeepFarBlocks(size_t perCall = std::numeric_limits<size_t>::max());
    // Whether the workspace waits to keep blocks again.
    bool keepingAgain() const { return _keepAgain; }

    // ---- operations for the dialogs, the scripts and the proxy ----
    std::string GetCurrentProjectJsonString() override;
    bool isMainPanelEmpty() override;
    // ---- dialogs::IProjectDialogHost (the save, open and download dialogs) ----
    bool OpenProjectJsonString(const std::string& projectName, const std::string& projectJsonString) override;
    program::InstructionPtr AssembleMainProgramInstruction() override { return AssembleMainProgram(); }
    void StopAllInstructions() override;
    // Opens a stored project by name; false (workspace unchanged) when it cannot be read.
    bool OnOpenProjectHandler(const std::string& projectName);
    // Opens a project file by path / a project text; false (workspace unchanged) when unreadable.
    bool OpenProjectFile(const std::string& path);
    bool OpenProjectText(const std::string& projectJsonString);
    // Replaces every block with the project's blocks.
    void LoadProject(const program::SerializableInstructionItemList& project);
    // The head block's program, assembled from the blocks (none without a head block).
    program::InstructionPtr AssembleMainProgram();
    // Compiles the program and writes the download file; false when nothing was written.
    bool OnSendDownloadHandler(const std::string& projectName);
    // A whole download under a name: the flag, the file, the tip. Answers whether it was written.
    bool DownloadProject(const std::string& projectName);
    void OnSendDownloadProjectResult(bool result);
    bool OnSendDownloadProjectSuccess(const std::string& note);
    bool OnSendDownloadProjectFailed(const std::string& note);
    void ScanningResultHandler(bool result);
    // The view is in front again (also after the controller screen): the connection display is
    // refreshed and, coming back from the controller scene, the default project is opened.
    void OnBecameActive();
    // Saves under a name; tips tell the outcome. Answers whether the file was written.
    bool SaveProject(const std::string& projectName);

    blocks::InstructionItemBase* CreateInstructionItemsFromJsonRecursively(engine::GameObject* parent,
                                                                         const program::SerializableInstructionItem& item);

    // ---- IEditHistoryHost (undo/redo and the autosave) ----
    std::string CaptureProjectText() override { return GetCurrentProjectJsonString(); }
    void RestoreProjectText(const std::string& text) override;
    // The recovered text of a program lost in a crash, opened as a new, unnamed program (one
    // step of the history); false (workspace unchanged) when it is no project.
    bool OpenRecoveredProject(const std::string& projectText);
    // An edit the workspace made: the history records it (and the autosave follows) once the
    // blocks have settled, the frame after.
    void NoteEdit();

    EditHistory* history() const { return _history.get(); }
    EditHistoryControls* historyControls() const { return _historyControls; }
    WorkspaceViewportControls* viewportControls() const { return _viewportControls; }
    palette::BlockSearchPanel* searchPanel() const { return _searchPanel; }
    RecoveryAutosave* autosave() const { return _autosave; }
    // The named project the workspace shows (the one last opened or saved; "" for a new or a
    // recovered program). Its zoom and scroll are kept under this name.
    std::string projectName();
    // Keeps the zoom and scroll of the named project shown (leaving the editor; opening or
    // saving another does it itself).
    void SaveViewOfProject();

    // ---- state ----
    bool connected() const { return _connect; }
    blocks::InstructionItemBase* currentEditInstructionItem() const;
    bool hasCopiedItem() const { return static_cast<bool>(_copiedSerializableInstructionItem); }
    blocks::MainProgramInstructionItem* headBlock();
    // Blocks directly under the block root (not pending destruction).
    std::vector<blocks::InstructionItemBase*> TopBlocks() const;
    // The kind codes the last load did not know (left out with what hangs from them; a tip says
    // so), in the order met.
    const std::vector<int32_t>& unknownKinds() const { return _unknownKinds; }

    unsigned UpdateMask() const override { return kLateUpdate; }
    // A screen narrower than NARROW_WIDTH x 800 units at the layout's height (a portrait tablet)
    // is fitted by its width to NARROW_WIDTH units, so the top bar and the palette keep their
    // room and the workspace grows taller; wider screens keep the layout's height.
    static constexpr float NARROW_WIDTH = 1066;  // what a 4:3 screen (1024x768) shows at the layout's height
    void FitCanvasToScreen();
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void LateUpdate() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void PlaceWorkspaceTools();
    void RecordEdit();
    // The view of the project shown so far is kept; the one of `name` comes back.
    void SwitchProject(const std::string& name);
    void SetConnect(bool v);
    void ShowLocked(bool locked);
    void SetLockedByButtons(bool locked);
    void ShowTips(const std::string& key);
    void FillTemplateStorage();
    void EnsureHeadBlock();
    void OpenDefaultProject();
    void OnApplicationPause(bool paused);

    std::unique_ptr<NumpadKeypad> _keypad;
    engine::WeakRef<blocks::InstructionItemBase> _currentEditInstructionItemBase;
    program::SerializableInstructionItemPtr _copiedSerializableInstructionItem;
    bool _connect = false;
    bool _started = false;
    engine::TweenHandle _indicatorTween;
    std::vector<int32_t> _unknownKinds;
    // While blocks are made from saved items: each template saved once (the templates do not
    // change while a program or a paste is made).
    engine::Prefab::Copier* _copier = nullptr;
    blocks::InstructionItemBase* CopyBlocks(engine::GameObject* parent, const program::SerializableInstructionItem& item);
    // While sequences are made in part: the world height below which what follows is kept, and
    // how many more blocks of the sequences may be made.
    struct Cut {
        float lineY;
        size_t budget;
    };
    Cut* _cut = nullptr;
    // While blocks are made from saved items: a copier of the templates and the cut in force.
    struct Making;
    std::map<int32_t, float> _templateHeights;
    // The line `margin` view heights below the view past which sequences are kept, and the band
    // as far to either side, in world units; false without a viewport.
    bool DeferLine(float* lineY, float* left, float* right, float margin = DEFER_MARGIN) const;
    void Keep(engine::GameObject* anchor, const program::SerializableInstructionItemPtr& item, float width);
    // Makes kept blocks down to `cut` (all of them without one).
    void MakeKept(blocks::DeferredBlocks* kept, Cut* cut);
    void MakeNearView();
    bool _keepAgain = false;
    int _quietFrames = 0;
    // `handsOn`: a finger or the mouse button is down, or text is being typed.
    void KeepAgainWhenQuiet(bool handsOn);
    // The kept blocks of this workspace (not being destroyed).
    std::vector<engine::WeakRef<blocks::DeferredBlocks>> Kept() const;
    // The kept blocks near the view now; `lineY` the line down to which they are made.
    std::vector<engine::WeakRef<blocks::DeferredBlocks>> KeptNearView(float* lineY) const;
    float EstimatedHeight(const program::SerializableInstructionItem& item);
    std::unique_ptr<EditHistory> _history;
    EditHistoryControls* _historyControls = nullptr;
    WorkspaceViewportControls* _viewportControls = nullptr;
    palette::BlockSearchPanel* _searchPanel = nullptr;
    RecoveryAutosave* _autosave = nullptr;
    int64_t _recordFrame = -1;  // the frame at which a noted edit is recorded (-1: none)
    int64_t _resetFrame = -1;   // the frame at which the history starts (the blocks have settled)
    uint64_t _autosavedVersion = 0;
    bool _pointerWasDown = false;
    bool _wasTyping = false;
    std::string _projectName;
    int _fitWidth = -1, _fitHeight = -1;  // the screen FitCanvasToScreen fitted
    bool _bringBlocksIntoView = false;  // set when a program opens without a kept view
    // Where the blocks of a program opened far out of view are brought: right of the palette
    // column and the bin, a little below the top bar (units from the workspace's top-left).
    static constexpr float BRING_INTO_VIEW_X = 240, BRING_INTO_VIEW_Y = 120;
    std::string _lastSavedSeen;  // the store's last saved name when _projectName was set
    static ScratchProgrammingView* s_current;
};

}  // namespace editor::workspace
