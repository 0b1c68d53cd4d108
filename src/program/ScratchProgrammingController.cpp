/*
 * Carries out the commands of the block-programming screen by passing them on to the instruction
 * tree, the message controller, the proxy and the file store. Project commands take their
 * directory from the static path functions of the proxy, check a name given by the user before
 * touching a file, and then tell the proxy that the list changed. The proxy instance and its view
 * are looked up at each use and may be absent, in which case only the step that needs them is left
 * out.
 */
#include "program/ScratchProgrammingController.h"

#include "program/MessageIDUtil.h"
#include "program/SafeFileName.h"
#include "program/ScratchProgrammingProxy.h"
#include "protocol/MessageController.h"
#include "protocol/RunControlMessages.h"
#include "shell/DebugUtil.h"

namespace program {

using shell::DebugUtil;

void ScratchProgrammingController::Execute(const InstructionPtr& rootInstruction) {
    if (rootInstruction) rootInstruction->Execute({});
}

void ScratchProgrammingController::StopExecute(const InstructionPtr& rootInstruction) {
    if (rootInstruction) rootInstruction->StopRecursively();
}

int ScratchProgrammingController::TellRobotStopExecution() {
    auto message = std::make_shared<protocol::StopExecution>();
    const int id = MessageIDUtil::GetNewID();
    // The id is set once on the single message object, before sending, so the repeats share it and
    // the caller can match it against the returned value.
    message->setMessID(id);
    auto* mc = protocol::MessageController::instance();
    if (!mc) {
        DebugUtil::MyLogWarning("[TellRobotStopExecution] no message controller: the stop message {0} is not sent", id);
        return -1;
    }
    mc->Send3Times(message);
    return id;
}

bool ScratchProgrammingController::ReceiveScratchCallback(const shell::INotificationPtr& note) {
    auto* proxy = ScratchProgrammingProxy::instance();
    std::shared_ptr<protocol::ScratchReceive> reply;
    // A missing note and a body of another type both end as a null reply, which the proxy logs and
    // drops.
    if (note) reply = std::dynamic_pointer_cast<protocol::ScratchReceive>(note->Body());
    if (!reply) DebugUtil::MyLog("controller中scratchReceive为空");
    if (proxy) proxy->OnReceivedScratchCallback(reply);
    return true;
}

void ScratchProgrammingController::LuaBackFromScratch() {
    // The view is held weakly, so lock() answers null once the editor is gone. The stop message
    // below stands outside both conditions and is sent even then.
    if (auto* proxy = ScratchProgrammingProxy::instance())
        if (auto view = proxy->scratchProgramView.lock()) view->StopAllInstructions();
    TellRobotStopExecution();
}

resources::FileResult ScratchProgrammingController::SaveProject(const std::string& projectName, const std::string& projectJsonString) {
    const std::string dir = ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath();
    DebugUtil::MyLog("[SAVE PROJECT][Path = {0}]", dir);
    // The check comes before the write because the name is joined to the directory. A refusal
    // returns here, leaving the last saved name and the list observers untouched.
    if (std::string why = SafeFileName::Check(projectName); !why.empty()) {
        DebugUtil::MyLogError("[SAVE PROJECT] refused: {0}", why);
        return resources::FileResult::Fail("cannot save the project: " + why);
    }
    // A crash or a full disk during the write leaves the previous file, never a part of the new.
    resources::FileResult r = resources::FileUtil::WriteFile(dir, projectName, projectJsonString);
    ScratchProgrammingProxy::SetLastSavedFileName(projectName);
    if (auto* proxy = ScratchProgrammingProxy::instance()) proxy->OnProjectListChanged();
    return r;
}

resources::FileResult ScratchProgrammingController::SaveProjectAsDefault(const std::string& projectJsonString) {
    const std::string dir = ScratchProgrammingProxy::GetCurrentRobotTypeDefaultProjectSavePath();
    DebugUtil::MyLog("[SAVE DEFAULT PROJECT][Path = {0}]", dir);
    // The file name is a constant, so it needs no check; the last saved name and the project list
    // are not affected either.
    return resources::FileUtil::WriteFile(dir, ScratchProgrammingProxy::DEFAULT_PROJECT_FILE_NAME, projectJsonString);
}

resources::FileResult ScratchProgrammingController::DeleteProject(const std::string& projectName) {
    // Put together this early only for the log line; the path reaches DeleteFile after the name
    // has passed the check.
    const std::string path = ScratchProgrammingProxy::GetCurrentRobotTypeProjectSavePath() + projectName;
    DebugUtil::MyLog("[DELETE PROJECT][Path = {0}]", path);
    if (std::string why = SafeFileName::Check(projectName); !why.empty()) {
        DebugUtil::MyLogError("[DELETE PROJECT] refused: {0}", why);
        return resources::FileResult::Fail("cannot delete the project: " + why);
    }
    resources::FileUtil::DeleteFile(path);
    if (auto* proxy = ScratchProgrammingProxy::instance()) proxy->OnProjectListChanged();
    return {};
}

}  // namespace program
