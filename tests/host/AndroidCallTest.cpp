/*
 * Checks the bridge that turns typed calls into named host methods with boxed arguments.
 * AndroidCall hands its calls to the registered host activity, here a recording double that stores
 * method and arguments and answers from a table. A test therefore prepares results, makes the
 * calls and then inspects the record. Covered are names, argument order and conversion, results,
 * host errors, and the defaults used when no host is registered. IOSCall is tested alongside as a
 * stub whose calls leave that record empty.
 */
#include <gtest/gtest.h>

#include "RecordingHost.h"
#include "host/AndroidCall.h"
#include "host/IOSCall.h"
#include "platform/engine/scene/GameObject.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using hostactivity::HostArgs;
using hostactivity::HostBytes;
using hostactivity::HostValue;

namespace {

class AndroidCallTest : public bbtest::LoopTest {
protected:
    std::shared_ptr<bbtest::RecordingHost> hostAct;
    host::AndroidCall* call = nullptr;
    void SetUp() override {
        LoopTest::SetUp();
        hostAct = bbtest::RecordingHost::Install();
        call = host::AndroidCall::AndroidCallIns();
    }
    void TearDown() override {
        bbtest::RecordingHost::Uninstall();
        LoopTest::TearDown();
    }
    // Looks up the latest call of the method and throws if there was none, so the test fails with
    // the method's name instead of following a null pointer. The reference points into the record,
    // which the next host call may move, so use it at once.
    const HostArgs& ArgsOf(const std::string& method) {
        auto* c = hostAct->Last(method);
        if (!c) throw std::runtime_error("no call of " + method);
        return c->args;
    }
};

}  // namespace

TEST_F(AndroidCallTest, OneSceneObjectNamedAndroidCall) {
    EXPECT_EQ(host::AndroidCall::AndroidCallIns(), call);
    ASSERT_TRUE(call->gameObject());
    EXPECT_EQ(call->gameObject()->name(), "AndroidCall");
    auto* ios = host::IOSCall::IOSCallIns();
    EXPECT_EQ(ios->gameObject()->name(), "IOSCallInstance");
    EXPECT_EQ(host::IOSCall::IOSCallIns(), ios);
}

TEST_F(AndroidCallTest, MethodsNamesAndArgumentsInTheHostsOrder) {
    std::vector<uint8_t> frame = {0xAA, 0x55, 1};
    call->SendData(frame, 1234);
    call->SendData8686(frame, 0);
    call->StartScanning(1);
    call->SetRobotType(7);
    call->ScanLibEnterForward();
    call->SendCeridaFile("/x/fw.bin", 99, 8, 10, 3);
    call->SendCereboFile("/x/b.bin", 99, 8, 14, 5);
    call->SendFileToRobot("/x/p.bin");
    call->SendFileToRobot("/x/q.bin", 4, 1);
    call->UploadRobotInfo(5);
    call->SwitchAppType(22);
    call->Photo();
    call->HideAndroidSplash();
    call->JumpToChartlApp();
    call->GetCereboVersion();

    EXPECT_EQ(ArgsOf("Holm2Platform_SendData"), (HostArgs{HostBytes(frame)}));  // the port is not passed
    EXPECT_EQ(ArgsOf("Holm2Platform_SendData8686"), (HostArgs{HostBytes(frame)}));
    // The number crosses as text, unlike the int arguments further down; the comparison covers the
    // kind of a value as well as its content.
    EXPECT_EQ(ArgsOf("Holm2Platform_StartScanning"), (HostArgs{std::string("1")}));
    EXPECT_EQ(ArgsOf("Holm2Platform_SetRobotType"), (HostArgs{std::string("7")}));
    // One empty string is passed, not an empty argument list.
    EXPECT_EQ(ArgsOf("Holm2Platform_ScanLibEnterForward"), (HostArgs{std::string()}));
    // The host's order differs from the C++ one: the last two numbers come first, then the path,
    // while 99 and 8 are not passed.
    EXPECT_EQ(ArgsOf("Holm2Platform_SendCeridaData"), (HostArgs{10, 3, std::string("/x/fw.bin")}));
    EXPECT_EQ(ArgsOf("Holm2Platform_SendCereboData"), (HostArgs{14, 5, std::string("/x/b.bin")}));
    // Both overloads use the same host method, so a lookup by name finds the later call. The
    // one-argument call is picked by position, the eighth made above; a call inserted before it
    // shifts this index.
    EXPECT_EQ(hostAct->calls[7].args, (HostArgs{std::string("/x/p.bin")}));
    EXPECT_EQ(ArgsOf("Holm2Platform_SendFileToRobot"), (HostArgs{std::string("/x/q.bin"), 4, 1}));
    EXPECT_EQ(ArgsOf("Holm2Platform_UploadRobotInfo"), (HostArgs{5}));
    EXPECT_EQ(ArgsOf("Holm2Platform_SwitchAppType"), (HostArgs{22}));
    // Several host names differ from the C++ ones: Photo arrives as RTSPCamera, GetCereboVersion
    // as GetBrainVersion.
    EXPECT_EQ(hostAct->Count("Holm2Platform_RTSPCamera"), 1);
    EXPECT_EQ(hostAct->Count("Holm2Platform_HideSplash"), 1);
    EXPECT_EQ(hostAct->Count("Holm2Platform_JumpToChartApp"), 1);
    EXPECT_EQ(hostAct->Count("Holm2Platform_GetBrainVersion"), 1);
}

