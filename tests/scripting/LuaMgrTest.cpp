// The script host: loader search order, ".lua" once, "lly" scripts, per-frame functions, the
// host's own members, script errors, and the bus and message-controller hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "firmware/FirmwareUi.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/script/LuaState.h"
#include "protocol/ConnectionResponses.h"
#include "protocol/MessageController.h"
#include "resources/EncryptUtil.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "scripting/LuaMgr.h"
#include "scripting/ScriptFunction.h"
#include "shell/ApplicationConfig.h"
#include "shell/Facade.h"
#include "shell/TimerManager.h"
#include "support/LogCapture.h"
#include "ui/PopupView.h"
#include "ui/ToastView.h"
#include "ui/UIManager.h"
#include "support/TestEnv.h"

namespace {

using scripting::Bytes;
using scripting::LuaMgr;

// Copies byte for byte, so zero bytes inside a script survive.
Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Runs the host on scripts held in memory: files maps a path to its source, and asked records the
// paths the host tries, in order. Tests fill in velna/main.lua before StartHost, because the first
// frame loads it.
class LuaMgrTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // An empty optional means the path does not exist and the search goes on to the next
        // directory. An entry with an empty string is found and runs as a script that does
        // nothing.
        LuaMgr::SetResourceLoader([this](const std::string& path) -> std::optional<Bytes> {
            asked.push_back(path);
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return ToBytes(it->second);
        });
    }
    void TearDown() override {
        // The host goes first, while the loader it was started with is still in place. The loader
        // captures this fixture, so it must be removed before the fixture dies. A test that
        // destroys the host itself sets go to null to prevent a second destroy here.
        if (go) engine::GameObject::DestroyImmediate(go);
        LuaMgr::SetResourceLoader(nullptr);
        LoopTest::TearDown();
    }

    // Creates the host (Awake) and runs its first frame (Start: "main").
    LuaMgr* StartHost() {
        go = engine::GameObject::Create("LuaMgr");
        host = go->AddComponent<LuaMgr>();
        Frames(1);
        return host;
    }

    // Evaluates one Lua expression in the host's engine and converts the result to T. It goes
    // through the Lua stack: the value is pushed, read at index -1 and popped after it has been
    // converted, so the stack is as deep afterwards as before.
    template <typename T>
    T Eval(const std::string& expr) {
        auto* L = host->luaEnv->L();
        host->luaEnv->DoString("return " + expr).Push(L);
        T v = script::LuaValue<T>::Get(L, -1);
        script::api::Pop(L, 1);
        return v;
    }

    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    engine::GameObject* go = nullptr;
    LuaMgr* host = nullptr;
};

TEST_F(LuaMgrTest, RequireSearchesTheResourcesThenEachDirectoryInOrder) {
    files["velna/main.lua"] = "";
    StartHost();
    // Forgets the paths tried for main, so the list holds this module's search alone.
    asked.clear();
    host->DoFile("ui.login");
    // Dots in the module name become slashes, and the result is tried as it stands and then behind
    // each search directory. The doubled ui in the third path is the directory velna/ui/ followed
    // by ui/login.lua.
    EXPECT_EQ(asked, (std::vector<std::string>{"ui/login.lua", "velna/ui/login.lua", "velna/ui/ui/login.lua",
                                               "velna/message/ui/login.lua"}));

    // Two directories now hold the module, and velna/ui/ wins because it is searched before
    // velna/message/. The failed search above is not remembered, so the same name is looked up
    // afresh.
    files["velna/message/ui/login.lua"] = "login = 'from message'";
    // Lua's require passes a module its name and, as second argument, the loader's extra value,
    // which here is the path where the file was found.
    files["velna/ui/ui/login.lua"] = "login = 'from ui'; origin = select(2, ...)";
    host->DoFile("ui.login");
    EXPECT_EQ(Eval<std::string>("login"), "from ui");
    EXPECT_EQ(Eval<std::string>("origin"), "velna/ui/ui/login.lua") << "the module learns where it was found";
}

TEST_F(LuaMgrTest, ModuleNamesEndingInLuaGetNoSecondSuffix) {
    files["velna/main.lua"] = "";
    StartHost();
    asked.clear();
    host->DoFile("ui.login.lua");
    ASSERT_FALSE(asked.empty());
    // The suffix is recognised before dots turn into slashes; otherwise the name would become
    // ui/login/lua.lua.
    EXPECT_EQ(asked[0], "ui/login.lua");
    // pcall returns false and the message, and select(2, ...) keeps the message.
    EXPECT_NE(Eval<std::string>("select(2, pcall(require, 'nowhere'))").find("no script 'nowhere'"), std::string::npos);
}

