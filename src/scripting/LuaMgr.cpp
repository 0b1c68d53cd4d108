/*
 * Runs the script engine for the application: it creates the Lua state, finds modules, calls the
 * scripts' frame functions and tears it all down. Awake must come first, because it builds the
 * state, the bindings and the module loader; Start then runs the main module and caches the
 * functions that the frame methods call. A require reaches CustomLoader, which turns the name into
 * a path and asks the current resource loader for the bytes. Exceptions from the frame functions
 * are caught, so one failing script call does not end the frame loop.
 */
#include "scripting/LuaMgr.h"

#include <mutex>
#include <stdexcept>

#include "platform/engine/core/Paths.h"
#include "platform/engine/time/Clock.h"
#include "platform/script/LuaState.h"
#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "scripting/ScriptBindings.h"
#include "scripting/ScriptHooks.h"
#include "shell/ApplicationConfig.h"
#include "shell/ByteUtil.h"
#include "shell/DebugUtil.h"

namespace scripting {

using shell::DebugUtil;

namespace {
std::mutex g_loaderMutex;
LuaMgr::ResourceLoader g_loader;

// The loader set for tests, else the resource manager, else the files themselves.
LuaMgr::ResourceLoader CurrentLoader() {
    {
        std::lock_guard lock(g_loaderMutex);
        // Hands out a copy, so the load itself runs without the lock.
        if (g_loader) return g_loader;
    }
    if (resources::ResMgr::instance())
        return [](const std::string& path) -> std::optional<Bytes> {
            // Looked up again on each load, since the manager may be gone by the time the loader
            // runs.
            auto* mgr = resources::ResMgr::instance();
            return mgr ? mgr->LoadBytes(path) : std::nullopt;
        };
    return &LuaMgr::DefaultResourceLoader;
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

LuaMgr::LuaMgr() = default;

LuaMgr::~LuaMgr() { Shutdown(); }

void LuaMgr::SetResourceLoader(ResourceLoader loader) {
    std::lock_guard lock(g_loaderMutex);
    g_loader = std::move(loader);
}

// Tries the sandbox copy, then the packaged one. The second is reached only when the sandbox has
// no such file or its content cannot be deciphered; an unreadable or empty sandbox file ends the
// search with no result.
std::optional<Bytes> LuaMgr::DefaultResourceLoader(const std::string& path) {
    if (!resources::ResUtil::IsSafeSubPath(path)) return std::nullopt;
    Bytes bytes;
    std::string full;
    if (resources::ResUtil::ExistsInSandBox(path, full)) {
        if (!resources::FileUtil::ReadBytes(full, bytes)) return std::nullopt;
        const auto& prefix = shell::ApplicationConfig::prefixBytes;
        bool usable = true;
        if (bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin())) {
            Bytes cipher(bytes.begin() + static_cast<std::ptrdiff_t>(prefix.size()), bytes.end());
            auto plain = resources::EncryptUtil::AESDecrypt(shell::ApplicationConfig::key(), cipher);
            if (plain) {
                bytes = std::move(*plain);
            } else {
                // A damaged hot-update script must not hide the packaged one.
                DebugUtil::MyLogError("cannot decipher {0}: {1}; using the packaged copy", full,
                                      resources::EncryptUtil::DecipherFailureReason(cipher));
                usable = false;
            }
        }
        if (usable) {
            if (bytes.empty()) return std::nullopt;
            return bytes;
        }
        bytes.clear();
    }
    std::string packaged = engine::Paths::PackagedDataPath() + "/" + path;
    if (!resources::FileUtil::ExistFile(packaged) || !resources::FileUtil::ReadBytes(packaged, bytes) || bytes.empty())
        return std::nullopt;
    return bytes;
}

void LuaMgr::Awake() {
    luaEnv = std::make_unique<script::LuaState>();
    // A script callback that fails when the app calls it is logged and that call abandoned.
    luaEnv->SetErrorReporter([](const std::string& message) { LogScriptError("callback", script::LuaError(message)); });
    BindAll(*luaEnv);
    if (extraBindings) extraBindings(*luaEnv);
    // Modules come from the resources and `dirs` only: a module none of them holds is not
    // found, rather than looked for in the working directory or as native code.
    luaEnv->UseOnlyLoaders();
    // The loader captures this, so the state must be destroyed while LuaMgr still exists, as
    // Shutdown does. CustomLoader rewrites path to the place where it found the script, and the
    // module carries that path.
    luaEnv->AddLoader([this](const std::string& name) -> std::optional<script::LuaState::Module> {
        std::string path = name;
        std::optional<Bytes> bytes = CustomLoader(path);
        if (!bytes) return std::nullopt;
        std::string text(bytes->begin(), bytes->end());
        // Lua's parser does not accept a UTF-8 byte order mark in a chunk loaded from memory.
        if (text.size() > 2 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
        return script::LuaState::Module{std::move(text), path};
    });
    scriptEnv = luaEnv->NewEnvironment();
    scriptEnv.Push(luaEnv->L());
    // Pushed above the environment, which puts the environment at index -2 for the next call; the
    // final Pop then takes the environment off the stack.
    script::PushWatched(luaEnv->L(), this);
    script::api::RawSetField(luaEnv->L(), -2, "self");
    script::api::Pop(luaEnv->L(), 1);
    ScriptHooks::Install(*this);
}

void LuaMgr::Start() {
    // Runs first so that functions set up by main can be found below. Only real functions are
    // wrapped; a missing one leaves its slot empty, and the frame method skips it.
    DoFile("main");
    auto wrapUpdate = [](const script::LuaRef& fn) -> std::function<void(float, float)> {
        if (!fn.IsFunction()) return {};
        return [fn](float dt, float udt) { fn.Call(dt, udt); };
    };
    auto update = scriptEnv.Path("Update");
    auto late = scriptEnv.Path("LateUpdate");
    auto fixed = scriptEnv.Path("FixedUpdate");
    luaUpdate = wrapUpdate(update);
    if (late.IsFunction()) luaLateUpdate = [late]() { late.Call(); };
    if (fixed.IsFunction()) luaFixedUpdate = [fixed](float t) { fixed.Call(t); };
    _mainRan = true;
}

void LuaMgr::Update() {
    if (!luaEnv) return;
    luaEnv->Tick();
    const double now = engine::Time::unscaledTime();
    // All three trackers advance here, before the early return, so they keep time even when the
    // scripts have no Update.
    _updateErrors.Tick(now);
    _lateUpdateErrors.Tick(now);
    _fixedUpdateErrors.Tick(now);
    if (!luaUpdate) return;
    try {
        luaUpdate(static_cast<float>(engine::Time::deltaTime()), static_cast<float>(engine::Time::unscaledDeltaTime()));
    } catch (const std::exception& e) {
        _updateErrors.Failed(e, now);
    }
}

void LuaMgr::LateUpdate() {
    if (!luaLateUpdate) return;
    try {
        luaLateUpdate();
    } catch (const std::exception& e) {
        _lateUpdateErrors.Failed(e, engine::Time::unscaledTime());
    }
}

void LuaMgr::FixedUpdate() {
    if (!luaFixedUpdate) return;
    try {
        luaFixedUpdate(static_cast<float>(engine::Time::fixedTime()));
    } catch (const std::exception& e) {
        _fixedUpdateErrors.Failed(e, engine::Time::unscaledTime());
    }
}

void LuaMgr::OnDestroy() { Shutdown(); }

// Reached from both OnDestroy and the destructor; the null test makes the second call do nothing.
// The cached functions and scriptEnv refer into the state, so they are released before it.
void LuaMgr::Shutdown() {
    if (!luaEnv) return;
    ScriptHooks::Uninstall(*this);
    luaUpdate = nullptr;
    luaLateUpdate = nullptr;
    luaFixedUpdate = nullptr;
    scriptEnv = script::LuaRef();
    luaEnv.reset();
}

void LuaMgr::DoFile(const std::string& filePath) {
    if (!luaEnv) return;
    // require is called with the name as a value: no script text is made from it.
    try {
        // require caches modules by name, so a script that has loaded once does not run again on a
        // second DoFile.
        auto require = luaEnv->Global("require");
        require.Call(filePath);
    } catch (const std::exception& e) {
        LogScriptError("DoFile " + filePath, e);
    }
}

// Paths are searched in the order they were first added; one already listed is skipped and keeps
// its place.
void LuaMgr::AddPaths(const std::vector<std::string>& paths) {
    for (const auto& p : paths) {
        bool present = false;
        for (const auto& d : dirs) present = present || d == p;
        if (!present) dirs.push_back(p);
    }
}

std::optional<Bytes> LuaMgr::RemoveUTF8Bom(const std::optional<Bytes>& bytes) {
    if (bytes && bytes->size() > 2 && (*bytes)[0] == 0xEF && (*bytes)[1] == 0xBB && (*bytes)[2] == 0xBF)
        return Bytes(bytes->begin() + 3, bytes->end());
    return bytes;
}

float LuaMgr::Bytes2Float(const Bytes& bytesTable) {
    if (bytesTable.size() < 4)
        throw std::out_of_range("Bytes2Float needs 4 bytes, got " + std::to_string(bytesTable.size()));
    return shell::ByteUtil::Bytes2Float(std::span<const uint8_t>(bytesTable), 0);
}

// Maps a module name to a file: ui.login and ui.login.lua both become ui/login.lua, tried first as
// it stands and then under each entry of dirs, so mods gives mods/ui/login.lua. The suffix is
// stripped before dots become slashes; otherwise main.lua would end up as main/lua.lua. filepath
// changes only on success.
std::optional<Bytes> LuaMgr::CustomLoader(std::string& filepath) {
    std::string base = filepath;
    if (EndsWith(base, ".lua")) base.resize(base.size() - 4);
    for (char& c : base)
        if (c == '.') c = '/';
    std::string path = base + ".lua";
    auto load = CurrentLoader();
    if (auto bytes = load(path)) {
        filepath = path;
        return bytes;
    }
    for (const auto& dir : dirs) {
        std::string full = dir.empty() || dir.back() == '/' ? dir + path : dir + "/" + path;
        if (auto bytes = load(full)) {
            filepath = full;
            return bytes;
        }
    }
    return std::nullopt;
}

// A value that is missing or not a function comes back as an empty reference, so callers need only
// one test.
script::LuaRef LuaMgr::FindFunction(const std::string& path) const {
    if (!luaEnv) return {};
    auto fn = luaEnv->Global(path);
    return fn.IsFunction() ? fn : script::LuaRef();
}

void LuaMgr::LogScriptError(const std::string& what, const std::exception& e) {
    DebugUtil::MyLogError("LuaException {0}: {1}", what, std::string(e.what()));
}

}  // namespace scripting
