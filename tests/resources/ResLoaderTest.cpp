/*
 * Exercises the download queue of the resource manager against a local HTTP server that can be
 * told to misbehave. A test serves a file, lists it in the remote manifest, pushes a ResLoaderObj
 * and calls TryLoadRes; from there the work advances only as frames are run. Outcomes arrive
 * through the complete and error actions, which the fixture records in two vectors. Request counts
 * on the server and lines in the log show how many attempts were made and why they ended.
 */
#include "resources/ResLoader.h"

#include "resources/EncryptUtil.h"
#include "resources/FileLoader.h"
#include "resources/ResTestEnv.h"
#include "support/UpdateServer.h"

using namespace resources;
using bbtest::UpdateServer;
using Fault = UpdateServer::Fault;

namespace {

class ResLoaderTest : public bbtest::ResTest {
protected:
    void SetUp() override {
        ResTest::SetUp();
        server = std::make_unique<UpdateServer>();
        // Serve writes into this manifest through the optional, so it has to hold a value before
        // the first call.
        mgr->remoteManifest = ManifestInfo{};
        // The names are kept in order of arrival, so tests can check sequence as well as number.
        mgr->completeAction.Add([this](const std::string& s) { completed.push_back(s); });
        mgr->errorAction.Add([this](const std::string& s, const ResLoaderObj&) { failed.push_back(s); });
    }
    void TearDown() override {
        server.reset();
        ResTest::TearDown();
    }
    // Serves `sub` + ".ab" with content and lists it in the remote manifest.
    void Serve(const std::string& sub, const std::string& content, bool list = true) {
        server->SetFile("/" + sub + ".ab", content);
        // Without a listing the server still delivers the file, but the client has no entry to
        // check it against.
        if (!list) return;
        AssetInfo a;
        a._subPath = sub;
        a._suffix = ".ab";
        // Hash and length come from the served content, so a mismatch can arise only when a fault
        // alters the bytes on the way.
        a._md5 = EncryptUtil::String2MD5(content);
        a._length = static_cast<int64_t>(content.size());
        mgr->remoteManifest->assetDic.Set(sub, a);
    }
    ResLoaderObj Obj(const std::string& sub, uint8_t prior = 0, uint8_t tries = 3) {
        return ResLoaderObj(server->host() + "/" + sub + ".ab", sub, prior, tries, ".ab");
    }
    // Looks on disk, not at the callbacks, so a completion without a stored file does not go
    // unnoticed.
    bool Stored(const std::string& sub) {
        std::string full;
        return ResUtil::ExistsInTempDirectory(sub + ".ab", full);
    }

    std::unique_ptr<UpdateServer> server;
    std::vector<std::string> completed, failed;
};

}  // namespace

TEST_F(ResLoaderTest, DuplicatePushesAreIgnoredOrAnsweredAtOnce) {
    Serve("ui/a", "aaa");
    mgr->PushRes(Obj("ui/a"));
    mgr->PushRes(Obj("ui/a"));
    EXPECT_TRUE(log->Contains("加载重复：beforeLoad"));
    EXPECT_EQ(mgr->WaitingCount(), 1u);
    // This moves the entry from waiting to loading, so the same push now meets the second of three
    // duplicate checks; after completion it meets the third.
    mgr->TryLoadRes();
    mgr->PushRes(Obj("ui/a"));
    EXPECT_TRUE(log->Contains("加载重复：loading"));
    ASSERT_TRUE(RunUntil([&] { return !completed.empty(); }));
    EXPECT_EQ(server->RequestCount("/ui/a.ab"), 1);
    mgr->PushRes(Obj("ui/a"));
    EXPECT_TRUE(log->Contains("加载重复：loaded"));
    EXPECT_EQ(completed.size(), 2u);  // answered at once, nothing fetched
    EXPECT_EQ(server->RequestCount("/ui/a.ab"), 1);
}

TEST_F(ResLoaderTest, TwoErrorsThenSuccessGiveOneCompletion) {
    Serve("ui/a", "content of a");
    // Faults are used up one per request. The first two attempts fail and the third gets the real
    // file, which still fits within the three tries.
    server->QueueFaults("/ui/a.ab", {Fault::Refuse, Fault::Drop});
    mgr->PushRes(Obj("ui/a"));
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return !completed.empty() || !failed.empty(); }));
    // One more frame gives a stray second completion the chance to show up.
    Frame();
    EXPECT_EQ(completed, std::vector<std::string>{"ui/a"});
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(log->Count("加载失败…第"), 2);
    EXPECT_TRUE(log->Contains("_maxTryLoadNum:3]加载失败…第1次尝试加载"));
    EXPECT_TRUE(log->Contains("_maxTryLoadNum:3]加载失败…第2次尝试加载"));
    EXPECT_EQ(server->RequestCount("/ui/a.ab"), 3);
    EXPECT_TRUE(Stored("ui/a"));
}

