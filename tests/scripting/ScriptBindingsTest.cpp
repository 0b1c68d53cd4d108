// The classes offered to the scripts carry exactly the members of the offered-members table:
// each class's members are listed as Lua sees them and compared with the table.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/scene/GameObject.h"
#include "editor/drag/DragInstructItem.h"
#include "platform/engine/input/EventData.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"
#include "shell/Facade.h"
#include "shell/FxEventDispatcher.h"
#include "shell/TimerManager.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace {

using Members = std::vector<std::string>;

// The table of offered members, per class.
const std::map<std::string, Members>& OfferedTable() {
    // Built once, on the first call, and handed out by reference afterwards. The order of names
    // inside a list is free because the test sorts both sides, but a name written twice counts as
    // two entries and would break the match.
    static const std::map<std::string, Members> table = {
        {"LuaMgr", {"RemoveUTF8Bom", "DoFile", "AddPaths", "Bytes2Float", "luaEnv"}},
        {"MessageController",
         {"InitLuaMessageController", "AddMessageType", "RemoveMessageType", "MessageTypeExistLua", "Send",
          "Send3Times", "SendBytes", "SendBytesTo8686", "GetBytes", "Receive", "InitScreen", "CloseScreen",
          "ReceiveScreen", "luaReceive", "luaReceiveSpecail"}},
        {"MessageConf",
         {"GetTypeByMessageType", "GetMessageTypeByType", "GetSendTimesByMessageType", "machineType", "LessonIndex",
          "LessonInRobotType", "lastMachineIndex", "messages", "messageSendTimes"}},
        {"MBinaryWriter", {"Clear", "ToArray", "WriteByte", "WriteInt", "WriteFloat", "WriteStringC", "Close"}},
        {"CallManager",
         {"OpenScanning", "HideSplash", "IsChineseSimplifiedIOS", "SendDataToRobot", "OnCloseApp", "Photo",
          "QRCodeVellEnterForward", "QRCodeVellEnterBackground", "SendData", "SendData8890", "SendData8686",
          "SendCustomBinBFile", "SendCustomBinDFile", "QuitApplication", "SetSRobotType", "DisConnect",
          "CloseAllSocket", "GetPackVersionNum", "GoToSUserCenter", "IsUserLogin", "GotoLoginActivity",
          "UploadRobotInfo", "JumpToVirtualApp", "JumpToChartlApp", "JumpToScratchApp", "GetPackGroupUrl", "OpenRTSP",
          "CloseRTSP", "SwitchAppType", "CallCheckStmVersion", "GetShareFilePath", "OpenURL", "OnOpenHeartBeat",
          "PauseSendFileToRobot", "OnCloseHeartBeat", "SendFileToRobot", "OnGetSTM32Version", "GetSTM32HandleVersion",
          "OnGetCeridaLanguage", "OnGetCereboVersion", "OnGotoSetNetwork", "machineType", "appSystemType"}},
        {"FirmwareUpgradeController",
         {"FirmwareUpgrade", "IsUseAppFirmwareUpgrade", "CheckFirmwareUpgradeFromLua", "STM32Version",
          "firmwareUpgradeStatus", "cnFileVersion", "enFileVersion", "firmwareLanguageType", "checkFirmwareUpgrade",
          "bCheckFirmwareUpgradeFromLua"}},
        {"ResMgr",
         {"LoadText", "LoadBytes", "LoadObject", "LoadObjectAsync", "LoadSprite", "PreLoadAssetBundleManifest",
          "UnloadRes", "LoadFile", "LoadFileFromRemote", "PushRes", "TryLoadRes", "RemoveViewRes",
          "RemoveByteFileDicRes", "RemoveLoadedRes", "RemoveResLoader", "DownloadModleManifest",
          "LoadRemoteModelManifest", "LoadModle", "isLoadedModel", "isModelUpdate", "GetModelSize", "byteFileDic",
          "resVersionOnlyDisplay", "isDebug", "remoteManifest", "localManifest", "remoteModelManifest",
          "localModelManifest", "appVersion", "assetBundleManifest", "completeAction", "progressAction",
          "errorAction", "modelCompleteAction", "modelProgressAction", "modelErrorAction",
          "modelMainfestCompleteAction"}},
        {"ResUtil",
         {"RecursiveGetFiles", "GetFileNameByPath", "GetDirectoryByPath", "GetSandBoxPath", "GetRootPath",
          "GetiOSPhotoPath", "GetPackagedPathByPlatform", "GetLocalWWWPath", "GetRemoteVerionPath", "GetRemotePath",
          "GetLocalRootDirectory", "GetLocalTempDirectory", "GetLocalTempDirectoryPath", "GetLocalModelManifestPath",
          "GetRemoteModelManifestPath", "GetLocalManifestPath", "GetRemoteManifestPath",
          "GetLocalAssetBundleManifestPath", "ExistsInSandBox", "CopyFiles", "GetBytesFromLocal", "Save2Local",
          "ExistsInTempDirectory", "Save2TempLocal", "DelTempLocal", "DelRes", "DelAllLocalAbRes", "VerifyMD5",
          "GetModelManifestFromLocal", "SaveModelManifest2Local", "GetManifestFromLocal", "SaveManifest2Local",
          "GetManifestFromBytes", "GetBytesFromManifest", "LoadAssetBundleSort", "localResVersion",
          "remoteResVersion"}},
        {"ResConf", {"url", "validUrl", "projectType", "eResPlatform"}},
        {"EResPlatform", {"unknown", "standalonewindows", "iOS", "android", "webplayer", "standaloneosx"}},
        {"UIManager",
         {"OpenView", "GetView", "HideView", "CloseView", "LoadSceneObject", "OpenErroView", "ResetUICanvasScaler",
          "GetRaycastHit", "OnQuit", "uiCamera"}},
        {"BaseView",
         {"ResetCanvasScaler", "boxCollider", "canvas", "canvasScaler", "onUpdateHandler", "getMouseButtonDown",
          "getMouseButtonUp", "manyFingerTouchHandler"}},
        {"PasswordView", {"OpenView", "OnOkBtnClickHandler", "OnCancelBtnClickHandler", "inputField"}},
        {"LocalizationController", {"Get", "ClearLanguagePack", "localSystemLanguage", "editorSystemLanguage"}},
        {"ScanningView",
         {"OpenView", "OnHotsoptBtnClickHandler", "OnWIFIBtnClickHandler", "OnCancelBtnClickHandler",
          "OnCereboToggleClickHandler", "OnCeridaToggleClickHandler", "ssidInputField", "passwordField", "dropdown",
          "cereboToggle", "ceridaToggle", "rootCereboGO", "rootCeridaGO"}},
        {"NetController", {"Ping", "OnNetworkAccessStateHandler", "isAccessNetwork", "networkAccessStateHandler"}},
        {"DragInstructItem",
         {"OnBeginDrag", "OnDrag", "OnEndDrag", "OnPointerClick", "OnPointerDown", "OnPointerUp", "OnPointerExit",
          "itemId", "onDestroyItemHandler", "canDrag", "canDraging", "durationThreshold", "isPointerDown",
          "longPressTriggered", "timePressStarted", "onClickItemHandler", "onBeginDragHandler", "onDragHandler",
          "onEndDragHandler", "onLongPressHandler"}},
        {"AutoAdjustSizeInstructionsRoot", {"OnTransformChildrenChanged"}},
        {"Facade",
         {"SendNotification", "NotifyObservers", "RegisterObserver", "RemoveObserver", "RemoveAllObserver",
          "HasObserver", "Instance"}},
        {"INotification", {"ToString", "Name", "Body", "Type"}},
        {"Notification", {"ToString", "Name", "Body", "Type"}},
        {"Observer", {"NotifyObserver", "CompareNotifyFunction", "NotifyFunction"}},
        {"TimerManager",
         {"Update", "RegisterEvent", "RegisterEventLater", "UnRegisterEvent", "Init", "UnInit", "ClearAll"}},
        {"FxEventDispatcher",
         {"OnFxEnd", "OnFxWillEnd", "OnFxMiddle", "onFxEndAction", "onFxWillEndAction", "onFxMiddleAction", "data"}},
        {"ByteUtil",
         {"Int2Byte", "Bytes2Int", "Bytes2Float", "Int2Bytes", "Int2BytesTable", "Float2Bytes", "Float2SBytes",
          "BytesCopy", "CreateNewByteArray", "GetBytesFromString", "GetByteListFromString",
          "GetBytesFromStringToLua", "GetUtf_8BytesFromStringToLua", "GetByteListOfUTF8String",
          "GetByteListOfASCIIString", "GetByteCountOfString", "GetByteCountOfByAddedString", "LeftMove", "RightMove",
          "GetIntTryParse", "setBit", "Int2Binary"}},
        {"DebugUtil", {"MyLog", "MyLogError", "MyLogWarning", "GetLogContent", "DeleteLogFile"}},
        {"FileUtil",
         {"CreateFileBin", "CreateFileAndAppend", "DeleteFile", "ReadFile", "WriteFile", "CopyFile", "CopyFileAuto",
          "ExistFile"}},
        {"FileHelper",
         {"WriteAllBytes", "ReadAllBytes", "WriteAllText", "ReadAllText", "CreateDirectory", "GetDeepFiles",
          "ComparisonFiles", "InterpretPath", "AssignVarValue", "GetFileName", "IsFile", "DeleteFile",
          "DeleteDirectory", "ReadForEveryLine", "GetFileList"}},
    };
    return table;
}

