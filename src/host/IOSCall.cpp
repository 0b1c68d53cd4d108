/*
 * Holds one weakly referenced instance whose calls only write a log line.
 */
#include "host/IOSCall.h"

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/WeakRef.h"
#include "shell/DebugUtil.h"

namespace host {

IOSCall* IOSCall::IOSCallIns() {
    // The weak reference does not keep the component alive: once get() yields null, the next call
    // creates a new scene object and component and remembers that one.
    static engine::WeakRef<IOSCall> ins;
    if (IOSCall* c = ins.get()) return c;
    auto* go = engine::GameObject::Create("IOSCallInstance");
    IOSCall* c = go->AddComponent<IOSCall>();
    ins = engine::WeakRef<IOSCall>(c);
    return c;
}

void IOSCall::SetRobotType(int robotType) { shell::DebugUtil::MyLog("robot type:{0}", robotType); }
void IOSCall::PauseSendFileToRobot() { shell::DebugUtil::MyLog("IOSCall pause send file to robot"); }
void IOSCall::SendFileToRobot(const std::string& filePath, int, int) { shell::DebugUtil::MyLog("ioscall:{0}", filePath); }

}  // namespace host
