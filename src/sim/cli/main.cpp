// botblocks-robot: the virtual robot as a program.
//   botblocks-robot run FILE [--world FILE] [--reading CODE=VALUE]... [--trace] [--fast]
//   botblocks-robot serve [--kind cerebo|cerida] ... (see --help)
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "sim/RobotCli.h"

int main(int argc, char** argv) { return sim::RobotCliMain(argc, argv); }
