/*
 * Keeps a one-step scene history in static fields and stores the newest name as a setting.
 */
#include "shell/Adapter.h"

#include "platform/engine/store/PlayerPrefs.h"

namespace shell {

void Adapter::SwitchScene(const std::string& newSceneName) {
    lastSceneName = currentSceneName;
    currentSceneName = newSceneName;
    engine::PlayerPrefs::SetString("loadscene", newSceneName);
}

// Passes a copy, since SwitchScene overwrites lastSceneName before it reads its argument. Calling
// this twice returns to the starting scene.
void Adapter::BackToLastScene() { SwitchScene(std::string(lastSceneName)); }

void Adapter::Reset() {
    currentRobot = 0;
    currentRobotIndex = 0;
    currentSceneType = 0;
    isLoginInit = false;
    initOpenViewIndex = 0;
    lastSceneName.clear();
    currentSceneName = "Entrance";
}

}  // namespace shell
