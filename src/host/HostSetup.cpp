#include "host/HostSetup.h"

#include "platform/host/HostLog.h"
#include "resources/ResUtil.h"
#include "shell/DebugUtil.h"

namespace host {

std::shared_ptr<hostactivity::DesktopHostActivity> HostSetup::InstallDesktopHost() {
    return InstallDesktopHost(hostactivity::HostSettings::Load());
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