TEST_F(ResLoaderTest, RetriesAreOneSecondApartOnTheLoop) {
    Serve("ui/a", "x");
    server->QueueFaults("/ui/a.ab", {Fault::Refuse});
    mgr->PushRes(Obj("ui/a"));
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return log->Contains("第1次尝试加载"); }));
    double failedAt = LoopTime();
    // Each attempt logs its address when it sends the request.
    const std::string url = server->host() + "/ui/a.ab";
    // The server counts requests only as they reach it, so the moment of sending is taken from the
    // log instead.
    auto sent = [&] {
        int n = 0;
        for (const auto& l : log->PlainLines()) n += l == url;
        return n;
    };
    ASSERT_TRUE(RunUntil([&] { return sent() == 2; }));
    // The wait is measured in loop time. The small allowance below is for rounding, and the 0.03
    // above leaves room for the 0.02 s frame in which the retry is noticed.
    EXPECT_GE(LoopTime() - failedAt, 1.0 - 1e-6);
    EXPECT_LT(LoopTime() - failedAt, 1.0 + 0.03);
}

TEST_F(ResLoaderTest, Md5MismatchWithVerificationOnAndOff) {
    Serve("ui/a", "the right bytes");
    // Three damaged answers use up all three tries. Only the first two are logged as failed
    // attempts; after the third the error action fires and nothing is stored.
    server->QueueFaults("/ui/a.ab", {Fault::Corrupt, Fault::Corrupt, Fault::Corrupt});
    mgr->PushRes(Obj("ui/a"));
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }));
    Frame();
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_TRUE(completed.empty());
    EXPECT_EQ(log->Count("md5校验失败…第"), 2);
    EXPECT_FALSE(Stored("ui/a"));

    // Clears what the failed load left in the queue, so the second half starts afresh with the
    // check turned off.
    mgr->RemoveResLoader();
    shell::ApplicationConfig::SetIsEncrypt(false);
    server->QueueFaults("/ui/a.ab", {Fault::Corrupt});
    mgr->PushRes(Obj("ui/a"));
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return !completed.empty(); }));
    EXPECT_TRUE(Stored("ui/a"));
    // Three requests from the first half and one from the second: without the check the damaged
    // answer is accepted at once.
    EXPECT_EQ(server->RequestCount("/ui/a.ab"), 4);
    std::string full;
    ResUtil::ExistsInTempDirectory("ui/a.ab", full);
    // The stored bytes differ from the served ones, which proves that the file was accepted
    // unchecked and did not simply arrive intact.
    EXPECT_NE(EncryptUtil::Bytes2MD5(*ResUtil::GetBytesFromLocal("temp_dir/ui/a.ab")), EncryptUtil::String2MD5("the right bytes"));
}

TEST_F(ResLoaderTest, NextFetchStartsOnTheFollowingFrame) {
    Serve("ui/a", "a");
    Serve("ui/b", "b");
    mgr->PushRes(Obj("ui/a"));
    mgr->PushRes(Obj("ui/b"));
    int64_t completedFrame = -1;
    // Added after the fixture's own handler and active for the first completion only. At that
    // moment ui/a has left the loading list while ui/b is still waiting.
    mgr->completeAction.Add([&](const std::string&) {
        if (completedFrame >= 0) return;
        completedFrame = engine::Time::frameCount();
        EXPECT_EQ(mgr->LoadingCount(), 0u);
        EXPECT_EQ(mgr->WaitingCount(), 1u);
    });
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return completedFrame >= 0; }));
    EXPECT_EQ(mgr->LoadingCount(), 0u);  // not started in the completing frame
    Frame();
    EXPECT_EQ(mgr->LoadingCount(), 1u);
    ASSERT_TRUE(RunUntil([&] { return completed.size() == 2; }));
}

TEST_F(ResLoaderTest, HigherPriorityStartsFirst) {
    Serve("ui/p0a", "1");
    Serve("ui/p5", "2");
    Serve("ui/p0b", "3");
    // The urgent entry is pushed second, so neither plain first-in nor last-in order would put it
    // at the front.
    mgr->PushRes(Obj("ui/p0a", 0));
    mgr->PushRes(Obj("ui/p5", 5));
    mgr->PushRes(Obj("ui/p0b", 0));
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return completed.size() == 3; }));
    ASSERT_FALSE(server->Requests().empty());
    EXPECT_EQ(server->Requests().front(), "/ui/p5.ab");
    EXPECT_EQ(completed.front(), "ui/p5");
}