// Classes of the table that the application does not have yet; bound when they land.
const std::set<std::string> kNotYetInTheApp = {
};

// GoogleTest makes a new fixture object for each test, so each one starts with its own Lua state
// and globals set in one test are not seen in the next.
class ScriptBindingsTest : public ::testing::Test {
protected:
    // Binding has to come before any script runs, since LuaMembers looks the classes up as globals
    // of this state.
    void SetUp() override { scripting::BindAll(lua); }

    // The members of a class as Lua lists them; empty with exists = false when there is no class table.
    Members LuaMembers(const std::string& cls, bool& exists) {
        // The raw state is needed for the stack work below: Push leaves one value on top, Get
        // reads it at -1, Pop removes it.
        auto* L = lua.L();
        // The class name travels as a global instead of being pasted into the chunk, so one
        // constant script serves all classes. The global stays set after the call and the next
        // call overwrites it.
        lua.SetGlobal("__className", cls);
        // rawget skips any metatable on _G, so an unbound name reads as plain nil instead of
        // triggering a lookup hook. The names come from the __members function in the class
        // table's metatable; a global that is no table, or has no such function, yields nil. The
        // wrapping function gives the chunk its early returns and keeps its locals out of _G.
        lua.DoString("return (function() local cls = rawget(_G, __className); "
                     "if type(cls) ~= 'table' then return nil end; "
                     "local ok, mt = pcall(getmetatable, cls); if not mt or not mt.__members then return nil end; "
                     "return mt.__members(cls) end)()")
            .Push(L);
        // The optional keeps nil (no class table) apart from an empty list (a class that offers
        // nothing). The strings are copied into the vector here, so they outlive the Pop that
        // follows.
        auto list = script::LuaValue<std::optional<std::vector<std::string>>>::Get(L, -1);
        script::api::Pop(L, 1);
        exists = list.has_value();
        return list.value_or(Members{});
    }

