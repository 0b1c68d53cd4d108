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
    // Resource platform name used in data and server paths: $BOTBLOCKS_PLATFORM, else "android"
    // (the desktop build serves and stores resources the way the Android build does).
    static std::string PlatformName();
    // Directory of the running executable.
    static std::string ExecutableDir();
};

}  // namespace engine
