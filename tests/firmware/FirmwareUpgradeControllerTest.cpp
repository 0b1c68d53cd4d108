/*
 * Takes FirmwareUpgradeController through complete upgrades on a real notification bus and host
 * receiver, with recording doubles for the UI and the file bridge. Heartbeats carry the robot's
 * version to the controller, and host messages, delivered by name, carry connection changes,
 * progress and results. Reports move the status through the version checks, while popup answers
 * and transfer results move it through the transfers. Handled reports must lie half a second
 * apart, so most tests let 0.5 s of frames pass after each one.
 */
#include <gtest/gtest.h>

#include "FirmwareTestSupport.h"
#include "firmware/FirmwareUpgradeController.h"
#include "firmware/FirmwareUpgradeData.h"
#include "host/CallManager.h"
#include "host/RecvDataManager.h"
#include "platform/host/HostActivity.h"
#include "protocol/ConnectionResponses.h"
#include "protocol/FlashMessages.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/FrameLoop.h"
#include "resources/ResUtil.h"
#include "shell/Facade.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "shell/DebugUtil.h"
#include "ui/Localization.h"
#include "ui/LocalizationController.h"

using firmware::FirmwareUpgradeController;
using firmware::FirmwareUpgradeData;
using firmware::FirmwareUpgradeView;
using Status = firmware::FirmwareUpgradeStatus;

namespace {

// Builds the package text the controller compares the robot with: a header of versions and the
// firmware path, then one line per file. The number after a file's colon is 1 for Chinese, 2 for
// English and 3 for universal files. With nCn 4 and nUniversal 1 it lists six files, of which a
// Chinese robot needs five, as the English one is left out.
std::string Package(const std::string& version, int mt, int nCn = 2, int nUniversal = 1, const std::string& cnRes = "3",
                    const std::string& binPath = "") {
    std::string dir = FirmwareUpgradeData::PackageDirectory(mt);
    std::string t = "version:" + version + "\r\nbin_path:" + (binPath.empty() ? dir + "/fw.bin" : binPath) +
                    "\r\ncn_res_version:" + cnRes + "\r\nen_res_version:3\r\n";
    for (int i = 0; i < nCn; ++i) t += dir + "/cn/c" + std::to_string(i) + ".mp3:1|100\r\n";
    t += dir + "/en/e0.mp3:2|100\r\n";
    for (int i = 0; i < nUniversal; ++i) t += dir + "/u" + std::to_string(i) + ".bin:3|100\r\n";
    return t;
}

class FirmwareUpgradeControllerTest : public bbtest::LoopTest {
protected:
    std::shared_ptr<bbtest::RecordingFirmwareUi> ui = std::make_shared<bbtest::RecordingFirmwareUi>();
    // These three point to components that belong to their game objects; the fixture does not own
    // them.
    bbtest::RecordingBridge* bridge = nullptr;
    host::RecvDataManager* rdm = nullptr;
    FirmwareUpgradeController* fuc = nullptr;
    std::vector<protocol::Bytes> sentFrames;
    // The loader installed in SetUp reads this when it is called, so a test can still swap the
    // package after SetUp.
    std::string packageText;

