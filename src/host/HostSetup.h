#pragma once
// HostSetup: puts the desktop host activity behind the host bridge (the app calls it once at
// start, before the services; end-to-end tests too): its log lines go to the app's log, files
// under the hot-update directory are named to the robot by their path inside it, and it is
// registered as the host activity class that AndroidCall looks up.
#include <memory>

#include "platform/host/DesktopHostActivity.h"

namespace host {

class HostSetup {
public:
    static std::shared_ptr<hostactivity::DesktopHostActivity> InstallDesktopHost();
    static std::shared_ptr<hostactivity::DesktopHostActivity> InstallDesktopHost(hostactivity::HostSettings settings);
    static void UninstallDesktopHost();
};

}  // namespace host
