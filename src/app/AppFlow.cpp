/*
 * Carries events between the app and its Lua scripts. Awake subscribes to key and start-up events;
 * a back key goes through OnKeyUp to Back and on to a script function, while Update polls
 * Adapter's scene name and passes on a change. Update also holds the command line script back
 * until start-up is over and the main script has run, then runs it once. The progress of that run
 * sits in static members, so it belongs to the process and not to one component.
 */
#include "app/AppFlow.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/ConnectionStatus.h"
#include "app/HomeView.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/time/Clock.h"
#include "platform/script/LuaState.h"
#include "resources/ResChecker.h"
#include "scripting/LuaMgr.h"
#include "scripting/ScriptFunction.h"
#include "shell/Adapter.h"
#include "shell/DebugUtil.h"

namespace app {

// Clears the static state, which outlives the component; -1 means that no frame has been chosen
// yet for the script file. _scene belongs to the instance and is set in Awake.
void AppFlow::Reset() {
    _startupDone = false;
    _scriptRan = false;
    _scriptDueFrame = -1;
    _projectFile.clear();
    _scriptFile.clear();
}

void AppFlow::Bind(script::LuaState& lua) {
    lua.Class<AppFlow>("AppFlow")
        .Static("StartupDone", &AppFlow::StartupDone)
        .StaticProperty("projectFile", [] { return AppFlow::projectFile(); })
        .Static("Screenshot", &AppFlow::Screenshot)
        .Static("SwitchScene", [](const std::string& name) { shell::Adapter::SwitchScene(name); })
        .Static("BackToLastScene", [] { shell::Adapter::BackToLastScene(); })
        .StaticProperty("currentSceneName", [] { return shell::Adapter::currentSceneName; });

    using CS = ConnectionStatus;
    // The state reaches scripts as a plain number in the order of the enum, so Connected arrives
    // as 2; reordering State changes what scripts see.
    lua.Class<CS>("ConnectionStatus")
        .Service(&CS::instance)
        .Method("Connect", &CS::Connect)
        .Method("Reconnect", &CS::Reconnect)
        .Property("state", [](CS& c) { return static_cast<int>(c.state()); })
        .Property("text", [](CS& c) { return c.Text(); });

    lua.Class<HomeView>("HomeView")
        .Base<ui::BaseView>()
        .Method("ChooseRobot", &HomeView::ChooseRobot)
        .Method("NextLanguage", &HomeView::NextLanguage)
        .Property("chosenRobot", [](HomeView& h) { return h.chosenRobot(); });
}

bool AppFlow::Screenshot(const std::string& path) {
    if (_scriptFile.empty()) {
        shell::DebugUtil::MyLogWarning("Screenshot: only for a --script run");
        return false;
    }
    std::string err;
    if (engine::Screenshot(path, &err)) return true;
    shell::DebugUtil::MyLogWarning("Screenshot {0}: {1}", path, err);
    return false;
}

bool AppFlow::Back() {
    // The static function object outlives any one script host, so it is reset when there is no
    // LuaMgr.
    static scripting::ScriptFunction back(BACK_FUNCTION);
    if (!scripting::LuaMgr::instance()) {
        back.Reset();
        return false;
    }
    return back();
}

void AppFlow::Awake() {
    // Taken first, so that the scene already showing is not reported as a switch.
    _scene = shell::Adapter::currentSceneName;
    engine::Input::onKeyUp().Add(engine::Delegate<void(const std::string&)>::Member(this, &AppFlow::OnKeyUp));
    resources::ResChecker::onCheckFinished.Add(engine::Delegate<void()>::Member(this, &AppFlow::OnCheckFinished));
}

void AppFlow::OnCheckFinished() { _startupDone = true; }

void AppFlow::OnDestroy() {
    // Removal works by building delegates equal to those added in Awake: the same object and the
    // same method.
    engine::Input::onKeyUp().Remove(engine::Delegate<void(const std::string&)>::Member(this, &AppFlow::OnKeyUp));
    resources::ResChecker::onCheckFinished.Remove(engine::Delegate<void()>::Member(this, &AppFlow::OnCheckFinished));
}

void AppFlow::OnKeyUp(const std::string& key) {
    // SDL's names: "Escape" on a keyboard, "AC Back" for the system back key.
    if (key == "Escape" || key == "AC Back") Back();
}

void AppFlow::Update() {
    // Scene switches (the editor's controller button, the controller's way back) go to the scripts.
    if (shell::Adapter::currentSceneName != _scene) {
        // Stored before the call, so a scene switch made by the script itself is noticed at the
        // next update.
        _scene = shell::Adapter::currentSceneName;
        static scripting::ScriptFunction onScene(SCENE_FUNCTION);
        if (!scripting::LuaMgr::instance()) onScene.Reset();
        else onScene(_scene);
    }
    // Cheap way out for the usual run without a script file, and for every frame after the script
    // has run.
    if (_scriptFile.empty() || _scriptRan || !_startupDone) return;
    auto* host = scripting::LuaMgr::instance();
    if (!host || !host->luaEnv || !host->mainRan()) return;
    // One frame later, so the scripts' own frame has shown the first screen.
    if (_scriptDueFrame < 0) {
        // If the conditions are first met in frame 120, the due frame is 121 and the script runs
        // in that update.
        _scriptDueFrame = engine::Time::frameCount() + 1;
        return;
    }
    if (engine::Time::frameCount() < _scriptDueFrame) return;
    // Set before the run, so a script that fails is not started again in each later frame.
    _scriptRan = true;
    RunScriptFile();
}

bool AppFlow::RunScriptFile() {
    std::ifstream in(_scriptFile, std::ios::binary);
    if (!in) {
        shell::DebugUtil::MyLogError("--script: cannot read {0}", _scriptFile);
        std::fprintf(stderr, "botblocks: --script: cannot read %s\n", _scriptFile.c_str());
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    auto* host = scripting::LuaMgr::instance();
    try {
        // The "@" prefix is Lua's mark for a chunk name that is a file name, so error messages
        // give the file and line. Update has already checked that the host and its luaEnv exist.
        host->luaEnv->DoString(ss.str(), "@" + _scriptFile, host->scriptEnv);
        return true;
    } catch (const std::exception& e) {
        scripting::LuaMgr::LogScriptError(_scriptFile, e);
        std::fprintf(stderr, "botblocks: --script %s: %s\n", _scriptFile.c_str(), e.what());
        return false;
    }
}

}  // namespace app