TEST_F(LuaMgrTest, MainRunsAtStartAndPerFrameFunctionsAreCalled) {
    files["velna/main.lua"] = R"(
        frames, fixed, lastDt, lastUnscaled = 0, 0, 0, 0
        function Update(dt, udt) frames = frames + 1; lastDt = dt; lastUnscaled = udt end
        function FixedUpdate(t) fixed = t end
    )";
    StartHost();
    EXPECT_TRUE(host->luaUpdate);
    EXPECT_FALSE(host->luaLateUpdate) << "no LateUpdate in main";
    Frames(4, 0.05);
    // StartHost already ran one frame in which Update was called after main, so 4 more frames make
    // 5 calls.
    EXPECT_EQ(Eval<int>("frames"), 5);
    EXPECT_NEAR(Eval<double>("lastDt"), 0.05, 1e-6);
    EXPECT_NEAR(Eval<double>("lastUnscaled"), 0.05, 1e-6);
    EXPECT_GT(Eval<double>("fixed"), 0.0);
    EXPECT_TRUE(Eval<bool>("self == LuaMgr.instance or self ~= nil")) << "scriptEnv.self is the host";
}

TEST_F(LuaMgrTest, ScriptErrorsAreLoggedWithTracebackAndTheFrameGoesOn) {
    bbtest::LogCapture cap;
    // Two kinds of failure: Update raises an error on its second call alone, while LateUpdate
    // indexes nil in every frame.
    files["velna/main.lua"] = R"(
        calls = 0
        function Update() calls = calls + 1; if calls == 2 then error('bad frame') end end
        function LateUpdate() local t = nil; return t.x end
    )";
    StartHost();
    // With the frame from StartHost this makes 4 frames, so LateUpdate fails 4 times and is still
    // logged in full once.
    Frames(3);
    EXPECT_EQ(Eval<int>("calls"), 4) << "Update keeps being called after it failed once";
    EXPECT_EQ(cap.Count("bad frame"), 1);
    EXPECT_TRUE(cap.Contains("stack traceback"));
    EXPECT_EQ(cap.Count("LuaException LateUpdate"), 1) << "the same error in the next frames is counted, not logged again";
}

// 60 frames a second of a failing Update: one traceback, then one line a second with the count.
TEST_F(LuaMgrTest, AnUpdateFailingEveryFrameIsLoggedOnceThenCountedEachSecond) {
    bbtest::LogCapture cap;
    // The script fails on calls 1 to 150, then stays quiet until the test sets the global other,
    // which raises a different message.
    files["velna/main.lua"] = R"(
        calls = 0
        function Update()
            calls = calls + 1
            if calls <= 150 then error('bad frame') elseif other then error('other fault') end
        end
    )";
    StartHost();
    // 1 + 19 frames give 20 failures within about a third of a second, too early for the first
    // line with a count.
    Frames(19, 1.0 / 60);
    EXPECT_EQ(Eval<int>("calls"), 20);
    EXPECT_EQ(cap.Count("stack traceback"), 1);
    EXPECT_EQ(cap.Count("bad frame"), 1);

    // 20 + 200 calls make 220. The quiet stretch is needed to show that repeats still waiting are
    // reported without another error to trigger the line.
    Frames(200, 1.0 / 60);  // fails up to frame 150, then stays quiet for 70 frames
    std::vector<int> counts;
    for (const auto& line : cap.Lines()) {
        const auto at = line.find("LuaException Update: the same error ");
        if (at == std::string::npos) continue;
        EXPECT_NE(line.find("bad frame"), std::string::npos) << line;
        // The text searched for is 36 characters long, so the number starts right behind it, and
        // stoi stops at the first character that is not a digit. Changing the log wording means
        // changing this offset too.
        counts.push_back(std::stoi(line.substr(at + 36)));
    }
    EXPECT_EQ(cap.Count("stack traceback"), 1);
    ASSERT_EQ(counts.size(), 3u) << cap.Joined();
    // Of 150 failures the first was logged in full, which leaves 149 to be spread over the three
    // lines.
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 149) << "every repeat is counted, the last ones after the errors stopped";
    // One second at 60 frames gives about 60 repeats; the range leaves room for where the second
    // begins and ends.
    EXPECT_GE(counts[0], 55);
    EXPECT_LE(counts[0], 61);

    // A different error is logged in full at once.
    host->luaEnv->DoString("other = true");
    // The first frame logs the new error with its traceback. The second repeats it, which is only
    // counted, so the text is still found once.
    Frames(2, 1.0 / 60);
    EXPECT_EQ(cap.Count("stack traceback"), 2);
    EXPECT_EQ(cap.Count("other fault"), 1);
}

