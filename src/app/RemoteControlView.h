#pragma once
// RemoteControlView: the remote control of the controller scene "cerida"
// ("ui/controller/controller_view"), opened by the scripts when the scene switches to it. Large
// arrow buttons drive the connected robot with the live move and turn commands while they are
// held (forward/backward at MOVE_SPEED, left/right at TURN_SPEED); letting go, the stop button,
// leaving the screen or losing the robot sends a stop. The eye-lights button changes the eye
// colour each tap, the sound button plays "greeting". The back button goes back to the scene the
// controller came from (Adapter), where the editor opens the default project.
// Commands are of the Q0 family, the one the download compiler uses; without a robot a tap shows
// a tip instead of sending.
#include <string>

#include "app/ConnectionStatus.h"
#include "ui/BaseView.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace app {

class RemoteControlView : public ui::BaseView {
public:
    static constexpr const char* PATH = "ui/controller/controller_view";
    static constexpr const char* SCENE = "cerida";
    static constexpr int MOVE_SPEED = 50;   // the move block's default
    static constexpr int TURN_SPEED = 25;   // the turn block's default
    static constexpr int EYE_COLOURS = 7;   // colour numbers 1..7
    static constexpr const char* SOUND = "greeting";

    engine::Button* forwardBtn = nullptr;
    engine::Button* backwardBtn = nullptr;
    engine::Button* leftBtn = nullptr;
    engine::Button* rightBtn = nullptr;
    engine::Button* stopBtn = nullptr;
    engine::Button* eyesBtn = nullptr;
    engine::Button* soundBtn = nullptr;
    engine::Button* backBtn = nullptr;
    engine::Text* statusText = nullptr;

    enum class Drive { None, Forward, Backward, Left, Right };
    Drive driving() const { return _drive; }
    int eyeColour() const { return _eyeColour; }

    void StartDriving(Drive d);
    void Stop();
    void NextEyeColour();
    void PlaySound();
    void GoBack();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    bool RobotThere();
    void Hold(engine::Button* b, Drive d);
    void OnStatus(ConnectionStatus::State s);
    int NextId() { return ++_messId; }
    Drive _drive = Drive::None;
    int _eyeColour = 0;
    int _messId = 0;
};

BB_REGISTER_COMPONENT(RemoteControlView);

}  // namespace app
