// The start-up check against servers that redirect, force compression or fail: redirects and
// compressed replies are transparent, and every failed fetch says why in the log.
#include "e2e/HotUpdateEnv.h"

using namespace resources;
using bbtest::UpdateServer;
using Fault = UpdateServer::Fault;

namespace {

// Release 7 against packaged version 1, so each test has an update to find unless its server
// behaviour prevents it.
class HotUpdateServer : public bbtest::HotUpdateTest {
protected:
    void TwoFiles() {
        // The packaged folder is empty, so a file of the release found later in the hot-update
        // directory can only have come from the server.
        Package(Src("pkg"), 1);
        Put(Src("srv") + "/data/a.bin", std::string(70000, 'a'));
        Put(Src("srv") + "/lua/main.lua", "print('published')");
        Publish(Src("srv"), kApp, 7);
    }
    // Plays the user who accepts: waits for the question, presses Update and runs the check to its
    // end.
    void UpdateWhenAsked() {
        ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::NeedUpdate; }));
        View()->OnUpdateBtnClickHandler();
        ASSERT_TRUE(RunCheck());
    }
};

}  // namespace

TEST_F(HotUpdateServer, MovedAndCompressingServersStillUpdate) {
    struct Case {
        int status, hops;
        bool gzip;
    };
    // Five hops are still followed; the next test shows that six are too many.
    for (Case c : {Case{302, 1, false}, Case{301, 5, true}, Case{307, 2, true}}) {
        SCOPED_TRACE(std::to_string(c.status) + " x" + std::to_string(c.hops) + (c.gzip ? " gzip" : ""));
        // Each case gets fresh folders, servers and settings by running the fixture's own steps
        // again. The framework's TearDown then ends the last case.
        TearDown();
        SetUp();
        // SetUp leaves the count of the previous case, with which RunCheck would return after one
        // frame.
        completions = 0;
        TwoFiles();
        for (auto* s : {server.get(), admin.get()}) {
            s->SetRedirects(c.status, c.hops);
            s->SetForceGzip(c.gzip);
        }
        StartCheck();
        UpdateWhenAsked();
        EXPECT_EQ(mgr->LoadText("lua/main.lua"), "print('published')");
        EXPECT_TRUE(HotExists("data/a.bin"));
        EXPECT_TRUE(HotMatchesManifest());
        EXPECT_EQ(engine::PlayerPrefs::GetInt("res_verson", 1), 7);
        // Shows that the redirects really took place, so the case did not pass by plain replies.
        EXPECT_GT(server->RedirectCount(), 0);
        EXPECT_GT(admin->RedirectCount(), 0);
        EXPECT_FALSE(log->Contains("version error!"));
    }
}

TEST_F(HotUpdateServer, TooManyRedirectsFinishOfflineNamingTheStatus) {
    TwoFiles();
    // One hop more than the longest chain that the test above follows.
    server->SetRedirects(302, 6);
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(log->Contains("fetch failed: " + server->host() + "/g_googleplay/android/version.txt: "));
    EXPECT_TRUE(log->Contains("(HTTP/1.1 302)"));
    EXPECT_FALSE(log->Contains("version error!"));  // never read as the version file
    EXPECT_FALSE(HotExists("lua/main.lua"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("res_verson", 1), 1);
}

TEST_F(HotUpdateServer, EveryFailedFetchLogsWhy) {
    TwoFiles();
    const std::string base = server->host() + "/g_googleplay/android/";
    const std::string valid = admin->host() + "/api/v2/hotupdate/limit/valid";
    // One fault for the permission request, the version file and the manifest, so a further
    // attempt gets through and the check reaches the question. The data file gets three, which use
    // up its attempts and end in UpdateFail.
    admin->QueueFaults("/api/v2/hotupdate/limit/valid", {Fault::Refuse});
    server->QueueFaults("/g_googleplay/android/version.txt", {Fault::NotFound});
    server->QueueFaults("/g_googleplay/android/1.2.3/7/manifest.bin", {Fault::Refuse});
    server->QueueFaults("/g_googleplay/android/1.2.3/7/data/a.bin", {Fault::Corrupt, Fault::Drop, Fault::NotFound});
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::NeedUpdate; }));
    View()->OnUpdateBtnClickHandler();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::UpdateFail; }));
    // Each beside the line the pipeline writes anyway.
    EXPECT_TRUE(log->Contains(valid + "请求失败"));
    EXPECT_TRUE(log->Contains("fetch failed: " + valid + ": HTTP/1.1 500"));
    EXPECT_TRUE(log->Contains("fetch failed: " + base + "version.txt: HTTP/1.1 404"));
    EXPECT_TRUE(log->Contains("fetch failed: " + base + "1.2.3/7/manifest.bin: HTTP/1.1 500"));
    // One line per attempt, each with its own reason.
    const std::string file = "fetch failed: " + base + "1.2.3/7/data/a.bin: ";
    // The prefix ends after the file's address, so it counts this file's lines alone: one for each
    // of the three queued faults.
    EXPECT_EQ(log->Count(file), 3);
    EXPECT_EQ(log->Count(file + "md5 mismatch"), 1);
    EXPECT_EQ(log->Count(file + "Transferred a partial file"), 1);
    EXPECT_EQ(log->Count(file + "HTTP/1.1 404"), 1);
}

TEST_F(HotUpdateServer, UnreachableAdminServerLogsCurlsReason) {
    TwoFiles();
    admin.reset();  // nothing listens on its port any more
    StartCheck();
    ASSERT_TRUE(RunCheck());
    // One line for each of the three permission attempts. As none is answered, the update server
    // is never contacted.
    EXPECT_EQ(log->Count("请求失败"), 3);
    EXPECT_GE(log->Count("Couldn't connect to server"), 3);
    EXPECT_EQ(server->TotalRequests(), 0);
}

TEST_F(HotUpdateServer, BinaryRepliesNeverReachTheLog) {
    TwoFiles();
    std::string junk = "\x1f\x8b\x08";
    // The product exceeds a byte from i = 7 on (259 becomes 3), which spreads the values over
    // control characters and high bytes. With the three bytes before the loop this makes the 203
    // bytes named in the log.
    for (int i = 0; i < 200; ++i) junk += static_cast<char>(i * 37);
    server->SetFile("/g_googleplay/android/version.txt", junk);
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(log->Contains("remmote Version Content：(203 bytes, not text)"));
    // Read as unsigned, the bytes of the Chinese log texts are 0x80 or more and pass; as signed
    // chars they would be negative and fail the comparison with 0x20.
    for (const auto& line : log->Lines())
        for (unsigned char ch : line) ASSERT_TRUE(ch >= 0x20 || ch == '\t' || ch == '\n') << "control byte in: " << line.substr(0, 80);
}
