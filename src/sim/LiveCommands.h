#pragma once
// LiveCommands: what the virtual robot does with a live command request (the command messages of
// the four model families, whose pairs come from the pairs file). It acts on the robot's live
// SimRobot and answers the value a ScratchReceive carries back: the reading for a sensor request,
// 0 for an action. Unknown classes answer 0 and do nothing.
#include <memory>
#include <string>

#include "protocol/CommandRequest.h"
#include "sim/SimRobot.h"
#include "sim/SimWorld.h"

namespace sim {

struct LiveContext {
    SimRobot& robot;
    const SimWorld& world;
    double time;  // seconds since the robot started
};

// Applies the decoded request `m` of class `className`; returns the reply value.
int ApplyLiveCommand(const std::string& className, protocol::CommandRequest& m, LiveContext ctx);

}  // namespace sim