TEST_F(LuaMgrTest, ARefusedBytecodeChunkNamesItsFile) {
    bbtest::LogCapture cap;
    files["velna/main.lua"] = "return 1";
    // Escape followed by Lua is the signature of compiled Lua code. The length 12 is passed
    // explicitly because the sixth byte is zero, and without it the string would end there.
    files["velna/compiled.lua"] = std::string("\x1bLua\x54\x00\x19\x93\r\n\x1a\n", 12) + "junk";
    StartHost();
    const std::string why = Eval<std::string>("select(2, pcall(require, 'compiled'))");
    // The reason names the path that was found and not the module name, so it also tells which
    // search directory supplied the file.
    EXPECT_NE(why.find("velna/compiled.lua: precompiled bytecode is refused"), std::string::npos) << why;
}

// A failing script callback (a timer, a bus observer) is logged and abandoned: the timers and
// observers after it still run, and the app's own calls do not fail.
TEST_F(LuaMgrTest, AFailingScriptCallbackIsLoggedAndTheRestRuns) {
    // The bus has to exist before StartHost, because main registers its observer there while it
    // runs.
    auto* busGo = engine::GameObject::Create("Facade");
    auto* bus = busGo->AddComponent<shell::Facade>();
    files["velna/main.lua"] = R"(
        ticks = 0
        TimerManager.RegisterEvent(0.1, -1, function() error('bad timer') end)
        TimerManager.RegisterEvent(0.1, -1, function() ticks = ticks + 1 end)
        Facade.RegisterObserver('ping', function(n) error('bad observer') end)
    )";
    StartHost();
    int heard = 0;
    // Registered after the script's failing observer, so it hears a notification only if delivery
    // goes on past the failure.
    bus->RegisterObserver("ping", shell::NotifyHandler([&](const shell::INotificationPtr&) { return ++heard > 0; }));
    // Capturing starts after the host is up, so the counts below cover the loop alone.
    bbtest::LogCapture cap;
    auto* timers = shell::TimerManager::Instance();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NO_THROW(timers->Advance(0.1));
        EXPECT_NO_THROW(bus->SendNotification("ping"));
    }
    EXPECT_EQ(Eval<int>("ticks"), 3) << "the timer after the failing one keeps firing";
    EXPECT_EQ(heard, 3) << "the observer after the failing one hears every notification";
    // 3 rounds with one failing timer and one failing observer give 6 lines. Callback errors are
    // logged every time, unlike repeated errors of the per-frame functions.
    EXPECT_EQ(cap.Count("LuaException callback"), 6);
    EXPECT_EQ(cap.Count("bad timer"), 3);
    EXPECT_EQ(cap.Count("bad observer"), 3);
    EXPECT_TRUE(cap.Contains("stack traceback"));
    // The timers and the bus still hold script functions, so they are destroyed while the host is
    // alive; TearDown destroys the host afterwards.
    shell::TimerManager::DestroyInstance();
    engine::GameObject::DestroyImmediate(busGo);
}

TEST_F(LuaMgrTest, BrokenMainIsLoggedAndTheHostKeepsRunning) {
    bbtest::LogCapture cap;
    // The second line is a syntax error. Lua compiles the whole file before running any of it, so
    // the Update on the first line is not defined either.
    files["velna/main.lua"] = "function Update() ticks = (ticks or 0) + 1 end\n local x = = 1";
    StartHost();
    Frames(2);
    EXPECT_TRUE(cap.Contains("LuaException DoFile main"));
    EXPECT_FALSE(host->luaUpdate) << "a main that does not compile defines nothing";
}

TEST_F(LuaMgrTest, HostMembersOfferedToScripts) {
    files["velna/main.lua"] = "";
    StartHost();
    host->luaEnv->DoString(R"(
        LuaMgr.AddPaths({'velna/', 'lessons/'})
        LuaMgr.AddPaths({'lessons/'})
        LuaMgr.AddPaths(nil)
        f = LuaMgr.Bytes2Float({0x00, 0x00, 0x80, 0x3F})
        bom = LuaMgr.RemoveUTF8Bom({0xEF, 0xBB, 0xBF, 0x41})
        short = LuaMgr.RemoveUTF8Bom({0xEF, 0xBB})
        none = LuaMgr.RemoveUTF8Bom(nil)
        env = LuaMgr.luaEnv
    )");
    // A directory already in the list is not added again, a new one goes to the end, and nil
    // changes nothing. The order matters because it is the search order of require.
    EXPECT_EQ(host->dirs, (std::vector<std::string>{"velna/", "velna/ui/", "velna/message/", "lessons/"}));
    // The bytes are read low byte first: 00 00 80 3F is 0x3F800000, the float 1.0.
    EXPECT_EQ(Eval<float>("f"), 1.0f);
    EXPECT_EQ(Eval<Bytes>("bom"), Bytes{0x41});
    // The mark is removed only when all three bytes EF BB BF are present; a shorter start is kept
    // as data.
    EXPECT_EQ(Eval<Bytes>("short"), (Bytes{0xEF, 0xBB}));
    EXPECT_TRUE(Eval<bool>("none == nil"));
    // The script reaches its own engine through LuaMgr.luaEnv, and DoString hands it back the
    // value of the chunk, 6 * 7.
    EXPECT_TRUE(Eval<bool>("env ~= nil and env:DoString('return 6 * 7') == 42"));
    EXPECT_NE(Eval<std::string>("select(2, pcall(LuaMgr.Bytes2Float, {1, 2}))").find("needs 4 bytes"),
              std::string::npos);
}