    // Destroyed with the fixture, after TearDown has run.
    script::LuaState lua;
};

// Compares in both directions: a member bound but not in the table fails, and so does a table
// entry that is not bound. A new binding therefore needs its name added to the table in the same
// change.
TEST_F(ScriptBindingsTest, EveryOfferedClassHasExactlyTheTablesMembers) {
    for (const auto& [cls, expected] : OfferedTable()) {
        bool exists = false;
        Members got = LuaMembers(cls, exists);
        // A class in this set must be in the table as well and must still be unbound; once it is
        // bound, the test fails until its name leaves the set. With the set empty, each class goes
        // on to the full comparison.
        if (kNotYetInTheApp.count(cls)) {
            EXPECT_FALSE(exists) << cls << " is bound now: take it off the not-yet list";
            continue;
        }
        // ASSERT leaves the test body, so the first unbound class ends the run and classes later
        // in the map's alphabetical order are not looked at. The EXPECT_EQ below lets the loop go
        // on, so several mismatched classes show up in one run.
        ASSERT_TRUE(exists) << cls << " is not offered to the scripts";
        std::string line;
        // Joined before the sort, so the printed line shows the members in the order the binding
        // lists them.
        for (const auto& m : got) line += (line.empty() ? "" : ", ") + m;
        std::cout << cls << ": " << line << "\n";
        // The table is const, so a copy is sorted. Equal sorted vectors mean the same names the
        // same number of times: {A, A} does not match {A}.
        Members want = expected;
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << cls;
    }
}