TEST_F(ResLoaderTest, StalledServerFailsAfterFiveSecondsOfLoopTime) {
    Serve("ui/a", "a");
    server->QueueFaults("/ui/a.ab", {Fault::Stall});
    // A single try keeps the retry pause out of the measurement, leaving just the five-second
    // limit.
    mgr->PushRes(Obj("ui/a", 0, 1));
    double start = LoopTime();
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }, 400));
    double took = LoopTime() - start;
    EXPECT_GT(took, 5.0);
    EXPECT_LT(took, 5.1);
    EXPECT_TRUE(log->Contains("/ui/a.ab加载失败"));
}

TEST_F(ResLoaderTest, FileMissingFromRemoteManifestIsReportedAsError) {
    Serve("ui/unlisted", "x", false);
    mgr->PushRes(Obj("ui/unlisted"));
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }, 200));
    EXPECT_EQ(failed, std::vector<std::string>{"ui/unlisted"});
    EXPECT_FALSE(Stored("ui/unlisted"));
}

TEST_F(ResLoaderTest, UnsafeSubPathIsNeverStored) {
    server->SetFile("/evil.ab", "x");
    AssetInfo a;
    // The path climbs out of the storage directory. It is listed with a matching hash, so the path
    // itself is what stands in the way of storing it.
    a._subPath = "../../evil";
    a._md5 = EncryptUtil::String2MD5("x");
    mgr->remoteManifest->assetDic.Set(a._subPath, a);
    mgr->PushRes(ResLoaderObj(server->host() + "/evil.ab", "../../evil", 0, 3, ".ab"));
    mgr->TryLoadRes();
    ASSERT_TRUE(RunUntil([&] { return !failed.empty(); }, 200));
    EXPECT_FALSE(std::filesystem::exists(ResUtil::GetLocalRootDirectory() + "/../evil.ab"));
    EXPECT_TRUE(log->Contains("Save2Local:"));
}

TEST_F(ResLoaderTest, LoadThrowsWithoutObjectOrWhileLoading) {
    // The loader is attached directly, bypassing the queue, because the manager would give it an
    // object first.
    auto* l = mgr->loaderRoot()->AddComponent<ResLoader>();
    EXPECT_THROW(
        {
            try {
                l->Load();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "ResLoader:: you must set ResObj before Load");
                // Rethrown so that the outer check sees the exception type, after the message has
                // been compared here.
                throw;
            }
        },
        std::runtime_error);
    Serve("ui/a", "a");
    l->SetResObj(Obj("ui/a"));
    l->Load();
    // The first load has had no frame to finish in, so the loader is still busy.
    EXPECT_THROW(l->Load(), std::runtime_error);
}

TEST_F(ResLoaderTest, RemoveResLoaderDropsQueueSilently) {
    Serve("ui/a", "a");
    // The stalled answer keeps ui/a loading while ui/b waits, so the removal has to clear both
    // lists.
    server->QueueFaults("/ui/a.ab", {Fault::Stall});
    mgr->PushRes(Obj("ui/a"));
    mgr->PushRes(Obj("ui/b"));
    mgr->TryLoadRes();
    Frame();
    mgr->RemoveResLoader();
    EXPECT_EQ(mgr->WaitingCount() + mgr->LoadingCount(), 0u);
    // Callbacks that were already on their way would arrive in these frames; neither success nor
    // error may be reported for dropped entries.
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_TRUE(completed.empty());
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(mgr->loaderRoot()->components().size(), 0u);
}

TEST_F(ResLoaderTest, FileLoaderRetriesThreeTimesThenFails) {
    server->SetFile("/version.txt", "a:1.2.3\r\nb:7");
    std::shared_ptr<FileObj> got;
    int errors = 0;
    mgr->LoadFileFromRemote(server->host() + "/version.txt", nullptr, [&](std::shared_ptr<FileObj> f) { got = f; },
                            [&] { ++errors; });
    ASSERT_TRUE(RunUntil([&] { return got != nullptr; }));
    EXPECT_EQ(got->text, "a:1.2.3\r\nb:7");

    // One more refusal is queued than can be used, so the count of 3 shows that the loader gives
    // up by itself. As above, the last failure is not logged as an attempt.
    server->QueueFaults("/none.txt", {Fault::Refuse, Fault::Refuse, Fault::Refuse, Fault::Refuse});
    mgr->LoadFileFromRemote(server->host() + "/none.txt", nullptr, nullptr, [&] { ++errors; });
    ASSERT_TRUE(RunUntil([&] { return errors > 0; }));
    EXPECT_EQ(server->RequestCount("/none.txt"), 3);
    EXPECT_EQ(log->Count("none.txt加载失败…第"), 2);

    // An empty address fails too, but a frame later, so the error callback never runs inside the
    // call.
    mgr->LoadFileFromRemote("", nullptr, nullptr, [&] { ++errors; });
    EXPECT_EQ(errors, 1);  // starts on the next frame
    Frame();
    EXPECT_EQ(errors, 2);
}