TEST_F(LuaMgrTest, BusObserverReceivesAReplyAndIsRemovedWithTheSameFunction) {
    auto* busGo = engine::GameObject::Create("Facade");
    auto* bus = busGo->AddComponent<shell::Facade>();
    // onHeartbeat is a global so that the same function value can be passed again later to remove
    // the observer. It copies the fields into a table, which lets the test inspect them after the
    // notification is over.
    files["velna/main.lua"] = R"(
        seen = {}
        function onHeartbeat(note)
            local reply = note.Body
            seen[#seen + 1] = { name = note.Name, version = reply.robotVersion, running = reply.running,
                                stm = reply.STM32Version, class = tostring(reply) }
            return true
        end
        Facade.RegisterObserver('HeartbeatResponse', onHeartbeat)
    )";
    StartHost();
    EXPECT_TRUE(bus->HasObserver("HeartbeatResponse"));
    auto reply = std::make_shared<protocol::HeartbeatResponse>();
    reply->robotVersion = 12;
    reply->running = true;
    reply->STM32Version = {1, 2, 3, 4};
    // The reply travels as the general body of a notification, yet the script reads the members of
    // HeartbeatResponse itself, under their C++ names.
    bus->SendNotification("HeartbeatResponse", reply);
    EXPECT_EQ(Eval<int>("#seen"), 1);
    EXPECT_EQ(Eval<std::string>("seen[1].name"), "HeartbeatResponse");
    EXPECT_EQ(Eval<int>("seen[1].version"), 12);
    EXPECT_TRUE(Eval<bool>("seen[1].running"));
    EXPECT_EQ(Eval<Bytes>("seen[1].stm"), (Bytes{1, 2, 3, 4}));
    // rfind with position 0 tests for a prefix: the text must start with the class name, and
    // whatever follows is left open.
    EXPECT_EQ(Eval<std::string>("seen[1].class").rfind("HeartbeatResponse", 0), 0u);

    // Another function with the same body is not the registered one.
    host->luaEnv->DoString("Facade.RemoveObserver('HeartbeatResponse', function(n) return onHeartbeat(n) end)");
    // Lua compares functions by identity. The wrapper calls onHeartbeat but is a new value, so
    // nothing is removed.
    EXPECT_TRUE(bus->HasObserver("HeartbeatResponse"));
    // Removal also works through Facade.Instance with a colon call, on an observer registered with
    // the plain Facade form.
    host->luaEnv->DoString("Facade.Instance:RemoveObserver('HeartbeatResponse', onHeartbeat)");
    EXPECT_FALSE(bus->HasObserver("HeartbeatResponse"));
    bus->SendNotification("HeartbeatResponse", reply);
    EXPECT_EQ(Eval<int>("#seen"), 1);
    engine::GameObject::DestroyImmediate(busGo);
}