    void SetUp() override {
        LoopTest::SetUp();
        // Texts come from the language files in the source tree, so tests can compare with the
        // real English wording. The loader has to be in place before SetLanguage needs it.
        ui::Localization::SetLoadFunction([](const std::string& lang, std::optional<ui::Localization::Bytes>&) {
            return std::optional<ui::Localization::Bytes>(
                bbtest::ReadBytes(bbtest::SourceDir() + "/resources/config/languages/" + lang + ".txt"));
        });
        ui::Localization::SetLanguage("English");
        firmware::FirmwareUi::Set(ui);
        // The package data is static, so whatever an earlier test loaded must go before this
        // test's loader is installed.
        FirmwareUpgradeData::Clear();
        FirmwareUpgradeData::SetTextLoader([this](const std::string&) { return packageText; });
        protocol::MessageConf::SetMachineType(8);
        packageText = Package("4.8.2.0", 8);

        auto* go = engine::GameObject::Create("services");
        go->AddComponent<shell::Facade>();
        go->AddComponent<protocol::MessageConf>();
        auto* mc = go->AddComponent<protocol::MessageController>();
        protocol::MessageController::HostLink link;
        // Frames meant for the robot end up in sentFrames, where the version request tests count
        // them.
        link.sendData = [this](const protocol::Bytes& b) { sentFrames.push_back(b); };
        mc->SetHostLink(link);
        auto* cm = go->AddComponent<host::CallManager>();
        bridge = engine::GameObject::Create("bridge")->AddComponent<bbtest::RecordingBridge>();
        cm->SetInsCall(bridge);
        rdm = engine::GameObject::Create("RecvDataManager")->AddComponent<host::RecvDataManager>();
        fuc = go->AddComponent<FirmwareUpgradeController>();
        Frames(1, 0.02);  // services start; the controller subscribes
        rdm->SetInsCall(nullptr);
        rdm->Platform2Holm_OnConnectResultCB("Connect");
        // 30 frames of 0.02 s make 0.6 s, more than the half second between handled reports, so a
        // test's first heartbeat is handled at once.
        Frames(30, 0.02);  // past the first half second of real time
    }
    // The localization, UI and package hooks are static and the text loader captures this fixture,
    // so they are cleared here before the fixture goes away.
    void TearDown() override {
        ui::Localization::Reset();
        firmware::FirmwareUi::Set(nullptr);
        FirmwareUpgradeData::SetTextLoader(nullptr);
        FirmwareUpgradeData::Clear();
        LoopTest::TearDown();
    }

    // A Cerida heartbeat reply on the bus, as the message controller publishes it.
    void Heartbeat(std::vector<uint8_t> stm32, int language = 0, int cn = 0, int en = 0) {
        auto r = std::make_shared<protocol::CeridaHeartbeatResponse>();
        // An empty vector stands for a heartbeat that carries no version, which makes the
        // controller ask for one.
        r->STM32Version = protocol::Bytes(stm32.begin(), stm32.end());
        r->languageType = uint8_t(language);
        r->audioCNVersion = cn;
        r->audioENVersion = en;
        // Subscribers run inside this call, so a test can read the new status right after it
        // without stepping a frame.
        shell::Facade::Instance()->SendNotification("CeridaHeartbeatResponse", r);
    }
    // A report, then 0.5 s of frames: each call is one handled report.
    void Report(std::vector<uint8_t> stm32, int language = 0, int cn = 0, int en = 0) {
        Heartbeat(std::move(stm32), language, cn, en);
        Frames(25, 0.02);
    }
    // As the host reports: by name, through RecvDataManager.
    void Progress(const std::string& path, const std::string& p) {
        hostactivity::HostMessages::Deliver("RecvDataManager", "Platform2Holm_OnDownloadFileProgress", path + ";" + p);
    }
    // Code 1 reports success; the tests use 3 and 5 as failures. The path tells the controller
    // which transfer is meant, so it has to equal strSendFilePath for the result to count.
    void Result(const std::string& path, int code) {
        hostactivity::HostMessages::Deliver("RecvDataManager", "Platform2Holm_OnDownLoadFileResult",
                                            path + ";" + std::to_string(code));
    }
    std::string Sandbox(const std::string& sub) { return resources::ResUtil::GetSandBoxPath(sub); }
    // Runs the firmware part for a robot at 4.8.1.9 up to FirmwareUpgradeComplete.
    void ThroughFirmware() {
        Report({4, 8, 1, 9});
        Report({4, 8, 1, 9});
        ASSERT_EQ(ui->popups.size(), 1u);
        ui->popups.back().ok();
        ASSERT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgrading);
        Result(fuc->strSendFilePath, 1);
        ASSERT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgradeComplete);
    }
};

}  // namespace

