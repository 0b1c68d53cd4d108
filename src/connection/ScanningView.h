#pragma once
// ScanningView: the connection dialog ("ui/scanning/scanning_view"). It offers the Wi-Fi name
// (with the names used before in a list), its password, the controller kind (Cerebo or Cerida)
// and the buttons hotspot, Wi-Fi and cancel, and starts an attempt of the ScanningController.
//
// Start fills the list (inactive, so it cannot be opened, when no name was saved), sets the kind
// toggles and groups from the controller's brainType and the fields from the saved name and its
// password. Hotspot and Wi-Fi (Cerebo) save the name and password with surrounding white space
// removed before the attempt; Wi-Fi with Cerida saves neither. Every button closes the view.
#include <string>

#include "ui/BaseView.h"

namespace engine {
class Button;
class Dropdown;
class GameObject;
class InputField;
class Toggle;
}  // namespace engine

namespace connection {

enum class BrainType : int;

class ScanningView : public ui::BaseView {
public:
    static constexpr const char* PATH = "ui/scanning/scanning_view";

    engine::InputField* ssidInputField = nullptr;
    engine::InputField* passwordField = nullptr;
    engine::Dropdown* dropdown = nullptr;
    engine::Toggle* cereboToggle = nullptr;
    engine::Toggle* ceridaToggle = nullptr;
    engine::GameObject* rootCereboGO = nullptr;
    engine::GameObject* rootCeridaGO = nullptr;
    engine::Button* hotspotBtn = nullptr;
    engine::Button* wifiBtn = nullptr;
    engine::Button* cancelBtn = nullptr;
    // "Play without a robot": raises onVirtualChosen (the app starts its virtual robot) and closes.
    engine::Button* virtualBtn = nullptr;

    // Opens the dialog through the view manager; none without one or without the layout.
    static ScanningView* OpenView();

    // What the buttons start; onAttemptStarted is raised right after the controller's call, so
    // the screens can show "connecting" in the same frame.
    enum class Attempt : int { Hotspot = 0, CereboWifi = 1, CeridaWifi = 2 };
    static engine::CallbackList<void(int attempt)>& onAttemptStarted();
    // Raised just before the controller's call: whatever must give way to a real robot (the
    // virtual one and the settings it layers over the store) goes before the attempt reads them.
    static engine::CallbackList<void(int attempt)>& onAttemptStarting();
    static engine::CallbackList<void()>& onVirtualChosen();

    void OnHotsoptBtnClickHandler();
    void OnWIFIBtnClickHandler();
    void OnCancelBtnClickHandler();
    void OnVirtualBtnClickHandler();
    void OnCereboToggleClickHandler(engine::Toggle* toggle);
    void OnCeridaToggleClickHandler(engine::Toggle* toggle);

    void Awake() override;
    void Start() override;
    void Transfer(engine::PrefabArchive& a);

    // White space (spaces, tabs, line breaks) removed from both ends.
    static std::string Trim(const std::string& s);

private:
    void FillList();
    void ShowKind(BrainType kind);
    void OnSsidEndEdit(const std::string& text);
    void OnDropdownValueChanged(int index);
    void SaveNameAndPassword();
    void Close();
};

BB_REGISTER_COMPONENT(ScanningView);

}  // namespace connection
