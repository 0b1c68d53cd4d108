#pragma once
// LuaMgr: the script host, a single-instance service created last at start-up.
//
// Awake: creates the Lua engine, binds the classes offered to the scripts (ScriptBindings),
// registers the module loader and makes `scriptEnv` (missing keys fall back to the global table;
// its "self" is this host). Start: DoFile("main"), then looks up "Update", "LateUpdate" and
// "FixedUpdate" once. Each frame: a collection step, then luaUpdate(deltaTime, unscaledDeltaTime);
// after all updates luaLateUpdate(); each fixed step luaFixedUpdate(fixedTime).
//
// Loader (for every `require` the engine does not resolve itself): dots become "/", ".lua" is
// appended once; the resource loader (the resource manager: hot-update directory first,
// deciphered when it starts with "lly", then the packaged resources) is asked for the path, then
// for each of `dirs` joined with it. The first bytes found are the module (a UTF-8 byte-order
// mark is dropped); none makes `require` fail in the script.
//
// A script error in "main", a per-frame function or a script callback the app calls (a Lua
// function joined to a callback list, the bus, a timer) is logged with its Lua traceback and that
// call is abandoned; the frame goes on. A per-frame function that keeps failing is logged once,
// then with a count of its repeats once a second (ScriptErrorLog).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/script/LuaRef.h"
#include "scripting/ScriptErrorLog.h"
#include "shell/SingletonMono.h"

namespace script {
class LuaState;
}

namespace scripting {

using Bytes = std::vector<uint8_t>;

class LuaMgr : public shell::SingletonMono<LuaMgr> {
public:
    // Reads a resource's bytes by its slash-separated path; none when it is missing.
    using ResourceLoader = std::function<std::optional<Bytes>(const std::string& path)>;

    LuaMgr();
    ~LuaMgr() override;

    std::unique_ptr<script::LuaState> luaEnv;
    script::LuaRef scriptEnv;
    std::function<void(float, float)> luaUpdate;  // (delta time, unscaled delta time), seconds
    std::function<void()> luaLateUpdate;
    std::function<void(float)> luaFixedUpdate;    // the fixed-step clock, seconds
    std::vector<std::string> dirs{"velna/", "velna/ui/", "velna/message/"};

    // Runs require(filePath) in scriptEnv. Errors are logged with their traceback.
    void DoFile(const std::string& filePath);
    // Appends each directory not yet in dirs.
    void AddPaths(const std::vector<std::string>& paths);
    // The bytes without a leading EF BB BF when there are more than two of them.
    static std::optional<Bytes> RemoveUTF8Bom(const std::optional<Bytes>& bytes);
    // A 32-bit little-endian float from the first four bytes of a byte table.
    static float Bytes2Float(const Bytes& bytesTable);

    // The module loader: the bytes of module `filepath` ("ui.login"), or none. Sets filepath to
    // the path it was found under.
    std::optional<Bytes> CustomLoader(std::string& filepath);

    // Where the loader reads resources: the loader set here (tests), else ResMgr.LoadBytes
    // while the resource manager exists, else DefaultResourceLoader (the hot-update directory,
    // deciphering "lly" files, then the packaged data directory).
    static void SetResourceLoader(ResourceLoader loader);
    // Classes of the layers above this one (the app's screens), bound after BindAll in Awake.
    static inline std::function<void(script::LuaState&)> extraBindings;
    static std::optional<Bytes> DefaultResourceLoader(const std::string& path);

    // A script function by global path ("CSharpManager.OpenPopupView"); nil when absent.
    script::LuaRef FindFunction(const std::string& path) const;
    // Logs a failed script call with its traceback.
    static void LogScriptError(const std::string& what, const std::exception& e);

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void FixedUpdate() override;
    void OnDestroy() override;

    // Whether Start has run "main".
    bool mainRan() const { return _mainRan; }

private:
    void Shutdown();

    ScriptErrorLog _updateErrors{"Update"};
    ScriptErrorLog _lateUpdateErrors{"LateUpdate"};
    ScriptErrorLog _fixedUpdateErrors{"FixedUpdate"};
    bool _mainRan = false;
};

}  // namespace scripting