TEST_F(LuaMgrTest, MessageControllerHooksReachCSharpManager) {
    // The controller must exist before StartHost, because main asks it to install the hooks.
    auto* mcGo = engine::GameObject::Create("MessageController");
    auto* mc = mcGo->AddComponent<protocol::MessageController>();
    files["velna/main.lua"] = R"(
        got = {}
        CSharpManager = {
            recevieMessage = function(first, second, length, bytes)
                got.first, got.second, got.length, got.bytes = first, second, length, bytes
            end,
            recevieSpecialMessage = function(port, bytes) got.port, got.raw = port, bytes end,
        }
        MessageController.InitLuaMessageController()
    )";
    StartHost();
    ASSERT_TRUE(mc->luaReceive);
    ASSERT_TRUE(mc->luaReceiveSpecail);
    mc->ParseBytes(Bytes{0x01, 0x02, 0x03});  // not a robot frame: raw data for the scripts
    // Bytes that are no robot frame reach recevieSpecialMessage with port 9999, which tells the
    // script that they are raw data.
    EXPECT_EQ(Eval<int>("got.port"), 9999);
    EXPECT_EQ(Eval<Bytes>("got.raw"), (Bytes{1, 2, 3}));
    // Calls the hook directly with a pair of message bytes, a length and a payload, so no complete
    // robot frame has to be built for this check.
    mc->luaReceive(0xA1, 0x05, 2, Bytes{0xAA, 0x55});
    EXPECT_EQ(Eval<int>("got.first"), 0xA1);
    EXPECT_EQ(Eval<Bytes>("got.bytes"), (Bytes{0xAA, 0x55}));
    host->luaEnv->DoString("MessageController.AddMessageType(0xA1, 0x05)");
    EXPECT_TRUE(mc->MessageTypeExistLua(0xA1, 0x05));

    // The host going away leaves no hook into a closed engine.
    engine::GameObject::DestroyImmediate(go);
    go = nullptr;
    EXPECT_FALSE(mc->luaReceive);
    engine::GameObject::DestroyImmediate(mcGo);
}

TEST_F(LuaMgrTest, ScriptFunctionLooksAgainUntilItExists) {
    files["velna/main.lua"] = "";
    StartHost();
    // Holds a dotted name and looks it up when called. Until the lookup succeeds a call returns
    // false, and the next call looks again.
    scripting::ScriptFunction toast("CSharpManager.ToastViewPlayEffB");
    EXPECT_FALSE(toast(std::string("hello")));
    host->luaEnv->DoString("CSharpManager = { ToastViewPlayEffB = function(m) lastToast = m end }");
    EXPECT_TRUE(toast(std::string("hello")));
    EXPECT_EQ(Eval<std::string>("lastToast"), "hello");
    bbtest::LogCapture cap;
    host->luaEnv->DoString("CSharpManager.ToastViewPlayEffB = nil");
    // Once found, the function itself is held, so clearing the table field does not disconnect
    // this object.
    EXPECT_TRUE(toast(std::string("kept"))) << "the function found first is kept";
    host->luaEnv->DoString("function CSharpManager.Broken() error('popup failed') end");
    scripting::ScriptFunction broken("CSharpManager.Broken");
    // False stands for a failed call as well as for a missing function; the log tells the two
    // apart.
    EXPECT_FALSE(broken());
    EXPECT_TRUE(cap.Contains("popup failed"));
}

TEST_F(LuaMgrTest, FirmwarePromptsAndToastsAreDrawnByTheScripts) {
    // The popup function stores its arguments in a global, so the test can read them and later
    // play the user by calling a callback.
    files["velna/main.lua"] = R"(
        CSharpManager = {
            OpenPopupView = function(title, message, popupType, onOk, onCancel)
                popup = { title = title, message = message, popupType = popupType, onOk = onOk, onCancel = onCancel }
            end,
            ClosePopupView = function() popup = nil end,
            ToastViewPlayEffB = function(m) toast = m end,
        }
    )";
    StartHost();
    int ok = 0, cancel = 0;
    auto& ui = firmware::FirmwareUi::Get();
    ui.OpenPopup("升级", "new firmware", firmware::PopupType::OkCancelType, [&] { ++ok; }, [&] { ++cancel; });
    EXPECT_EQ(Eval<std::string>("popup.title"), "升级");
    // The enum reaches the script as a plain number; OkCancelType is 1.
    EXPECT_EQ(Eval<int>("popup.popupType"), 1);
    // The callback is a C++ lambda that the script calls like any Lua function. Only ok may
    // change, which shows that the two callbacks are not swapped.
    host->luaEnv->DoString("popup.onOk()");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);
    ui.ClosePopup();
    EXPECT_TRUE(Eval<bool>("popup == nil"));
    ui.Toast("done");
    EXPECT_EQ(Eval<std::string>("toast"), "done");

    engine::GameObject::DestroyImmediate(go);
    go = nullptr;
    bbtest::LogCapture cap;
    // Get is called again instead of reusing ui, because destroying the host changes which
    // implementation it returns.
    firmware::FirmwareUi::Get().Toast("after the host");
    EXPECT_TRUE(cap.Contains("after the host")) << "back to the built-in stand-in";
}