// A dropped report must not restart the interval: lastHeartbeatTime stays at the handled one. The
// reports after 0.2, 0.4 and 0.49 s therefore change nothing, and the one after 0.50 s is handled,
// so the limit itself is already enough.
TEST_F(FirmwareUpgradeControllerTest, AtMostOneReportPerHalfSecond) {
    Heartbeat({4, 8, 1, 9});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckFirmwareVersion);
    double handled = fuc->lastHeartbeatTime();
    for (int i = 0; i < 2; ++i) {  // 0.2 s and 0.4 s later
        Frames(10, 0.02);
        Heartbeat({4, 8, 1, 9});
    }
    EXPECT_TRUE(ui->popups.empty());
    EXPECT_EQ(fuc->lastHeartbeatTime(), handled);
    Frames(4, 0.0225);  // 0.49 s after the handled one
    Heartbeat({4, 8, 1, 9});
    EXPECT_TRUE(ui->popups.empty()) << "0.49 s after a handled report nothing changes";
    Frames(1, 0.01);  // 0.50 s
    Heartbeat({4, 8, 1, 9});
    EXPECT_EQ(ui->popups.size(), 1u);
}

TEST_F(FirmwareUpgradeControllerTest, OldFirmwareTypeSkipsToTheEnd) {
    Report({3, 8, 1, 0});
    Report({3, 8, 1, 0});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgradeComplete);
    EXPECT_FALSE(fuc->IsUseAppFirmwareUpgrade());
    Report({3, 8, 1, 0});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckResVersion);
    Report({3, 8, 1, 0});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::ResUpgradeComplete);
    EXPECT_TRUE(ui->popups.empty());
    EXPECT_TRUE(bridge->files.empty());
}

TEST_F(FirmwareUpgradeControllerTest, VersionPredicates) {
    EXPECT_TRUE(fuc->isNewFirmwareType("4.8.1.0"));
    EXPECT_TRUE(fuc->isNewFirmwareType("1.107.0.0"));
    EXPECT_TRUE(fuc->isNewFirmwareType("0.113.0.0"));
    EXPECT_FALSE(fuc->isNewFirmwareType("3.8.1.0"));
    EXPECT_FALSE(fuc->isNewFirmwareType("4.9.1.0"));
    // The first four parts are compared as numbers and the first difference decides: 2 against 1
    // in the third part gives 1, and 1 against 10 gives -1. A fifth part is ignored, and fewer
    // than four parts throw.
    EXPECT_EQ(FirmwareUpgradeController::CompareSTM32Version("4.8.2.0", "4.8.1.9"), 1);
    EXPECT_EQ(FirmwareUpgradeController::CompareSTM32Version("4.8.1.0", "4.8.1.0.7"), 0);
    EXPECT_EQ(FirmwareUpgradeController::CompareSTM32Version("4.8.1.0", "4.8.10.0"), -1);
    EXPECT_THROW(FirmwareUpgradeController::CompareSTM32Version("4.8.1.0", "4.8.1"), std::exception);
    // A part that is no number and a missing version throw instead of returning false, so callers
    // must be ready to catch.
    EXPECT_THROW(fuc->isNewFirmwareType("4.x.1.0"), std::exception);
    EXPECT_THROW(fuc->isNewFirmwareType(std::nullopt), std::exception);
    EXPECT_TRUE(FirmwareUpgradeController::IsValidRobotType("4.8.2.0", 8));
    EXPECT_FALSE(FirmwareUpgradeController::IsValidRobotType("4.8.2.0", 107));
    EXPECT_FALSE(FirmwareUpgradeController::isNeedUpdateAudioRes("4.114.0.0"));
    // The pair holds the appType and fileForm passed to SendCeridaFile for the firmware file, so
    // type 8 sends with 10 and 3. Types 10 and 16 both get 1 and -1.
    EXPECT_EQ(FirmwareUpgradeController::TransferKind(8), std::make_pair(10, 3));
    EXPECT_EQ(FirmwareUpgradeController::TransferKind(114), std::make_pair(10, 3));
    EXPECT_EQ(FirmwareUpgradeController::TransferKind(9), std::make_pair(16, 7));
    EXPECT_EQ(FirmwareUpgradeController::TransferKind(10), std::make_pair(1, -1));
    EXPECT_EQ(FirmwareUpgradeController::TransferKind(54), std::make_pair(21, 12));
    EXPECT_EQ(FirmwareUpgradeController::TransferKind(16), std::make_pair(1, -1));
}

