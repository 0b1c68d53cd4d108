/*
 * Runs one ResPreload pass over a packaged manifest in a temporary directory and checks its frame
 * pacing, its copy into the hot-update directory, its retries and its failure path. A test writes
 * the packaged files, creates the component, adds handlers and then calls CheckVersion, which may
 * do work before it returns, so a handler added later could miss an event. Results come back
 * through handlers and log lines while RunUntil steps the frames.
 */
#include "resources/ResPreload.h"

#include <filesystem>

#include "platform/engine/core/Paths.h"
#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ResTestEnv.h"

using namespace resources;

namespace {

class ResPreloadTest : public bbtest::ResTest {
protected:
    void SetUp() override {
        ResTest::SetUp();
        // The directory must exist before the variable names it. TearDown undoes the two in
        // reverse, so the variable is not left pointing at a deleted directory.
        packaged = std::make_unique<bbtest::TempDir>("bbpack");
        resourcesEnv.emplace("BOTBLOCKS_RESOURCES", packaged->str());
    }
    void TearDown() override {
        resourcesEnv.reset();
        packaged.reset();
        ResTest::TearDown();
    }
    // A packaged manifest with n files (and the files).
    void PackagedFiles(int n) {
        ManifestInfo m;
        m.appVersion = "1.2.3";
        m.version = "3";
        for (int i = 0; i < n; ++i) {
            // The key and _subPath leave out the suffix, which goes into _suffix: entry 0 is
            // data/f0, its file is data/f0.bin, and its length is the 6 bytes of "file 0".
            std::string sub = "data/f" + std::to_string(i);
            std::string content = "file " + std::to_string(i);
            FileUtil::ReplaceFile(ResUtil::GetPackagedPathByPlatform(sub + ".bin"), content.data(), content.size());
            AssetInfo a;
            a._subPath = sub;
            a._suffix = ".bin";
            a._md5 = EncryptUtil::String2MD5(content);
            a._length = static_cast<int64_t>(content.size());
            m.assetDic.Set(sub, a);
        }
        FileUtil::ReplaceFile(ResUtil::GetPackagedPathByPlatform("manifest.bin"), *ResUtil::GetBytesFromManifest(m));
    }
    // Returns the component idle and owned by its game object, so that a test can add handlers
    // before CheckVersion.
    ResPreload* Pass() {
        auto* p = engine::GameObject::Create("pass")->AddComponent<ResPreload>();
        p->resPathType = ResPathType::PackagedData;
        p->manifestPath = ResUtil::GetPackagedPathByPlatform("manifest.bin");
        return p;
    }
    std::unique_ptr<bbtest::TempDir> packaged;
    std::optional<bbtest::ScopedEnv> resourcesEnv;
};

}  // namespace

TEST_F(ResPreloadTest, ComparisonOf65EntriesSpreadsOverThreeFrames) {
    PackagedFiles(65);
    auto* p = Pass();
    int64_t comparedAt = -1, loadedAt = -1;
    int total = -1;
    p->checkedVersionHandler.Add([&](ResPreload*, int64_t, int n) {
        comparedAt = engine::Time::frameCount();
        total = n;
    });
    p->CheckVersion();  // a local file may load at once
    // Sampled here as well: if the manifest loaded inside the call, a first look after the next
    // frame would set loadedAt too late and make the difference too small.
    if (log->Contains("资源更新：remoteManifest加载成功:")) loadedAt = engine::Time::frameCount();
    ASSERT_TRUE(RunUntil([&] {
        if (loadedAt < 0 && log->Contains("资源更新：remoteManifest加载成功:")) loadedAt = engine::Time::frameCount();
        return comparedAt >= 0;
    }, 100));
    EXPECT_EQ(total, 65);
    ASSERT_GE(loadedAt, 0);
    EXPECT_GE(comparedAt - loadedAt, 2);  // waits after entries 30 and 60
    EXPECT_TRUE(log->Contains("资源更新：检查更新结束_totalLength:"));
}

TEST_F(ResPreloadTest, PackagedCopyFillsHotDirectoryAndStoresVersion) {
    PackagedFiles(3);
    auto* p = Pass();
    bool done = false;
    p->checkedVersionHandler.Add([](ResPreload* t, int64_t, int) { t->Preload(); });
    p->completeHandler.Add([&](ResPreload*) { done = true; });
    p->CheckVersion();
    p->CheckVersion();  // once per component
    ASSERT_TRUE(RunUntil([&] { return done; }, 200));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(mgr->LoadText("data/f" + std::to_string(i) + ".bin"), "file " + std::to_string(i));
    EXPECT_EQ(ResUtil::localResVersion(), 3);
    EXPECT_TRUE(log->Contains("资源更新：资源同步完成"));
    EXPECT_FALSE(mgr->remoteManifest);
}

TEST_F(ResPreloadTest, UnloadableManifestGivesNetErrorAfterFourAttempts) {
    // PackagedFiles is not called, so there is no manifest.bin to load and the attempts fail.
    auto* p = Pass();
    int netErrors = 0;
    p->netErrorHandler.Add([&] { ++netErrors; });
    p->CheckVersion();
    ASSERT_TRUE(RunUntil([&] { return netErrors > 0; }, 200));
    EXPECT_EQ(log->Count("资源更新：remoteManifest加载失败:"), 4);
}

TEST_F(ResPreloadTest, FileThatCannotBeCopiedFailsThePassAndKeepsTheOldVersion) {
    PackagedFiles(3);
    // A directory where data/f1.bin must go: the copy into the hot-update directory fails.
    std::filesystem::create_directories(ResUtil::GetSandBoxPath("data/f1.bin"));
    auto* p = Pass();
    bool done = false, failed = false;
    p->checkedVersionHandler.Add([](ResPreload* t, int64_t, int) { t->Preload(); });
    p->completeHandler.Add([&](ResPreload*) { done = true; });
    p->errorHandler.Add([&](ResPreload*) { failed = true; });
    p->CheckVersion();
    // Waiting for either outcome also ends the loop on a wrong success, which the checks below
    // then report.
    ASSERT_TRUE(RunUntil([&] { return done || failed; }, 200));
    EXPECT_TRUE(failed);
    EXPECT_FALSE(done);
    // The packaged manifest says 3; a failed pass stores neither that number nor the manifest
    // itself.
    EXPECT_EQ(ResUtil::localResVersion(), 1);
    EXPECT_FALSE(ResUtil::GetManifestFromLocal());
}
