#pragma once
// The command line of botblocks-robot, callable in-process (tests pass their own streams).
#include <iosfwd>

namespace sim {

// Exit codes: 0 done; 1 a bad download or world file, or a run that ended in an error;
// 2 bad usage; 3 the robot could not start (ports in use, state directory unusable).
int RobotCliMain(int argc, char** argv, std::ostream& out, std::ostream& err);
int RobotCliMain(int argc, char** argv);

}  // namespace sim
