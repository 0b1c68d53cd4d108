#pragma once
// Adapter: the robot and scene selection shared with the scripts. Frame-loop thread only.
// SwitchScene records the names and stores the "loadscene" setting; it loads nothing.
#include <string>

namespace shell {

class Adapter {
public:
    static inline int currentRobot = 0;
    static inline int currentRobotIndex = 0;  // a RobotType value
    static inline int currentSceneType = 0;
    static inline bool isLoginInit = false;
    static inline int initOpenViewIndex = 0;
    static inline std::string lastSceneName;  // none at start
    static inline std::string currentSceneName = "Entrance";

    static int CurrentRobotIndex() { return currentRobotIndex; }
    static void SwitchScene(const std::string& newSceneName);
    static void BackToLastScene();
    // Back to the start values (tests).
    static void Reset();
};

}  // namespace shell