TEST_F(FirmwareUpgradeControllerTest, NewerPackagePromptsThenTransfersTheFirmware) {
    Report({4, 8, 1, 9});
    Report({4, 8, 1, 9});
    ASSERT_EQ(ui->popups.size(), 1u);
    EXPECT_EQ(ui->popups[0].title, ui::Localization::Get("ui.robot_common.prompt"));
    EXPECT_EQ(ui->popups[0].msg, ui::Localization::Get("ui.firmware_upgrade.need_upgrade"));
    EXPECT_EQ(ui->popups[0].type, ui::PopupType::OkCancelType);
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckFirmwareVersion);
    Report({4, 8, 1, 9});
    EXPECT_EQ(ui->popups.size(), 2u) << "asked again until answered";

    ui->popups.back().ok();
    ASSERT_EQ(bridge->files.size(), 1u);
    // Machine type 8 has the two-digit directory 08, and the bridge receives the sandbox path
    // rather than the package's relative one.
    std::string fw = Sandbox("extenddatas/cerida/08/fw.bin");
    EXPECT_EQ(bridge->files[0].path, fw);
    EXPECT_EQ(bridge->files[0].appType, 10);
    EXPECT_EQ(bridge->files[0].fileForm, 3);
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgrading);

    // The host reports a fraction: 0.5 reaches the slider unchanged and appears as 50% in the tip
    // and 50.00% in the progress text. The progress message is also what brings the view up.
    Progress(fw, "0.5");
    auto* view = FirmwareUpgradeView::firmwareUpgradeView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->tips(), shell::DebugUtil::Format(ui::LocalizationController::Get("ui.firmware_upgrade.upgrading"), 50.0f));
    EXPECT_EQ(view->tips(), "Updating your robot… 50%");
    EXPECT_EQ(view->progressText(), "50.00%");
    EXPECT_FLOAT_EQ(view->slider->value(), 0.5f);
    EXPECT_EQ(view->progressTxt->text(), "50.00%");
    Progress("/elsewhere/other.bin", "0.9");
    EXPECT_FLOAT_EQ(view->progress(), 0.5f) << "another transfer's progress is ignored";

    Result(fw, 1);
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgradeComplete);
    EXPECT_EQ(ui->toasts, std::vector<std::string>{ui::Localization::Get("ui.firmware_upgrade.upgraded")});
    EXPECT_FALSE(ui->ViewOpen());
    EXPECT_EQ(ui->popupCloses, 1);
    // With the path emptied, a later message about this file no longer matches a running transfer.
    EXPECT_TRUE(fuc->strSendFilePath.empty());
}

// A failure goes back to CheckFirmwareVersion and not to None, and checking stays on, so a single
// further report is enough to prompt again.
TEST_F(FirmwareUpgradeControllerTest, FailedFirmwareTransferAsksAgain) {
    Report({4, 8, 1, 9});
    Report({4, 8, 1, 9});
    ui->popups.back().ok();
    Result(fuc->strSendFilePath, 5);
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckFirmwareVersion);
    EXPECT_EQ(ui->toasts, std::vector<std::string>{ui::Localization::Get("ui.firmware_upgrade.firmware_upgrading_failed")});
    Report({4, 8, 1, 9});
    EXPECT_EQ(ui->popups.size(), 2u);
}

TEST_F(FirmwareUpgradeControllerTest, EqualOrShorterVersions) {
    packageText = Package("4.8.1.0", 8);
    Report({4, 8, 1, 0});  // None -> CheckFirmwareVersion
    fuc->OnGetSTM32VersionHandler(std::string("4.8.1.0.7"));
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgradeComplete);
    EXPECT_TRUE(ui->popups.empty());

    // The status is put back by hand and half a second passes, so that the next version is really
    // checked.
    fuc->firmwareUpgradeStatus = Status::CheckFirmwareVersion;
    Frames(25, 0.02);
    bbtest::LogCapture cap;
    fuc->OnGetSTM32VersionHandler(std::string("4.8.1"));
    EXPECT_TRUE(cap.Contains("firmwareUpgrade: OnGetSTM32VersionHandler Exception"));
    EXPECT_FALSE(fuc->checkFirmwareUpgrade);
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckFirmwareVersion);
    Report({4, 8, 2, 0});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckFirmwareVersion) << "checking stopped";
}

