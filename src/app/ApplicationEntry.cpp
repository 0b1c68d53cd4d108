/*
 * Carries out the one-time start-up sequence, settling the logging switch first so that the
 * messages of the later steps already follow it.
 */
#include "app/ApplicationEntry.h"

#include "app/Music.h"
#include "app/Tools.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "resources/DownloadViewController.h"
#include "scripting/LuaMgr.h"
#include "shell/DebugUtil.h"
#include "ui/UIManager.h"

namespace app {

void ApplicationEntry::Start() {
    shell::DebugUtil::SetEnabled(!engine::PlayerPrefs::GetString(PASSWORD_KEY).empty());

    // A missing controller, like a missing view manager below, is only logged: start-up goes on
    // and the script host is still added.
    if (auto* dvc = resources::DownloadViewController::instance()) dvc->GetDownloadView();
    else shell::DebugUtil::MyLogError("ApplicationEntry: no DownloadViewController in the entry scene");

    engine::Screen::targetFrameRate = TARGET_FRAME_RATE;
    engine::Screen::sleepTimeout = -1;  // never sleep

    if (auto* ui = ui::UIManager::instance()) ui->CloseView(DOWNLOAD_VIEW_PATH);
    else shell::DebugUtil::MyLogError("ApplicationEntry: no UIManager in the entry scene");
    gameObject()->AddComponent<scripting::LuaMgr>();
    gameObject()->AddComponent<Tools>();
    gameObject()->AddComponent<Music>();
}

}  // namespace app
