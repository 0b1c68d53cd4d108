/*
 * Checks the layer that guards calls and forwards them to a replaceable bridge. Most tests go
 * through CallManager to AndroidCall and on to the recording host, where method names and
 * arguments are read back. With the bridge set to null the same calls must give fixed fallbacks
 * and leave the host untouched. The delayed hiding of the splash, driven by stepping frames, and
 * the opening of web addresses are tested on their own.
 */
#include <gtest/gtest.h>

#include "RecordingHost.h"
#include "host/CallManager.h"
#include "platform/engine/core/AppVersion.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/FrameLoop.h"
#include "resources/ResUtil.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using hostactivity::HostArgs;

namespace {

class CallManagerTest : public bbtest::LoopTest {
protected:
    std::shared_ptr<bbtest::RecordingHost> hostAct;
    host::CallManager* cm = nullptr;
    std::vector<std::string> opened;
    void SetUp() override {
        LoopTest::SetUp();
        hostAct = bbtest::RecordingHost::Install();
        cm = engine::GameObject::Create("CallManager")->AddComponent<host::CallManager>();
        // Awake installs the default opener, so this replacement has to come after the component
        // is added. It records the address and starts nothing.
        cm->urlOpener = [this](const std::string& u) {
            opened.push_back(u);
            return true;
        };
    }
    void TearDown() override {
        bbtest::RecordingHost::Uninstall();
        LoopTest::TearDown();
    }
};

}  // namespace

TEST_F(CallManagerTest, CreatedWithTheAndroidBridge) {
    EXPECT_EQ(host::CallManager::instance(), cm);
    EXPECT_EQ(cm->mInsCall(), host::AndroidCall::AndroidCallIns());
    EXPECT_EQ(cm->machineType, 1);
    EXPECT_EQ(cm->appSystemType, 0);
    // Only one CallManager may exist; adding a second throws even on another scene object.
    EXPECT_THROW(engine::GameObject::Create("Other")->AddComponent<host::CallManager>(), std::runtime_error);
}

TEST_F(CallManagerTest, STM32HandleVersion) {
    struct Case {
        const char* host;
        const char* want;
    };
    // Each dotted field is read as decimal and written as two lower-case hex digits: 10 becomes
    // 0a, 255 becomes ff. A field that is no number, such as x, becomes 00. The number of fields
    // is kept, and an empty text counts as one field.
    for (auto c : {Case{"1.x.3.4", "01.00.03.04"}, Case{"1.2.10.255", "01.02.0a.ff"}, Case{"4.8.1.9", "04.08.01.09"},
                   Case{"", "00"}, Case{"7", "07"}}) {
        hostAct->results["Holm2Platform_GetSTM32Version"] = std::string(c.host);
        EXPECT_EQ(cm->GetSTM32HandleVersion(), c.want) << c.host;
    }
    hostAct->results.erase("Holm2Platform_GetSTM32Version");
    // When the host answers nothing, a fixed upper-case text is returned, which differs from the
    // 00 fields given for unreadable input.
    EXPECT_EQ(cm->GetSTM32HandleVersion(), "FF.FF.FF.FF");
    cm->SetInsCall(nullptr);
    EXPECT_EQ(cm->OnGetSTM32Version(), std::optional<std::string>("1.0.0.0"));
    EXPECT_EQ(cm->GetSTM32HandleVersion(), "01.00.00.00");
}

TEST_F(CallManagerTest, EmptyDataMakesNoHostCall) {
    cm->SendData({});
    cm->SendData8686({});
    EXPECT_TRUE(hostAct->calls.empty());
    cm->SendData({0xAA});
    cm->SendData8686({0x55});
    // This one makes no host call even with data: the count below stays at two.
    cm->SendData8890({0x01});
    ASSERT_EQ(hostAct->calls.size(), 2u);
    EXPECT_EQ(hostAct->calls[0].method, "Holm2Platform_SendData");
    EXPECT_EQ(hostAct->calls[1].method, "Holm2Platform_SendData8686");
}