// An empty package text ends like a malformed version, with a logged exception and checking
// switched off. Only Init is used here to switch it on again.
TEST_F(FirmwareUpgradeControllerTest, NoPackageStopsChecking) {
    packageText.clear();
    bbtest::LogCapture cap;
    Report({4, 8, 1, 9});
    Report({4, 8, 1, 9});
    EXPECT_TRUE(cap.Contains("firmwareUpgrade: OnGetSTM32VersionHandler Exception"));
    EXPECT_FALSE(fuc->checkFirmwareUpgrade);
    fuc->Init();
    EXPECT_TRUE(fuc->checkFirmwareUpgrade);
}

TEST_F(FirmwareUpgradeControllerTest, Type114GetsTheFirmwarePromptButNoResourceCheck) {
    // The machine type and the package have to change together, since the second part of the
    // package version must match the type.
    protocol::MessageConf::SetMachineType(114);
    packageText = Package("4.114.2.0", 114);
    Report({4, 114, 1, 0});
    Report({4, 114, 1, 0});
    ASSERT_EQ(ui->popups.size(), 1u);
    ui->popups[0].ok();
    EXPECT_EQ(bridge->files.at(0).appType, 10);
    Result(fuc->strSendFilePath, 1);
    // The robot now reports the packaged version. The next two reports pass through the resource
    // step without a popup, because isNeedUpdateAudioRes is false for 4.114 versions.
    Report({4, 114, 2, 0});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckResVersion);
    Report({4, 114, 2, 0});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::ResUpgradeComplete);
    EXPECT_EQ(ui->popups.size(), 1u);
}

// Language 0 selects the Chinese files and the universal one and leaves the English one out. Each
// result decides the next send: success moves on to the next file, failure repeats the same one.
// Three files with one failure therefore make four sends.
TEST_F(FirmwareUpgradeControllerTest, ThreeResourceFilesOneByOneWithAResend) {
    ThroughFirmware();
    Report({4, 8, 2, 0}, 0, 1, 0);  // FirmwareUpgradeComplete -> CheckResVersion
    Report({4, 8, 2, 0}, 0, 1, 0);  // resource check: package 3 > robot 1
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckingResVersion);
    ASSERT_EQ(ui->popups.size(), 2u);
    EXPECT_EQ(ui->popups[1].msg, ui::Localization::Get("ui.firmware_upgrade.res_upgrade"));
    ASSERT_EQ(fuc->upgradeList().size(), 3u);  // two Chinese files and the universal one
    // The firmware file is already in the bridge's list, so only entries from this index on are
    // resource files.
    size_t before = bridge->files.size();
    ui->popups[1].ok();
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::ResUpgrading);
    auto sent = [&] {
        std::vector<std::string> v;
        for (size_t i = before; i < bridge->files.size(); ++i) v.push_back(bridge->files[i].path);
        return v;
    };
    std::string c0 = Sandbox("extenddatas/cerida/08/cn/c0.mp3"), c1 = Sandbox("extenddatas/cerida/08/cn/c1.mp3"),
                u0 = Sandbox("extenddatas/cerida/08/u0.bin");
    EXPECT_EQ(sent(), std::vector<std::string>{c0});
    // Resource files travel with 1 and 17, unlike the 10 and 3 of this machine type's firmware.
    EXPECT_EQ(bridge->files.back().appType, 1);
    EXPECT_EQ(bridge->files.back().fileForm, 17);
    Result(c0, 1);
    Result(c1, 3);  // failed: the same file again
    Result(c1, 1);
    EXPECT_EQ(sent(), (std::vector<std::string>{c0, c1, c1, u0}));
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::ResUpgrading);
    Result(u0, 1);
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::ResUpgradeComplete);
    EXPECT_EQ(ui->toasts.back(), ui::Localization::Get("ui.firmware_upgrade.upgrade_complete"));
    EXPECT_FALSE(ui->ViewOpen());
}

