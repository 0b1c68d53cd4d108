#pragma once
// Where the app keeps its data.
//   Persistent data: $BOTBLOCKS_DATA_DIR, else $XDG_DATA_HOME/botblocks, else ~/.local/share/botblocks.
//   Packaged data:   $BOTBLOCKS_RESOURCES, else <prefix>/share/botblocks for an installed
//                    <prefix>/bin/botblocks, else the resources/ folder beside the executable
//                    (or the source tree's resources/ during development).
//   Settings:        $BOTBLOCKS_DATA_DIR, else $XDG_CONFIG_HOME/botblocks, else ~/.config/botblocks.
//   Cache:           $BOTBLOCKS_DATA_DIR, else $XDG_CACHE_HOME/botblocks, else ~/.cache/botblocks.
//   State:           $BOTBLOCKS_DATA_DIR, else $XDG_STATE_HOME/botblocks, else ~/.local/state/botblocks
//                    (screenshots of headless runs, recovery files).
//   Documents:       $BOTBLOCKS_DATA_DIR, else $XDG_DOCUMENTS_DIR, else ~/Documents when it
//                    exists, else the persistent data path (files a user takes elsewhere).
// An XDG variable that is not an absolute path is ignored, as the base-directory rules say.
// All are returned without a trailing slash and read from the environment at each call.
#include <string>

namespace engine {

class Paths {
public:
    static std::string PersistentDataPath();
    static std::string PackagedDataPath();
    static std::string ConfigPath();
    static std::string CachePath();
    static std::string StatePath();
    static std::string DocumentsPath();
    // Resource platform name used in data and server paths: $BOTBLOCKS_PLATFORM, else "android"
    // (the desktop build serves and stores resources the way the Android build does).
    static std::string PlatformName();
    // Directory of the running executable.
    static std::string ExecutableDir();
};

}  // namespace engine