TEST_F(CallManagerTest, ForwardsToTheBridge) {
    // The two -1 values do not reach the host, and 10 and 3 arrive ahead of the path.
    cm->SendCustomBinDFile("/fw.bin", -1, -1, 10, 3);
    EXPECT_EQ(hostAct->Last("Holm2Platform_SendCeridaData")->args, (HostArgs{10, 3, std::string("/fw.bin")}));
    cm->OpenRTSP(true, false, 10.7f, 20.2f, 300.9f, 200.0f, -5.5f, 0);
    EXPECT_EQ(hostAct->Last("Holm2Platform_OpenRTSP")->args, (HostArgs{true, false, 10, 20, 300, 200, -5, 0}));
    cm->OpenScanning(1);
    EXPECT_EQ(hostAct->Last("Holm2Platform_StartScanning")->args, (HostArgs{std::string("1")}));
    cm->OnOpenHeartBeat();
    cm->OnCloseHeartBeat();
    // Closing the app reaches the host under another name, QuitApplication.
    cm->OnCloseApp();
    EXPECT_EQ(hostAct->Count("Holm2Platform_OpenHeartBeat"), 1);
    EXPECT_EQ(hostAct->Count("Holm2Platform_CloseHeartBeat"), 1);
    EXPECT_EQ(hostAct->Count("Holm2Platform_QuitApplication"), 1);
    bbtest::LogCapture cap;
    cm->SendFileToRobot("/p", 4, 1);
    cm->QRCodeVellEnterBackground();
    cm->DisConnect();
    cm->CloseAllSocket();
    EXPECT_TRUE(cap.Contains("callManager---filePath:/p  fileType:4"));
    EXPECT_TRUE(cap.Contains("QRCodeVellEnterBackground***********"));
    EXPECT_TRUE(cap.Contains("DisConnect"));
    EXPECT_TRUE(cap.Contains("DisConnectScanning"));
    EXPECT_EQ(hostAct->Count("Holm2Platform_ScanLibEnterBackground"), 1);
}

TEST_F(CallManagerTest, FallbacksWithoutABridge) {
    // Removes the bridge while the host stays registered, so a call that reached the host by some
    // other way would show up in the record.
    cm->SetInsCall(nullptr);
    EXPECT_EQ(cm->GetPackVersionNum(), engine::PACKAGED_APP_VERSION);
    EXPECT_FALSE(cm->IsUserLogin("u"));
    EXPECT_FALSE(cm->UploadRobotInfo(1));
    EXPECT_FALSE(cm->JumpToVirtualApp("f"));
    EXPECT_FALSE(cm->JumpToChartlApp());
    EXPECT_FALSE(cm->JumpToScratchApp());
    EXPECT_EQ(cm->OnGetCeridaLanguage(), 0);
    EXPECT_EQ(cm->OnGetCereboVersion(), -1);
    EXPECT_EQ(cm->GetPackGroupUrl(), resources::ResUtil::GetLocalRootDirectory());
    EXPECT_TRUE(cm->IsChineseSimplifiedIOS());
    // Data that is not empty is dropped quietly here, because there is no bridge to take it.
    cm->SendData({1});
    cm->Photo();
    EXPECT_TRUE(hostAct->calls.empty());
    EXPECT_EQ(cm->GetShareFilePath(3), resources::ResUtil::GetRootPath("cerida"));
}

TEST_F(CallManagerTest, SplashHiddenATenthOfASecondAfterStart) {
    // The delay counts from the frame in which Start runs. Three further frames make 0.06 s, too
    // early; two more make 0.10 s and the splash is hidden.
    Frames(1, 0.02);  // Start runs in this frame
    Frames(3, 0.02);
    EXPECT_EQ(hostAct->Count("Holm2Platform_HideSplash"), 0);
    Frames(2, 0.02);
    EXPECT_EQ(hostAct->Count("Holm2Platform_HideSplash"), 1);
    // Another 0.2 s must not repeat the call: it is made once.
    Frames(10, 0.02);
    EXPECT_EQ(hostAct->Count("Holm2Platform_HideSplash"), 1);
}

TEST_F(CallManagerTest, OpenURLTakesWebAddressesOnly) {
    EXPECT_TRUE(cm->OpenURL("https://example.org/a?b=1"));
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a?b=1"});
    // A null opener means the address is refused; calling an empty std::function would throw
    // instead.
    cm->urlOpener = nullptr;
    EXPECT_FALSE(cm->OpenURL("https://example.org"));
    // The default opener refuses anything but a web address, before starting anything.
    cm->Awake();  // puts the default opener back
    // Two other schemes, a text that a command line would take for an option, and a web address
    // with a line break inside: the http prefix alone is not enough.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "-n", "http://a\nb"})
        EXPECT_FALSE(cm->OpenURL(bad)) << bad;
}