// Four Chinese files and one universal file make a total of 5. The tip counts finished files, so
// it says 2 after two successes while the third is under way. The slider shows the current file's
// own 0.25 and not the overall share.
TEST_F(FirmwareUpgradeControllerTest, ProgressShowsFilesDoneOfAll) {
    packageText = Package("4.8.2.0", 8, 4, 1);
    ThroughFirmware();
    Report({4, 8, 2, 0});
    Report({4, 8, 2, 0});
    ui->popups.back().ok();
    // strSendFilePath moves to the next file with each success, so it has to be read afresh for
    // every call.
    Result(fuc->strSendFilePath, 1);
    Result(fuc->strSendFilePath, 1);
    Progress(fuc->strSendFilePath, "0.25");
    auto* view = FirmwareUpgradeView::firmwareUpgradeView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->tips(), "Sending sounds to your robot… 2 of 5");
    EXPECT_FLOAT_EQ(view->slider->value(), 0.25f);
}

// For languages 2 and -1 both resource versions count as 0, so nothing is newer. The status still
// moves on to CheckingResVersion, but the queue stays empty, even without the universal file, and
// no popup opens.
TEST_F(FirmwareUpgradeControllerTest, UniversalOrNoLanguageQueuesNothing) {
    for (int lang : {2, -1}) {
        // Init clears what the previous round left; the status and language are then set directly
        // to start at the resource check.
        fuc->Init();
        fuc->firmwareUpgradeStatus = Status::CheckResVersion;
        fuc->firmwareLanguageType = lang;
        Frames(25, 0.02);
        bbtest::LogCapture cap;
        fuc->OnGetSTM32VersionHandler(std::string("4.8.2.0"));
        EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckingResVersion) << lang;
        EXPECT_TRUE(fuc->upgradeQueue().empty());
        // The second colon in this log text is a full-width character and has to be matched
        // exactly as written.
        EXPECT_TRUE(cap.Contains("new res version:0 remoteResVersion：0")) << lang;
    }
    EXPECT_TRUE(ui->popups.empty());
}

// The resource prompt's ok acts only in CheckingResVersion. In any other status, here the step
// before it, the call must neither send a file nor change the status.
TEST_F(FirmwareUpgradeControllerTest, ResourcePromptOkOnlyWhileCheckingResVersion) {
    fuc->firmwareUpgradeStatus = Status::CheckResVersion;
    fuc->OnFirmwareUpgradeFileSureHandler();
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckResVersion);
    EXPECT_TRUE(bridge->files.empty());
}

TEST_F(FirmwareUpgradeControllerTest, DisconnectionDuringTheTransferResets) {
    Report({4, 8, 1, 9});
    Report({4, 8, 1, 9});
    ui->popups.back().ok();
    ASSERT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgrading);
    Progress(fuc->strSendFilePath, "0.1");
    ASSERT_TRUE(ui->ViewOpen());
    hostactivity::HostMessages::Deliver("RecvDataManager", "Platform2Holm_OnConnectResultCB", "DisConnect");
    // Unlike a failed result, which returns to CheckFirmwareVersion, a lost connection goes back
    // to None, so the whole sequence starts over.
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::None);
    EXPECT_EQ(ui->toasts, std::vector<std::string>{ui::Localization::Get("ui.firmware_upgrade.firmware_upgrading_failed")});
    EXPECT_FALSE(ui->ViewOpen());
}

