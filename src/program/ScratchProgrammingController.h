#pragma once
// ScratchProgrammingController: run control of the block-programming screen and the project
// save and delete commands. It holds no data of its own.
//
//   Execute / StopExecute        start a live run at an instruction / stop everything below it;
//   TellRobotStopExecution       sends the stop message (StopExecution with a fresh message id)
//                                three times through the message controller;
//   ReceiveScratchCallback       a notification observer: hands a received ScratchReceive to
//                                the proxy's reply list (the scripts register it);
//   LuaBackFromScratch           the scripts leave the screen: stop every block, stop the robot;
//   SaveProject / SaveProjectAsDefault / DeleteProject  the project store (names are checked).
// One instance (a scene service); frame-loop thread.
#include <string>

#include "program/Instruction.h"
#include "resources/FileUtil.h"
#include "shell/INotification.h"
#include "shell/SingletonMono.h"

namespace program {

class ScratchProgrammingController : public shell::SingletonMono<ScratchProgrammingController> {
public:
    void Execute(const InstructionPtr& rootInstruction);
    void StopExecute(const InstructionPtr& rootInstruction);
    // Answers the message id the stop message carries (-1 when no message controller exists).
    int TellRobotStopExecution();
    bool ReceiveScratchCallback(const shell::INotificationPtr& note);
    void LuaBackFromScratch();

    // Refused names (see ScratchProgrammingProxy) write nothing and answer the error.
    resources::FileResult SaveProject(const std::string& projectName, const std::string& projectJsonString);
    resources::FileResult SaveProjectAsDefault(const std::string& projectJsonString);
    resources::FileResult DeleteProject(const std::string& projectName);
};

}  // namespace program
