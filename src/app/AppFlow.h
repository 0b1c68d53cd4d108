#pragma once
// AppFlow: what the scripts' screen flow needs from the app itself, offered to them as "AppFlow":
// whether the start-up check is over (the update view is done, the home screen may come), the
// project file named on the command line (handed to the editor), and the back key. Escape and
// the system back key call the script function "ScreenFlow.Back" (it closes the top dialog
// first); a scene switch of Adapter calls "ScreenFlow.OnScene" (the controller scene "cerida").
// Also runs the --script file once start-up is done.
#include <cstdint>
#include <string>

#include "platform/engine/scene/Component.h"

namespace script {
class LuaState;
}

namespace app {

class AppFlow : public engine::Component {
public:
    static constexpr const char* BACK_FUNCTION = "ScreenFlow.Back";
    // Called with the new scene's name whenever Adapter switches scenes.
    static constexpr const char* SCENE_FUNCTION = "ScreenFlow.OnScene";

    // The start-up resource check has finished.
    static bool StartupDone() { return _startupDone; }
    static void SetStartupDone(bool done) { _startupDone = done; }
    // The project file of the command line when it exists, else empty.
    static const std::string& projectFile() { return _projectFile; }
    static void SetProjectFile(const std::string& path) { _projectFile = path; }
    // A Lua file to run in the script host once start-up is done and the main script has run.
    static void SetScriptFile(const std::string& path) { _scriptFile = path; }
    static bool scriptRan() { return _scriptRan; }
    static void Reset();

    // The bindings of the app's own classes (installed into every new script host).
    static void Bind(script::LuaState& lua);
    // A PNG of the last frame drawn, for automation: only in a run with a --script file (a script
    // from the resources cannot write files this way).
    static bool Screenshot(const std::string& path);
    // Asks the scripts to go back (the back key); false when nothing answered.
    static bool Back();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;
    unsigned UpdateMask() const override { return kUpdate; }

private:
    void OnKeyUp(const std::string& key);
    void OnCheckFinished();
    bool RunScriptFile();
    std::string _scene;
    static inline bool _startupDone = false;
    static inline bool _scriptRan = false;
    static inline int64_t _scriptDueFrame = -1;
    static inline std::string _projectFile;
    static inline std::string _scriptFile;
};

}  // namespace app
