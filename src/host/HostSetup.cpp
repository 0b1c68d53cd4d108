#include "host/HostSetup.h"

#include "platform/host/HostLog.h"
#include "resources/ResUtil.h"
#include "shell/DebugUtil.h"

namespace host {

std::shared_ptr<hostactivity::DesktopHostActivity> HostSetup::InstallDesktopHost() {
    // From the store: addresses and ports set later (an in-app virtual robot) are read again
    // when a connection starts.
    auto a = InstallDesktopHost(hostactivity::HostSettings::Load());
    a->FollowSettingsStore(true);
    return a;
}

std::shared_ptr<hostactivity::DesktopHostActivity> HostSetup::InstallDesktopHost(hostactivity::HostSettings settings) {
    hostactivity::HostLog::SetSink([](engine::LogLevel level, const std::string& text) {
        if (shell::DebugUtil::IsEnabled()) shell::DebugUtil::Write(level, "{0}", {shell::FormatArg(text)});
    });
    if (settings.fileNameRoot.empty()) settings.fileNameRoot = resources::ResUtil::GetLocalRootDirectory();
    return hostactivity::DesktopHostActivity::Install(std::move(settings));
}

void HostSetup::UninstallDesktopHost() {
    hostactivity::DesktopHostActivity::Uninstall();
    hostactivity::HostLog::SetSink(nullptr);
}

}  // namespace host