// A transfer cut by a disconnection or by the app going to the background ends in the failure
// toast of its kind and None; the interrupted file's late result is no success.
TEST_F(FirmwareUpgradeControllerTest, InterruptedTransfersEndInFailureNotSuccess) {
    // Each case pairs a transfer kind with an interruption; the toast key depends on the kind
    // alone.
    struct Case {
        const char* name;
        bool resources;
        std::function<void()> interrupt;
        const char* toast;
    };
    auto disconnect = [] {
        hostactivity::HostMessages::Deliver("RecvDataManager", "Platform2Holm_OnConnectResultCB", "DisConnect");
    };
    auto background = [this] {
        rdm->setEnterAppMainPage();
        engine::Input::onApplicationPause().Invoke(true);
    };
    const Case cases[] = {
        {"firmware, disconnection", false, disconnect, "ui.firmware_upgrade.firmware_upgrading_failed"},
        {"firmware, background", false, background, "ui.firmware_upgrade.firmware_upgrading_failed"},
        {"resources, disconnection", true, disconnect, "ui.firmware_upgrade.res_upgrading_failed"},
        {"resources, background", true, background, "ui.firmware_upgrade.res_upgrading_failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case may have left the link disconnected, so the connection and the
        // controller's state are renewed. The popups are cleared because the steps below expect
        // exact counts.
        rdm->Platform2Holm_OnConnectResultCB("Connect");
        fuc->Init();
        ui->popups.clear();
        ui->toasts.clear();
        if (c.resources) {
            ThroughFirmware();
            Report({4, 8, 2, 0}, 0, 1, 0);
            Report({4, 8, 2, 0}, 0, 1, 0);
            ASSERT_EQ(ui->popups.size(), 2u);
            ui->popups.back().ok();
            ASSERT_EQ(fuc->firmwareUpgradeStatus, Status::ResUpgrading);
            // With one file done and two left, the interruption falls in the middle of the queue,
            // which must be empty afterwards.
            Result(fuc->strSendFilePath, 1);  // one file of three over
        } else {
            Report({4, 8, 1, 9});
            Report({4, 8, 1, 9});
            ASSERT_EQ(ui->popups.size(), 1u);
            ui->popups.back().ok();
            ASSERT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgrading);
        }
        // Copied before the interruption, since the late result further down has to name this file
        // whatever the controller does with its own field.
        std::string interrupted = fuc->strSendFilePath;
        ASSERT_FALSE(interrupted.empty());
        Progress(interrupted, "0.4");
        ASSERT_TRUE(ui->ViewOpen());
        // The resource cases already hold the toast of the finished firmware part, so the list is
        // emptied to leave only what the interruption adds.
        ui->toasts.clear();

        c.interrupt();
        EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::None);
        EXPECT_EQ(ui->toasts, std::vector<std::string>{ui::Localization::Get(c.toast)});
        EXPECT_FALSE(ui->ViewOpen());
        EXPECT_TRUE(fuc->upgradeQueue().empty());

        Result(interrupted, 1);  // the host's late word on the interrupted file
        EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::None);
        EXPECT_EQ(ui->toasts.size(), 1u) << "no success toast after the failure";
        EXPECT_FALSE(ui->ViewOpen());
    }
}

// Cancel switches checking off, so later reports open nothing, and it clears the flag for a
// visible popup. A check started from scripts switches it on again.
TEST_F(FirmwareUpgradeControllerTest, CancelStopsCheckingUntilInit) {
    Report({4, 8, 1, 9});
    Report({4, 8, 1, 9});
    ui->popups.back().cancel();
    EXPECT_FALSE(fuc->checkFirmwareUpgrade);
    EXPECT_FALSE(fuc->isHasUpgradePopUpView);
    Report({4, 8, 1, 9});
    EXPECT_EQ(ui->popups.size(), 1u);
    fuc->CheckFirmwareUpgradeFromLua();  // back to None, then the version step runs
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckFirmwareVersion);
    // The script's check has already handled a version, so half a second must pass before the next
    // report counts.
    Frames(25, 0.02);
    Report({4, 8, 1, 9});
    EXPECT_EQ(ui->popups.size(), 2u);
}

// An up-to-date robot is reported to the user only when a script asked. The request sets
// bCheckFirmwareUpgradeFromLua, and the flag is cleared once the answer has been shown, so later
// automatic checks stay silent.
TEST_F(FirmwareUpgradeControllerTest, CheckFromScriptsSaysWhenCurrent) {
    Report({4, 8, 2, 0});
    Report({4, 8, 2, 0});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::FirmwareUpgradeComplete);
    EXPECT_TRUE(ui->toasts.empty()) << "the automatic check says nothing";
    fuc->CheckFirmwareUpgradeFromLua();
    Frames(25, 0.02);
    fuc->OnGetSTM32VersionHandler(fuc->STM32Version());
    EXPECT_EQ(ui->toasts, std::vector<std::string>{ui::Localization::Get("ui.robot_brain_view.isnewversion")});
    EXPECT_FALSE(fuc->bCheckFirmwareUpgradeFromLua);
}

