/*
 * Drives the manager with the text callbacks a host would send and checks what its subscribers,
 * its getters, the log and the recorded host calls show afterwards. Most cases go through the Host
 * helper, which delivers at once on the test's thread; the threaded case uses Send, and its
 * messages wait for a frame. Each payload has its own small text format, so the tests pair good
 * arguments with malformed ones. The recording host has to be installed before the first frame,
 * because the manager announces itself to the host in that frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/input/Input.h"

#include "RecordingHost.h"
#include "host/CallManager.h"
#include "host/RecvDataManager.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/host/Base64.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using hostactivity::HostMessages;

namespace {

// A fresh recorder and fresh components are made for every test, so handlers added in one test are
// gone in the next. The two component pointers come from AddComponent and are not deleted here.
class RecvDataManagerTest : public bbtest::LoopTest {
protected:
    std::shared_ptr<bbtest::RecordingHost> hostAct;
    host::RecvDataManager* rdm = nullptr;
    host::CallManager* cm = nullptr;
    void SetUp() override {
        LoopTest::SetUp();
        // Goes in before the frame below, or the call that announces the object's name would pass
        // unrecorded and TellsTheHostItsName would find nothing.
        hostAct = bbtest::RecordingHost::Install();
        cm = engine::GameObject::Create("CallManager")->AddComponent<host::CallManager>();
        rdm = engine::GameObject::Create("RecvDataManager")->AddComponent<host::RecvDataManager>();
        Frames(1);  // Start: the host learns the object's name
    }
    void TearDown() override {
        bbtest::RecordingHost::Uninstall();
        LoopTest::TearDown();
    }
    // As the host calls back: by object name and method name, one text argument.
    void Host(const std::string& method, const std::string& arg) {
        // A fatal assertion in a helper leaves just the helper, so a failed delivery marks the
        // test as failed while the calling test runs on. Malformed arguments still count as
        // delivered: the format error cases pass through here too.
        ASSERT_TRUE(HostMessages::Deliver("RecvDataManager", method, arg));
    }
};

}  // namespace

TEST_F(RecvDataManagerTest, TellsTheHostItsName) {
    auto* c = hostAct->Last("Holm2Platform_InitScanLib");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->args, (hostactivity::HostArgs{std::string("RecvDataManager")}));
}

// The comparison respects case, and whatever differs from the exact word, even empty text, is
// reported as false. Repeats are passed on as well: the last three arguments give three separate
// false values.
TEST_F(RecvDataManagerTest, ConnectResultOnlyForTheExactWord) {
    std::vector<bool> seen;
    rdm->scanningResultHandler.Add([&](bool c) { seen.push_back(c); });
    for (const char* arg : {"Connect", "connect", "Connect", "DisConnect", "CONNECT", ""}) Host("Platform2Holm_OnConnectResultCB", arg);
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true, false, false, false}));
    EXPECT_FALSE(rdm->IsConnected());
    rdm->Platform2Holm_OnConnectResultCB("Connect");  // the connection controller reports directly
    EXPECT_TRUE(rdm->IsConnected());
}

TEST_F(RecvDataManagerTest, EmptyAddressKeepsThePreviousOne) {
    Host("Platform2Holm_OnGetIp", "192.0.2.7");
    Host("Platform2Holm_OnGetIp", "");
    // Empty text is no new address, so the getter still returns the one from the first call.
    EXPECT_EQ(rdm->ip(), "192.0.2.7");
}

// The argument is a path, a semicolon and a number, split at the last semicolon: "/d/a;b.bin;5"
// gives the path "/d/a;b.bin" and the result 5. The two callbacks treat a bad number differently:
// progress "abc" still reaches subscribers as 0, while result "ok" is dropped with a logged error.
TEST_F(RecvDataManagerTest, ProgressAndResultByPath) {
    std::vector<std::pair<float, std::string>> progress;
    std::vector<std::pair<int, std::string>> results;
    rdm->fileSendProgressHandler.Add([&](float p, const std::string& f) { progress.emplace_back(p, f); });
    rdm->onDownLoadFileResultHandler.Add([&](int r, const std::string& f) { results.emplace_back(r, f); });
    bbtest::LogCapture cap;
    Host("Platform2Holm_OnDownloadFileProgress", "/d/fw.bin;0.5");
    Host("Platform2Holm_OnDownloadFileProgress", "/d/fw.bin;abc");
    Host("Platform2Holm_OnDownloadFileProgress", "/d/fw.bin");  // no ";": malformed
    Host("Platform2Holm_OnDownLoadFileResult", "/d/fw.bin;1");
    Host("Platform2Holm_OnDownLoadFileResult", "/d/a;b.bin;5");  // a path holding ";"
    Host("Platform2Holm_OnDownLoadFileResult", "/d/fw.bin;ok");
    Host("Platform2Holm_OnDownLoadFileResult", "/d/fw.bin");
    ASSERT_EQ(progress.size(), 2u);
    // 0.5 has an exact binary form, so comparing floats for equality works here.
    EXPECT_EQ(progress[0], std::make_pair(0.5f, std::string("/d/fw.bin")));
    EXPECT_EQ(progress[1], std::make_pair(0.0f, std::string("/d/fw.bin")));
    EXPECT_EQ(results, (std::vector<std::pair<int, std::string>>{{1, "/d/fw.bin"}, {5, "/d/a;b.bin"}}));
    EXPECT_TRUE(cap.Contains("Platform2Holm_OnDownLoadFileResult /d/fw.bin;1"));
    // The three are the progress without a semicolon, the result "ok" and the result without a
    // semicolon. The progress "abc" adds none.
    EXPECT_EQ(cap.Count("format error"), 3);
}

// Four callbacks with four readings of their text. A photo result of "0" is a failure and other
// text is the picture's path, with the raw text handed on in both cases. A login value that is not
// a number never reaches the subscriber, so "yes" leaves the list at 3 alone.
TEST_F(RecvDataManagerTest, PhotoRunStateLoginAndVideoInfo) {
    std::vector<std::pair<bool, std::string>> photos;
    std::vector<bool> run;
    std::vector<int> login;
    std::vector<std::string> rtsp;
    rdm->photoResoultHandler.Add([&](bool r, const std::string& p) { photos.emplace_back(r, p); });
    rdm->onGetProgrammeRunStateHandler.Add([&](bool r) { run.push_back(r); });
    rdm->onUserLoginHandler.Add([&](int v) { login.push_back(v); });
    rdm->onRTSPInfoHandler.Add([&](const std::string& s) { rtsp.push_back(s); });
    Host("Platform2Holm_OnPhotoResult", "0");
    Host("Platform2Holm_OnPhotoResult", "/pics/1.jpg");
    Host("Platform2Holm_OnGetProgrammeRunState", "1");
    EXPECT_TRUE(rdm->IsProgramming());
    // The run state is true for "1"; the word "true" reads as false, and that clears IsProgramming
    // again.
    Host("Platform2Holm_OnGetProgrammeRunState", "true");
    Host("Platform2Holm_OnUserLoginHandler", "3");
    Host("Platform2Holm_OnUserLoginHandler", "yes");
    Host("Platform2Holm_OnRTSPInfoHandler", "rtsp://127.0.0.1/cam");
    EXPECT_EQ(photos, (std::vector<std::pair<bool, std::string>>{{false, "0"}, {true, "/pics/1.jpg"}}));
    EXPECT_EQ(run, (std::vector<bool>{true, false}));
    EXPECT_FALSE(rdm->IsProgramming());
    EXPECT_EQ(login, std::vector<int>{3});
    EXPECT_EQ(rtsp, std::vector<std::string>{"rtsp://127.0.0.1/cam"});
}

TEST_F(RecvDataManagerTest, RobotDataIsDecodedAndBadTextDropped) {
    std::vector<std::vector<uint8_t>> data, screen;
    rdm->receiveDataHandler.Add([&](const std::vector<uint8_t>& b) { data.push_back(b); });
    rdm->receiveScreenDataHandler.Add([&](const std::vector<uint8_t>& b) { screen.push_back(b); });
    bbtest::LogCapture cap;
    // Zero bytes inside and at the end show that the decoded data is carried by length and not cut
    // as a C string would be.
    std::vector<uint8_t> frame = {0xAA, 0x55, 0x00, 0x08, 0x10, 0xA0, 0x06, 0, 0, 0, 1, 0x00};
    Host("Platform2Holm_OnReveiveDataSuccessIn9999", hostactivity::Base64::Encode(frame));
    Host("Platform2Holm_OnReveiveDataSuccessIn9999", "not base64!");
    Host("Platform2Holm_OnReceiveScreenDataSuccess8686", hostactivity::Base64::Encode(std::vector<uint8_t>{1, 2, 3}));
    // Three characters cannot be a padded Base64 text, whose length is a multiple of four, so
    // subscribers hear nothing of it.
    Host("Platform2Holm_OnReceiveScreenDataSuccess8686", "AB=");
    // The braces have to reach the log unchanged: text from the host must not be taken as a format
    // pattern.
    Host("Platform2Holm_OnReveiveDataFailed", "timeout {0}");
    EXPECT_EQ(data, std::vector<std::vector<uint8_t>>{frame});
    EXPECT_EQ(screen, (std::vector<std::vector<uint8_t>>{{1, 2, 3}}));
    EXPECT_EQ(cap.Count("format error"), 2);
    EXPECT_EQ(cap.Count("Platform2Holm_OnReceiveScreenDataSuccess8686"), 2);  // the console line, the error
    EXPECT_TRUE(cap.Contains("Failed Get Data From Robot:timeout {0}"));
}

TEST_F(RecvDataManagerTest, ListsAreCalledOnlyWhenNotEmptyAndRemoveWorks) {
    Host("Platform2Holm_OnConnectResultCB", "Connect");  // nobody listening: no failure
    int n = 0;
    // Kept in a variable because Remove needs a delegate equal to the one added, and wrapping the
    // same lambda a second time would give an unequal one.
    engine::Delegate<void(bool)> d = [&](bool) { ++n; };
    rdm->scanningResultHandler.Add(d);
    Host("Platform2Holm_OnConnectResultCB", "Connect");
    EXPECT_TRUE(rdm->scanningResultHandler.Remove(d));
    Host("Platform2Holm_OnConnectResultCB", "Connect");
    // Of the three messages just the middle one arrives while the delegate is in the list.
    EXPECT_EQ(n, 1);
}

// The exception is caught on the way and its text logged. The delivery still reports success,
// since the helper asserts that.
TEST_F(RecvDataManagerTest, AThrowingSubscriberDoesNotEscape) {
    rdm->scanningResultHandler.Add([](bool) { throw std::runtime_error("subscriber broke"); });
    bbtest::LogCapture cap;
    EXPECT_NO_THROW(Host("Platform2Holm_OnConnectResultCB", "Connect"));
    EXPECT_TRUE(cap.Contains("subscriber broke"));
}

TEST_F(RecvDataManagerTest, PauseAndResumeOnlyAfterTheMainPage) {
    std::vector<bool> pauses;
    rdm->onApplicationPauseHandler.Add([&](bool p) { pauses.push_back(p); });
    // Until setEnterAppMainPage is called, a pause or resume is swallowed whole: neither the
    // subscribers nor the host hear of it.
    rdm->OnApplicationPause(true);
    rdm->OnApplicationPause(false);
    EXPECT_TRUE(pauses.empty());
    EXPECT_EQ(hostAct->Count("Holm2Platform_ScanLibEnterBackground"), 0);
    EXPECT_EQ(hostAct->Count("Holm2Platform_ScanLibEnterForward"), 0);
    rdm->setEnterAppMainPage();
    bbtest::LogCapture cap;
    // The engine's minimise/background report reaches the manager.
    engine::Input::InjectApplicationPause(true);
    engine::Input::InjectApplicationPause(false);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
    EXPECT_EQ(hostAct->Count("Holm2Platform_ScanLibEnterBackground"), 1);
    EXPECT_EQ(hostAct->Count("Holm2Platform_ScanLibEnterForward"), 1);
    // The two log lines are Chinese for entering the background and entering the foreground.
    EXPECT_TRUE(cap.Contains("======---进入后台---======"));
    EXPECT_TRUE(cap.Contains("=====--进入前台--===="));
}

TEST_F(RecvDataManagerTest, HostCallbacksArriveOnTheLoopInOrder) {
    std::vector<std::string> ips;
    std::vector<bool> conn;
    rdm->scanningResultHandler.Add([&](bool c) {
        conn.push_back(c);
        // Reading the address inside the handler proves the order: each connect result must find
        // the address sent just before it already stored.
        ips.push_back(rdm->ip());
    });
    std::thread t([] {
        HostMessages::Send("RecvDataManager", "Platform2Holm_OnGetIp", "127.0.0.11");
        HostMessages::Send("RecvDataManager", "Platform2Holm_OnConnectResultCB", "Connect");
        HostMessages::Send("RecvDataManager", "Platform2Holm_OnGetIp", "127.0.0.12");
        HostMessages::Send("RecvDataManager", "Platform2Holm_OnConnectResultCB", "DisConnect");
    });
    t.join();
    // After the join all four messages have been sent, so an empty list shows that sending does
    // not run handlers on the sender's thread. The single frame below then handles all of them.
    EXPECT_TRUE(conn.empty());
    Frames(1);
    EXPECT_EQ(conn, (std::vector<bool>{true, false}));
    EXPECT_EQ(ips, (std::vector<std::string>{"127.0.0.11", "127.0.0.12"}));
}

TEST_F(RecvDataManagerTest, UnknownCallbackIsIgnored) {
    // Calls the manager directly, as the helper would fail the test for a message nobody handles.
    EXPECT_FALSE(rdm->OnHostMessage("Platform2Holm_Nothing", "x"));
}
