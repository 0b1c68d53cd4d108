#pragma once
// IProjectDialogHost: what the project dialogs need of the block workspace. The workspace
// registers itself with SetCurrent when it is created; the dialogs hold it weakly, so a closed
// workspace reads as none (the dialogs then fall back to the project store alone).
#include <memory>
#include <string>

#include "program/Instruction.h"

namespace editor::dialogs {

class IProjectDialogHost {
public:
    virtual ~IProjectDialogHost() = default;

    // The whole workspace as project JSON text (what the save dialog writes).
    virtual std::string GetCurrentProjectJsonString() = 0;
    // True when nothing but the head block is on the workspace (opening then needs no question).
    virtual bool isMainPanelEmpty() = 0;
    // Replaces every block with those of the project text. False, with the workspace unchanged,
    // when the text is no project.
    virtual bool OpenProjectJsonString(const std::string& projectName, const std::string& projectJsonString) = 0;
    // The instruction tree assembled from the head block, as for a download; none without one.
    virtual program::InstructionPtr AssembleMainProgramInstruction() = 0;

    static void SetCurrent(std::weak_ptr<IProjectDialogHost> host) { _current = std::move(host); }
    static std::shared_ptr<IProjectDialogHost> Current() { return _current.lock(); }

private:
    static inline std::weak_ptr<IProjectDialogHost> _current;
};

}  // namespace editor::dialogs