// Spot checks by value. Int2Byte keeps the low eight bits, so 0x1FF gives 0xFF. The writer's array
// has 6 entries: four bytes for WriteInt(1), lowest byte first, so a[1] is 1; then 0x41 for 'A' at
// a[5] and the closing zero of WriteStringC at a[6]. Indexes are 1-based as in any Lua table.
TEST_F(ScriptBindingsTest, ListedFunctionsAreReachableAndOthersAreNot) {
    // Functions are found on the class table; a member outside the table is not.
    lua.DoString(R"(
        assert(type(ByteUtil.Int2Byte) == 'function')
        assert(ByteUtil.Int2Byte(0x1FF) == 0xFF)
        assert(type(MessageController.Send) == 'function')
        assert(type(Facade.RegisterObserver) == 'function')
        assert(MessageController.ParseBytes == nil, 'not offered')
        assert(MessageController.SetHostLink == nil, 'not offered')
        assert(ResMgr._resDic == nil and ResMgr._byteFileDic == nil, 'internal collections stay hidden')
        assert(ResConf.eResPlatform == EResPlatform.android)
        local bytes, length = ByteUtil.GetBytesFromStringToLua('AB')
        assert(length == 2 and bytes[1] == 0x41 and bytes[2] == 0x42)
        local w = MBinaryWriter()
        w:WriteInt(1); w:WriteStringC('A')
        local a = w:ToArray()
        assert(#a == 6 and a[1] == 1 and a[5] == 0x41 and a[6] == 0)
    )");
}

// The bound members act on the real classes.
class ScriptBindingsUseTest : public bbtest::LoopTest {
protected:
    // The base fixture is set up first and torn down last, so the bindings are made inside its
    // environment.
    void SetUp() override {
        LoopTest::SetUp();
        scripting::BindAll(lua);
    }
    // The timer instance outlives a single test unless it is destroyed here, and timers left over
    // would carry into the next one. TearDown runs before the fixture's members are destroyed, so
    // timers holding Lua callbacks go while the Lua state is still open.
    void TearDown() override {
        shell::TimerManager::DestroyInstance();
        LoopTest::TearDown();
    }
    script::LuaState lua;
};

// UnRegisterEvent gets nothing but the function, so the binding must recognise the same Lua
// function on both calls. The test keeps it in the global tick for that reason; an identical
// function literal written a second time may be a different value and would not be a fair check.
TEST_F(ScriptBindingsUseTest, TimerCallbacksJoinAndLeaveWithTheSameFunction) {
    lua.DoString(R"(
        ticks = 0
        function tick(ev) ticks = ticks + 1; lastId = ev and ev.ID end
        TimerManager.RegisterEvent(0.1, -1, tick)
    )");
    auto* timers = shell::TimerManager::Instance();
    // Each step equals the 0.1 interval given at registration, so three steps make three ticks.
    for (int i = 0; i < 3; ++i) timers->Advance(0.1);
    lua.DoString("assert(ticks == 3, ticks); TimerManager.UnRegisterEvent(tick)");
    // Checked on the C++ side, which shows that the timer entry itself is gone and not just
    // silent.
    EXPECT_TRUE(timers->Timers().empty());
}

// The observer stores Name and Type in a global that the script then checks: 'hello' with Type
// 'open' gives 'hello/open', and SendNotification('hello', nil, 'again') gives 'hello/again', its
// second argument being the body and its third the type. Writing Name must raise an error. The
// pattern 'read%-only' escapes the hyphen, which is a repetition mark in Lua patterns.
TEST_F(ScriptBindingsUseTest, NotificationsMadeInScriptsReachObservers) {
    auto* go = engine::GameObject::Create("Facade");
    // The Facade calls in the script need this live component; without one they raise the error
    // checked at the end of the test.
    go->AddComponent<shell::Facade>();
    lua.DoString(R"(
        got = nil
        Facade.RegisterObserver('hello', function(n) got = n.Name .. '/' .. n.Type; return true end)
        local n = Notification('hello')
        n.Type = 'open'
        Facade.NotifyObservers(n)
        assert(got == 'hello/open', got)
        assert(Facade.HasObserver('hello'))
        Facade.SendNotification('hello', nil, 'again')
        assert(got == 'hello/again', got)
        local ok, err = pcall(function() n.Name = 'x' end)
        assert(not ok and err:find('read%-only'), err)
    )");
    // Immediate destruction, so the next script already finds the Facade gone.
    engine::GameObject::DestroyImmediate(go);
    // The function is still found on the class table after the object is gone; it is the call that
    // fails, with an error a script can catch.
    lua.DoString(R"(
        local ok, err = pcall(Facade.HasObserver, 'hello')
        assert(not ok and err:find('Facade does not exist'), err)
    )");
}

TEST_F(ScriptBindingsUseTest, EffectActionsAndLoggingFromScripts) {
    auto* go = engine::GameObject::Create("fx");
    auto* fx = go->AddComponent<shell::FxEventDispatcher>();
    // PushWatched leaves the script's handle on the Lua stack. The LuaRef takes hold of it at -1
    // before the Pop, so the handle survives while the stack returns to its former height.
    script::PushWatched(lua.L(), fx);
    script::LuaRef ref(lua.L(), -1);
    script::api::Pop(lua.L(), 1);
    lua.SetGlobal("fx", ref);
    lua.DoString("ended = nil; fx.onFxEndAction = function(d) ended = d end");
    // Fired from C++, the action receives the dispatcher as its argument, and it must compare
    // equal to the handle the script already holds.
    fx->OnFxEnd();
    lua.DoString("assert(ended == fx, 'the dispatcher itself')");

    // The capture has to exist before the log call. The placeholders fill by position: 'blink', 3
    // and 0.5 give "blink times:3 0.5", with the whole number printed without a decimal part.
    bbtest::LogCapture cap;
    lua.DoString("DebugUtil.MyLog('{0} times:{1} {2}', 'blink', 3, 0.5)");
    EXPECT_TRUE(cap.Contains("blink times:3 0.5")) << cap.Joined();
    engine::GameObject::DestroyImmediate(go);
    // fx.OnFxEnd is looked up before pcall starts, so the lookup on the dead handle must still
    // succeed; the call then reports the destroyed object as a Lua error.
    lua.DoString("local ok, err = pcall(fx.OnFxEnd, fx); assert(not ok and err:find('destroyed'), err)");
}

// Any bound function called with missing or wrong arguments answers with a Lua error (or runs),
// never a crash. Strings are left out: they would name real files.
TEST_F(ScriptBindingsUseTest, BadArgumentsNeverCrashTheHost) {
    // Walks _G for tables whose metatable has __members and calls each function found there with
    // six argument sets, from none at all to nested tables. Reading a member is itself under
    // pcall, since a getter may raise. More than 500 calls means at least 84 functions were
    // reached, so an empty sweep cannot pass, and over half the calls must be refused. The chunk's
    // own variables stay local because adding a global during pairs(_G) is undefined in Lua.
    lua.DoString(R"(
        local calls, errors = 0, 0
        local variants = { {}, {0}, {0, 0, 0, 0, 0, 0, 0, 0}, {{}}, {true}, {{1, 2}, 0, {3}, 0, 1} }
        for name, cls in pairs(_G) do
            local mt = type(cls) == 'table' and getmetatable(cls)
            if mt and mt.__members then
                for _, member in ipairs(mt.__members(cls)) do
                    local ok, f = pcall(function() return cls[member] end)
                    if ok and type(f) == 'function' then
                        for _, args in ipairs(variants) do
                            calls = calls + 1
                            local fine, err = pcall(f, table.unpack(args))
                            if not fine then
                                errors = errors + 1
                                assert(type(err) == 'string' and #err > 0, name .. '.' .. member)
                            end
                        end
                    end
                end
            end
        end
        assert(calls > 500, calls)
        assert(errors > calls / 2, errors)
    )");
}

}  // namespace

namespace {
class EditorBindingsTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        scripting::BindAll(lua);
    }
    script::LuaState lua;
};

