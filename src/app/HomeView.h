#pragma once
// HomeView: the home screen ("ui/home/home_view"), opened by the scripts. The layout holds the
// robot models (one toggle per model, `machineTypes` giving each one's MachineType), the robot's
// status line with its scanning line and the reconnect button, the language button, and the
// buttons the scripts answer (connect, new project, open project).
//
// Choosing a robot sets the machine type every frame carries ("selectMachineType"), the
// connection controller's machine type for its next attempt, and "lastMachineIndex". On start
// the choice is the model of the stored machine type, else the model at "lastMachineIndex".
// The status line follows ConnectionStatus in the frame of each change.
#include <string>
#include <vector>

#include "app/ConnectionStatus.h"
#include "ui/BaseView.h"

namespace engine {
class Button;
class Text;
class Toggle;
}  // namespace engine

namespace connection {
class ScanningComponent;
}

namespace app {

class HomeView : public ui::BaseView {
public:
    static constexpr const char* PATH = "ui/home/home_view";
    static constexpr const char* SELECT_MACHINE_TYPE_KEY = "selectMachineType";
    // The language the language button chose last ("" when never chosen or no longer offered).
    static constexpr const char* LANGUAGE_KEY = "app_language";
    static std::string StoredLanguage();
    // Languages the language button goes through, in order.
    static const std::vector<std::string>& Languages();

    std::vector<engine::Toggle*> robotToggles;
    std::vector<int> machineTypes;
    engine::Text* statusText = nullptr;
    connection::ScanningComponent* scanning = nullptr;
    engine::Button* reconnectBtn = nullptr;
    engine::Button* languageBtn = nullptr;

    // Chooses the model at `index` (ignored when out of range).
    void ChooseRobot(int index);
    int chosenRobot() const { return _chosen; }
    // The next language of Languages(); every localised text on screen follows.
    void NextLanguage();
    static void RefreshTexts();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void OnStatus(ConnectionStatus::State s);
    void OnReconnect();
    int _chosen = -1;
};

BB_REGISTER_COMPONENT(HomeView);

}  // namespace app
