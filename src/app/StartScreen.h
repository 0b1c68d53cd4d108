#pragma once
// StartScreen: the screen shown until the scripts open the real views: a title bar, three cards
// (connect, new project, open project; only connect acts), a hint line and a robot status line
// that follows the connection (RecvDataManager's connect callback).
#include <string>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/FrameLoop.h"

namespace engine {
class Camera;
class Text;
}  // namespace engine

namespace app {

class StartScreen : public engine::Component {
public:
    // Builds the screen under a canvas drawn by `camera`.
    static StartScreen* Build(engine::Camera* camera);

    void SetRobotStatus(const std::string& text);
    std::string robotStatus() const;
    // The connect card: a new connection attempt (the one made at start); false without the
    // connection controller.
    bool ConnectRobot();
    static constexpr const char* NO_ROBOT_FOUND = "未找到机器人 No robot found";

    void Start() override;
    void OnDestroy() override;
    unsigned UpdateMask() const override { return 0; }

private:
    engine::WeakRef<engine::Text> _status;
    engine::DelayHandle _noReply;
    void OnConnectResult(bool connected);
};

}  // namespace app