// The click travels from C++ through the handler list into the Lua closure, which reads itemId
// back from the C++ item, so the 7 set here must return as 7.
TEST_F(EditorBindingsTest, AScriptJoinsADragItemsClickListAndReadsItsFields) {
    auto* item = engine::GameObject::Create("item")->AddComponent<editor::drag::DragInstructItem>();
    item->itemId = 7;
    lua.SetGlobal("item", item);
    lua.DoString(R"(
        clicked = nil
        item.onClickItemHandler:Add(function(e) clicked = item.itemId end)
        item.durationThreshold = 2
    )");
    // Press, release, click: the order in which a real click reaches an item.
    engine::PointerEventData e;
    item->OnPointerDown(e);
    item->OnPointerUp(e);
    item->OnPointerClick(e);
    // Read as an optional, so a handler that never ran shows up as an empty value that differs
    // from 7.
    lua.DoString("return clicked").Push(lua.L());
    EXPECT_EQ(script::LuaValue<std::optional<int>>::Get(lua.L(), -1), 7);
    script::api::Pop(lua.L(), 1);
    // The script assigned the integer 2; it must arrive in the C++ float field.
    EXPECT_FLOAT_EQ(item->durationThreshold, 2);
    lua.DoString("item:OnBeginDrag(nil)");  // a script may drive the item itself
    EXPECT_TRUE(item->canDraging);
}
}  // namespace
