#pragma once
// Where the app keeps its data.
//   Persistent data: $BOTBLOCKS_DATA_DIR, else $XDG_DATA_HOME/botblocks, else ~/.local/share/botblocks.
//   Packaged data:   $BOTBLOCKS_RESOURCES, else the resources/ folder beside the executable
//                    (or the source tree's resources/ during development).
// Both are returned without a trailing slash and read from the environment at each call.
#include <string>

namespace engine {

class Paths {
public:
    static std::string PersistentDataPath();
    static std::string PackagedDataPath();
    // Directory of the running executable.
    static std::string ExecutableDir();
};

}  // namespace engine