TEST_F(FirmwareUpgradeControllerTest, HeartbeatWithoutVersionAsksForIt) {
    Heartbeat({});
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckFirmwareVersion);
    // The request does not leave within the heartbeat call; the message controller sends it during
    // the following frames.
    Frames(2, 0.02);
    ASSERT_EQ(sentFrames.size(), 1u);
    EXPECT_EQ(sentFrames[0][5], 17);
    EXPECT_EQ(sentFrames[0][6], 6);
    auto reply = std::make_shared<protocol::GetSTM32VersionResponse>();
    reply->STM32Version = {4, 8, 1, 9};
    // Only 0.04 s have passed since the heartbeat, yet the popup opens, so the half-second limit
    // does not hold back the answer to a version request.
    shell::Facade::Instance()->SendNotification("GetSTM32VersionResponse", reply);
    EXPECT_EQ(fuc->STM32Version(), std::optional<std::string>("4.8.1.9"));
    EXPECT_EQ(ui->popups.size(), 1u);
}

// A flood of heartbeats without a version queues one request, not one per heartbeat; an answer or
// the retry time lets the next heartbeat ask again.
TEST_F(FirmwareUpgradeControllerTest, HeartbeatFloodAsksForTheVersionOnce) {
    // No frame runs between these heartbeats, so they all arrive while the first request is still
    // unanswered.
    for (int i = 0; i < 1000; ++i) Heartbeat({});
    Frames(60, 0.02);
    ASSERT_EQ(sentFrames.size(), 1u);
    auto reply = std::make_shared<protocol::GetSTM32VersionResponse>();
    // Even an answer without a version ends the wait, so what blocks a new request is the pending
    // one and not the missing version.
    shell::Facade::Instance()->SendNotification("GetSTM32VersionResponse", reply);  // answered, no version
    Heartbeat({});
    Frames(2, 0.02);
    EXPECT_EQ(sentFrames.size(), 2u) << "an answered request lets the next heartbeat ask again";
    // The second request is still open and the retry time has not passed, so this heartbeat adds
    // nothing.
    Heartbeat({});
    Frames(2, 0.02);
    EXPECT_EQ(sentFrames.size(), 2u);
    // The cast cuts off a fraction and the added frame makes sure the limit is passed: a retry
    // time of 1 s would give 51 frames, or 1.02 s.
    Frames(int(FirmwareUpgradeController::VERSION_REQUEST_RETRY / 0.02) + 1, 0.02);
    Heartbeat({});
    Frames(2, 0.02);
    EXPECT_EQ(sentFrames.size(), 3u) << "an unanswered request is asked again after the retry time";
}

// The path is checked when ok is pressed, not when the package is read, so the prompt still opens.
// The refused file never reaches the bridge, and the status stays at CheckFirmwareVersion instead
// of moving to FirmwareUpgrading.
TEST_F(FirmwareUpgradeControllerTest, PackagePathsMustStayInTheHotUpdateDirectory) {
    packageText = Package("4.8.2.0", 8, 1, 0, "3", "../../../etc/passwd");
    Report({4, 8, 1, 9});
    Report({4, 8, 1, 9});
    bbtest::LogCapture cap;
    ui->popups.back().ok();
    EXPECT_TRUE(bridge->files.empty());
    EXPECT_EQ(fuc->firmwareUpgradeStatus, Status::CheckFirmwareVersion);
    EXPECT_TRUE(cap.Contains("unsafe path"));
}

TEST_F(FirmwareUpgradeControllerTest, ProgressViewFormat) {
    FirmwareUpgradeView::OpenView("tip", 1.0f);
    auto* view = FirmwareUpgradeView::firmwareUpgradeView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->progressText(), "100.00%");
    EXPECT_EQ(view->tipsTxt->text(), "tip");
    // The fraction is multiplied by 100 and shown with two decimals, so 0.0314 gives 3.14%. The
    // second call updates the view already held without asking the UI service again, which keeps
    // viewOpens at 1.
    FirmwareUpgradeView::OpenView("tip 2", 0.0314f);
    EXPECT_EQ(FirmwareUpgradeView::firmwareUpgradeView(), view) << "one view held";
    EXPECT_EQ(view->progressText(), "3.14%");
    EXPECT_EQ(ui->viewOpens, 1);
}