TEST_F(AndroidCallTest, OpenRTSPDropsTheFractions) {
    // Fractions are cut toward zero, not rounded or floored: 300.9 becomes 300 and -5.5 becomes
    // -5.
    call->OpenRTSP(true, false, 10.7f, 20.2f, 300.9f, 200.0f, -5.5f, 0);
    EXPECT_EQ(ArgsOf("Holm2Platform_OpenRTSP"), (HostArgs{true, false, 10, 20, 300, 200, -5, 0}));
}

TEST_F(AndroidCallTest, ResultsOfTheHost) {
    hostAct->results["Holm2Platform_IsUserLogin"] = true;
    hostAct->results["Holm2Platform_GetCeridaLanguage"] = 2;
    hostAct->results["Holm2Platform_GetPackVersionNum"] = std::string("3.1.0.0");
    hostAct->results["Holm2Platform_GetSTM32Version"] = std::string("4.8.1.9");
    EXPECT_TRUE(call->IsUserLogin("u"));
    EXPECT_EQ(ArgsOf("Holm2Platform_IsUserLogin"), (HostArgs{std::string("u")}));
    EXPECT_EQ(call->GetCeridaLanguage(), 2);
    EXPECT_EQ(call->GetPackVersionNum(), "3.1.0.0");
    EXPECT_EQ(call->GetSTM32Version(), std::optional<std::string>("4.8.1.9"));
    // With no entry in the table the double returns an empty value, which becomes nullopt and
    // stays distinct from an empty string.
    hostAct->results.erase("Holm2Platform_GetSTM32Version");  // the host answers none
    EXPECT_EQ(call->GetSTM32Version(), std::nullopt);
    // A bool is expected here. The int 3 raises an error instead of being converted to true.
    hostAct->results["Holm2Platform_JumpToScratchApp"] = 3;  // a result of the wrong kind
    EXPECT_THROW(call->JumpToScratchApp(), hostactivity::HostCallError);
}

TEST_F(AndroidCallTest, HostErrorsReachTheCallerAndCallsAreLogged) {
    bbtest::LogCapture cap;
    hostAct->throwFor = "Holm2Platform_CloseRTSP";
    // The error passes through the bridge unchanged in type, and the call's log line has to be
    // there even though the host failed.
    EXPECT_THROW(call->CloseRTSP(), hostactivity::HostCallError);
    EXPECT_TRUE(cap.Contains("DoJavaCall: Holm2Platform_CloseRTSP"));
    call->PauseSendFileToRobot();
    EXPECT_TRUE(cap.Contains("android call:pause send file to robot"));
    call->SendFileToRobot("/a/b", 1, 2);
    EXPECT_TRUE(cap.Contains("android call:/a/b"));
    // The two overloads write different log texts, so each is checked separately.
    call->SendFileToRobot("/c/d");
    EXPECT_TRUE(cap.Contains("Format Data:/c/d"));
}

TEST_F(AndroidCallTest, WithoutAHostActivityCallsAreSkippedWithDefaults) {
    // The bridge object was created while a host was registered, yet it must notice that the host
    // has gone, so it cannot rely on one found earlier.
    bbtest::RecordingHost::Uninstall();
    bbtest::LogCapture cap;
    EXPECT_NO_THROW(call->SendData({1, 2}, 0));
    EXPECT_FALSE(call->IsUserLogin("x"));
    EXPECT_EQ(call->GetCereboVersion(), -1);
    // No host gives an empty string, while a host that answers nothing gives nullopt. CallManager
    // formats the two differently, as "00" and "FF.FF.FF.FF".
    EXPECT_EQ(call->GetSTM32Version(), std::optional<std::string>(""));
    EXPECT_TRUE(cap.Contains("no host activity"));
}

TEST_F(AndroidCallTest, IOSCallStub) {
    bbtest::LogCapture cap;
    auto* ios = host::IOSCall::IOSCallIns();
    EXPECT_EQ(ios->GetPackVersionNum(), "1.0.0.0");
    EXPECT_TRUE(ios->IsUserLogin(""));
    EXPECT_TRUE(ios->JumpToScratchApp());
    EXPECT_EQ(ios->GetCereboVersion(), 0);
    ios->SetRobotType(4);
    ios->SendFileToRobot("/f", 1, 1);
    EXPECT_TRUE(cap.Contains("robot type:4"));
    EXPECT_TRUE(cap.Contains("ioscall:/f"));
    // The recording host is still registered, so an empty record shows that the stub answered by
    // itself.
    EXPECT_TRUE(hostAct->calls.empty());
}