TEST_F(LuaMgrTest, ViewManagerFacadesCallTheScripts) {
    files["velna/main.lua"] = R"(
        CSharpManager = {
            OpenPopupView = function(title, message, popupType, onOk, onCancel)
                popup = { title = title, popupType = popupType, onCancel = onCancel }
            end,
            LowBrainVersionTip = function() tip = (tip or 0) + 1 end,
            ToastViewPlayEffB = function(m) toast = m end,
        }
    )";
    StartHost();
    int cancel = 0;
    // SureType arrives as 2. The OK callback may be null; the stub script does not look at it.
    ui::PopupView::OpenView("title", "msg", ui::PopupType::SureType, nullptr, [&] { ++cancel; });
    EXPECT_EQ(Eval<std::string>("popup.title"), "title");
    EXPECT_EQ(Eval<int>("popup.popupType"), 2);
    host->luaEnv->DoString("popup.onCancel()");
    EXPECT_EQ(cancel, 1);
    ui::PopupView::OpenLowBrainVersionView();
    EXPECT_EQ(Eval<int>("tip"), 1);
    ui::ToastView::PlayEffB("saved");
    EXPECT_EQ(Eval<std::string>("toast"), "saved");
    bbtest::LogCapture cap;
    // The script error stops at the C++ call: CloseView returns normally and the message goes to
    // the log.
    host->luaEnv->DoString("CSharpManager.ToastViewPlayEffB = nil; function CSharpManager.ClosePopupView() error('no popup') end");
    EXPECT_NO_THROW(ui::PopupView::CloseView());
    EXPECT_TRUE(cap.Contains("no popup")) << "a failing façade call is logged";
}

// The real loader: hot-update directory first (enciphered files deciphered), then the packaged data.
class LuaMgrFilesTest : public bbtest::LoopTest {
protected:
    void TearDown() override {
        // The host goes before the variable is restored, so while it lives the packaged path stays
        // the one it was started with.
        if (go) engine::GameObject::DestroyImmediate(go);
        resourcesEnv.reset();
        LoopTest::TearDown();
    }
    void UsePackaged(const std::string& dir) {
        resourcesEnv.emplace("BOTBLOCKS_RESOURCES", dir);
    }
    // Creates missing parent directories first, since neither the packaged nor the hot-update tree
    // exists at the start of a test.
    void Write(const std::filesystem::path& p, const Bytes& bytes) {
        std::filesystem::create_directories(p.parent_path());
        bbtest::WriteBytes(p, bytes);
    }
    std::filesystem::path Hot(const std::string& sub) { return resources::ResUtil::GetSandBoxPath(sub); }

    bbtest::TempDir packaged{"bbpackaged"};
    std::optional<bbtest::ScopedEnv> resourcesEnv;
    engine::GameObject* go = nullptr;
};

TEST_F(LuaMgrFilesTest, HotUpdatedScriptsComeFirstAndLlyIsDeciphered) {
    UsePackaged(packaged.str());
    Write(packaged / "velna/main.lua", ToBytes("source = 'packaged'; require 'lesson'; require 'plain'"));
    Write(packaged / "velna/lesson.lua", ToBytes("lesson = 'packaged'"));
    auto cipher = resources::EncryptUtil::AESEncrypt(shell::ApplicationConfig::key(), ToBytes("lesson = 'hot lly'"));
    ASSERT_TRUE(cipher);
    // An enciphered script is the three letters lly followed by the AES cipher text made with the
    // application's key.
    Bytes lly = ToBytes("lly");
    lly.insert(lly.end(), cipher->begin(), cipher->end());
    Write(Hot("velna/lesson.lua"), lly);
    // This module exists only in the hot-update directory, so it also shows that a script needs no
    // packaged counterpart.
    Write(Hot("velna/plain.lua"), ToBytes("\xEF\xBB\xBFplain = 'hot plain'"));

    go = engine::GameObject::Create("LuaMgr");
    auto* host = go->AddComponent<LuaMgr>();
    Frames(1);
    auto* L = host->luaEnv->L();
    // Reads a global as text and gives (nil) when it is unset, so a module that did not load shows
    // up as a readable mismatch.
    auto str = [&](const std::string& g) {
        host->luaEnv->DoString("return " + g).Push(L);
        std::string v = script::LuaValue<std::optional<std::string>>::Get(L, -1).value_or("(nil)");
        script::api::Pop(L, 1);
        return v;
    };
    EXPECT_EQ(str("source"), "packaged");
    EXPECT_EQ(str("lesson"), "hot lly");
    EXPECT_EQ(str("plain"), "hot plain") << "a hot file without the prefix is plain text (its BOM dropped)";
}

