#pragma once
// ScratchProgrammingProxy: the shared state of the block-programming screen and the project
// store.
//
//   - the reply list on which live sensor blocks wait for robot values (OnReceivedScratchCallback
//     passes one reply to every block subscribed when it starts);
//   - the screen's flags (lock, downloading, running) and the registered views;
//   - projects: one file per project, named by the project, in a directory per robot type under
//     the persistent data directory ("projects/<RobotType>/", the default project in
//     "projects/default/<RobotType>/"), and the last saved and downloaded names.
// Project names reach the file system only after SafeFileName::Check: the empty name, ".", and a
// name with a path separator, ".." or a NUL byte are refused.
// One instance (a scene service); everything runs on the frame-loop thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/core/Object.h"
#include "program/Instruction.h"
#include "program/ProjectFormat.h"
#include "shell/SingletonMono.h"

namespace protocol {
class ScratchReceive;
}

namespace program {

// What the proxy needs of the block workspace (the editor registers itself here).
class IScratchProgramView {
public:
    virtual ~IScratchProgramView() = default;
    // Stops the instruction of every top-level block of the workspace.
    virtual void StopAllInstructions() = 0;
};

class ScratchProgrammingProxy : public shell::SingletonMono<ScratchProgrammingProxy> {
public:
    using ScratchReceivePtr = std::shared_ptr<protocol::ScratchReceive>;
    using OnReceivedScratchCallbackDelegate = engine::Delegate<void(ScratchReceivePtr)>;

    // ---- fields ----
    std::weak_ptr<IScratchProgramView> scratchProgramView;
    bool isSavingCurrentProject = false;
    std::weak_ptr<engine::Object> openProjectView;

    engine::CallbackList<void(const std::string&)> onOpenProjectDelegate;
    engine::CallbackList<void()> onProjectListChangedDelegate;
    engine::CallbackList<void(ScratchReceivePtr)> onReceivedScratchCallbackDelegate;

    // ---- flags ----
    bool isDownloadingProject() const { return _isDownloadingProject; }
    void SetIsDownloadingProject(bool v) { _isDownloadingProject = v; }
    bool IsLocked() const { return _isLocked; }
    void SetIsLocked(bool v) { _isLocked = v; }
    bool IsRunning() const { return _isRunning; }
    void SetIsRunning(bool v) { _isRunning = v; }
    bool CanExecute() const { return !IsLocked() && IsRunning(); }

    // Removes what saves cut short in an earlier run left in the project directories (the
    // temporary files of the safe replace, once stale).
    void Awake() override;
    static int RemoveStaleSaveFiles();

    // ---- replies ----
    // Passes one reply (may be none) to every subscribed instruction.
    void OnReceivedScratchCallback(ScratchReceivePtr scratchReceive);

    // ---- projects (the store needs no instance) ----
    // "<persistent data>/projects/" and the directories of the current robot type (shell::Adapter
    // currentRobotIndex), ending with "/": "projects/Vesper<N>/" and "projects/default/Vesper<N>/".
    static std::string GetProjectsRootPath();
    static std::string GetCurrentRobotTypeProjectSavePath();
    static std::string GetCurrentRobotTypeDefaultProjectSavePath();

    // Project names, newest first (file creation time); empty when the directory is missing.
    static std::vector<std::string> GetProjectNameList();
    static bool IsProjectNameExist(const std::string& projectName);
    // The project directory followed by the name ("" for a refused name).
    static std::string GetProjectFileFullPath(const std::string& projectName);
    // The file's text; "" when it is missing or unreadable, or the name is refused.
    static std::string GetProjectJsonString(const std::string& projectName);
    // The parsed project; none for a missing file, empty text or text that is no project.
    static std::shared_ptr<SerializableInstructionItemList> GetSerializableInstructionItemList(const std::string& projectName);
    static std::string GetDefaultProjectFileFullPath();
    static std::string GetDefaultProjectJsonString();
    static std::shared_ptr<SerializableInstructionItemList> GetDefaultProjectSerializableInstructionItemList();

    void OnOpenProject(const std::string& projectName);
    void OnProjectListChanged();

    // ---- last names ("Program" when empty or absent) ----
    static std::string LastSavedFileName();
    static std::string LastDownloadFileName();
    static void SetLastDownloadFileName(const std::string& name);

    static constexpr const char* DEFAULT_PROJECT_FILE_NAME = "DEFAULT_PROJECT";

    // True when `instruction` is none or not complete, or it and every successor are complete.
    static bool IsInstructionChainExecuteComplete(const Instruction* instruction);

private:
    friend class ScratchProgrammingController;
    static void SetLastSavedFileName(const std::string& name);

    bool _isDownloadingProject = false;
    bool _isLocked = false;
    bool _isRunning = false;
};

}  // namespace program