// A hot-updated script that cannot be deciphered is named with the reason, and the packaged
// script runs in its place, with and without the resource manager.
TEST_F(LuaMgrFilesTest, AnUndecipherableHotScriptFallsBackToThePackagedOne) {
    UsePackaged(packaged.str());
    Write(packaged / "velna/main.lua", ToBytes("source = 'packaged'"));
    // The file has 10 bytes. Without the prefix lly 7 remain, and AES works on blocks of 16, so
    // deciphering fails before any decoding.
    Write(Hot("velna/main.lua"), ToBytes("llyDAMAGED"));
    for (bool withResMgr : {false, true}) {
        SCOPED_TRACE(withResMgr ? "through the resource manager" : "without the resource manager");
        bbtest::LogCapture cap;
        engine::GameObject* resGo = nullptr;
        // The resource manager, when used, must be there before the host, whose first frame
        // already loads main.
        if (withResMgr) {
            resGo = engine::GameObject::Create("ResMgr");
            resGo->AddComponent<resources::ResMgr>();
        }
        go = engine::GameObject::Create("LuaMgr");
        auto* host = go->AddComponent<LuaMgr>();
        Frames(1);
        // The check runs inside Lua: a failing assert becomes a C++ exception that carries the
        // actual value of source.
        EXPECT_NO_THROW(host->luaEnv->DoString("assert(source == 'packaged', tostring(source))"));
        EXPECT_TRUE(cap.Contains("cannot decipher " + Hot("velna/main.lua").string() +
                                 ": its cipher text is 7 bytes, not a whole number of 16-byte blocks"))
            << cap.Joined();
        EXPECT_TRUE(cap.Contains("using the packaged copy"));
        // The fallback counts as a recovered load, so it must not show up as a script error.
        EXPECT_FALSE(cap.Contains("LuaException"));
        // The host goes before the resource manager it loads scripts through, and both go before
        // the next round creates new ones.
        engine::GameObject::DestroyImmediate(go);
        go = nullptr;
        if (resGo) engine::GameObject::DestroyImmediate(resGo);
    }
}

TEST_F(LuaMgrFilesTest, WithTheResourceManagerScriptsComeThroughIt) {
    UsePackaged(packaged.str());
    Write(packaged / "velna/main.lua", ToBytes("require 'ui.login'"));
    Write(packaged / "velna/message/ui/login.lua", ToBytes("where = 'packaged message'"));
    auto cipher = resources::EncryptUtil::AESEncrypt(shell::ApplicationConfig::key(), ToBytes("where = 'hot ui'"));
    ASSERT_TRUE(cipher);
    Bytes lly = ToBytes("lly");
    lly.insert(lly.end(), cipher->begin(), cipher->end());
    // The module exists in two search directories, enciphered and hot under velna/ui/, plain and
    // packaged under velna/message/. The first wins, so this covers the directory order and the
    // deciphering together.
    Write(Hot("velna/ui/ui/login.lua"), lly);

    auto* resGo = engine::GameObject::Create("ResMgr");
    resGo->AddComponent<resources::ResMgr>();
    go = engine::GameObject::Create("LuaMgr");
    auto* host = go->AddComponent<LuaMgr>();
    Frames(1);
    host->luaEnv->DoString("assert(where == 'hot ui', where)");
    engine::GameObject::DestroyImmediate(go);
    go = nullptr;
    engine::GameObject::DestroyImmediate(resGo);
}

TEST_F(LuaMgrFilesTest, TheAppsOwnScriptsSetUpCSharpManager) {
    // Uses the scripts shipped in the source tree instead of ones written by the test, so a change
    // to those scripts can fail here.
    UsePackaged(bbtest::SourceDir() + "/resources");
    auto* mcGo = engine::GameObject::Create("MessageController");
    auto* mc = mcGo->AddComponent<protocol::MessageController>();
    bbtest::LogCapture cap;
    go = engine::GameObject::Create("LuaMgr");
    auto* host = go->AddComponent<LuaMgr>();
    Frames(2);
    EXPECT_FALSE(cap.Contains("LuaException")) << cap.Joined();
    EXPECT_TRUE(mc->luaReceive) << "main called MessageController.InitLuaMessageController()";
    // C++ code looks these functions up by name, so renaming one in the scripts would break the
    // call without any compile error.
    for (const char* fn : {"recevieMessage", "recevieSpecialMessage", "OpenPopupView", "ClosePopupView",
                           "LowBrainVersionTip", "ToastViewPlayEffB"})
        EXPECT_TRUE(host->FindFunction(std::string("CSharpManager.") + fn).IsFunction()) << fn;

    // A popup keeps its callbacks until answered; the OK callback is a C++ function.
    int ok = 0, cancel = 0;
    scripting::ScriptFunction open("CSharpManager.OpenPopupView");
    std::function<void()> onOk = [&] { ++ok; };
    std::function<void()> onCancel = [&] { ++cancel; };
    EXPECT_TRUE(open(std::string("Firmware"), std::string("Update now?"), 1, onOk, onCancel));
    // require returns the module already loaded, so Answer acts on the popup that open has just
    // shown. True stands for OK.
    host->luaEnv->DoString("require('Popup').Answer(true)");
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(cancel, 0);

    // A lesson registers a pair and gets its frames.
    host->luaEnv->DoString(R"(
        local RobotMessages = require 'RobotMessages'
        RobotMessages.On(0xA1, 0x07, function(length, bytes) lessonGot = length end)
    )");
    EXPECT_TRUE(mc->MessageTypeExistLua(0xA1, 0x07));
    // The length is handed over as given and not worked out from the payload: 9 arrives although
    // the payload is empty.
    mc->luaReceive(0xA1, 0x07, 9, Bytes{});
    host->luaEnv->DoString("assert(lessonGot == 9)");
    engine::GameObject::DestroyImmediate(go);
    go = nullptr;
    engine::GameObject::DestroyImmediate(mcGo);
}

TEST_F(LuaMgrFilesTest, TheAppsPopupFillsTheViewAndAnswersItsButtons) {
    UsePackaged(bbtest::SourceDir() + "/resources");
    // The view manager must exist before the popup is opened, because the script shows it as one
    // of its views.
    ui::UIManager* mgr = ui::UIManager::CreateUIRoot();
    go = engine::GameObject::Create("LuaMgr");
    auto* host = go->AddComponent<LuaMgr>();
    Frames(1);
    constexpr const char* POPUP = "ui/component/popup_view";
    // Returns null for a missing path, so a changed layout fails an assertion instead of crashing
    // the test.
    auto textAt = [](engine::GameObject* view, const char* path) {
        engine::GameObject* e = view->Find(path);
        return e ? e->GetComponent<engine::Text>() : nullptr;
    };

    int ok = 0, cancel = 0;
    scripting::ScriptFunction open("CSharpManager.OpenPopupView");
    std::function<void()> onOk = [&] { ++ok; };
    std::function<void()> onCancel = [&] { ++cancel; };
    ASSERT_TRUE(open(std::string("固件升级"), std::string("Update now?"), 1, onOk, onCancel));
    ui::BaseView* view = mgr->GetView(POPUP);
    ASSERT_NE(view, nullptr) << "the popup is a view of the view manager";
    engine::GameObject* root = view->gameObject();
    ASSERT_NE(textAt(root, "Panel/Title"), nullptr);
    EXPECT_EQ(textAt(root, "Panel/Title")->text(), "固件升级");
    EXPECT_EQ(textAt(root, "Panel/Message")->text(), "Update now?");
    auto* okButton = root->Find("Panel/Buttons/OkBtn")->GetComponent<engine::Button>();
    auto* cancelButton = root->Find("Panel/Buttons/CancelBtn")->GetComponent<engine::Button>();
    ASSERT_TRUE(okButton && cancelButton);
    EXPECT_TRUE(cancelButton->gameObject()->activeSelf());
    // Invoking onClick stands for a tap. One tap must run the Cancel callback once, leave OK alone
    // and close the view.
    cancelButton->onClick.Invoke();
    EXPECT_EQ(cancel, 1);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(mgr->GetView(POPUP), nullptr);
    host->luaEnv->DoString("assert(require('Popup').current == nil)");
    EXPECT_TRUE(okButton->onClick.Empty()) << "the closed popup left its buttons";
    EXPECT_TRUE(cancelButton->onClick.Empty());

    // OK only: Cancel hidden; OK answers and closes.
    ASSERT_TRUE(open(std::string("Notice"), std::string("Done."), 2, onOk, onCancel));
    ASSERT_NE(mgr->GetView(POPUP), nullptr);
    // The view is fetched again because the first popup was closed; root from before belongs to
    // that one.
    root = mgr->GetView(POPUP)->gameObject();
    EXPECT_FALSE(root->Find("Panel/Buttons/CancelBtn")->activeSelf());
    root->Find("Panel/Buttons/OkBtn")->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(mgr->GetView(POPUP), nullptr);

    // The toast shows its text and closes itself on the frame loop.
    scripting::ScriptFunction toast("CSharpManager.ToastViewPlayEffB");
    ASSERT_TRUE(toast(std::string("保存成功")));
    ui::BaseView* t = mgr->GetView("ui/component/toast_view");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(textAt(t->gameObject(), "Panel/Message")->text(), "保存成功");
    // Nobody answers a toast, so it has to time out by itself; the 150 frames must last longer
    // than it is shown.
    Frames(150);
    EXPECT_EQ(mgr->GetView("ui/component/toast_view"), nullptr);
    // The counter is not wound back by closing: no view is open any more and it still stands at 6.
    EXPECT_EQ(mgr->currentLayerOrder, 6) << "three opens and three closes";
    engine::GameObject::DestroyImmediate(mgr->gameObject());
}

}  // namespace
