// The start-up resource check against real loopback servers, on the hand-driven loop.
#include <filesystem>

#include "e2e/HotUpdateEnv.h"
#include "resources/ResPreload.h"

using namespace resources;
using bbtest::UpdateServer;
using Fault = UpdateServer::Fault;
namespace fs = std::filesystem;

namespace {

// Most tests here differ in what they package and publish, then wait for a state of the view and
// look at files, requests and the log.
class HotUpdate : public bbtest::HotUpdateTest {
protected:
    // Four 1 MiB files and a script on the server (resource version 7); packaged data without them.
    void FourMiB(const std::string& extra = "") {
        // 1 << 20 is 1,048,576 bytes. Each file repeats its own digit, so the contents and
        // therefore the MD5s differ.
        for (int i = 1; i <= 4; ++i) Put(Src("srv") + "/data/f" + std::to_string(i) + ".bin", std::string(1 << 20, static_cast<char>('0' + i)));
        // The same resource version as the release: the update is found by comparing manifests,
        // not by a higher number.
        Package(Src("pkg"), 7);
        Publish(Src("srv"), kApp, 7, extra);
    }
    // Looks for "/data/" in the request, so requests for the version file, manifests and scripts
    // are left out.
    std::vector<std::string> FileRequests() const {
        std::vector<std::string> out;
        for (auto& r : server->Requests())
            if (r.find("/data/") != std::string::npos) out.push_back(r);
        return out;
    }
};

}  // namespace

TEST_F(HotUpdate, FirstStartDecompressesPackagedDataBeforeAnyServerContact) {
    Put(Src("pkg") + "/lua/main.lua", "print('packaged')");
    Put(Src("pkg") + "/ui/icons/robot.png", "PNG");
    Package(Src("pkg"), 1);
    Publish(Src("pkg"), kApp, 1);
    // Planted before the check starts, to show that unpacking clears what is already in the
    // hot-update directory.
    Put(Hot("stale.txt"), "left from an older install");
    // -1 means not recorded yet, and it fails the later comparison with 0 if the stage is never
    // reached.
    int requestsAtNetworkCheck = -1;
    bool copiedAtNetworkCheck = false;
    // Replaces the opening of the view, so that the handler is in place before the first stage is
    // shown.
    DownloadViewController::openView = [&]() {
        auto* v = engine::GameObject::Create("download_view")->AddComponent<DownloadView>();
        // The view pointer is captured by value because it is a local of the outer lambda; the
        // counters belong to the test body and outlive both.
        v->onChanged = [&, v] {
            // onChanged can run more than once, and only the first sight of CheckNetwork may
            // record, before requests start to add up.
            if (v->downloadState() == DownloadState::CheckNetwork && requestsAtNetworkCheck < 0) {
                requestsAtNetworkCheck = server->TotalRequests() + admin->TotalRequests();
                // The picture is packed into a bundle named after its folder, hence ui/icons.ab
                // and not robot.png.
                copiedAtNetworkCheck = HotExists("lua/main.lua") && HotExists("ui/icons.ab");
            }
        };
        return v;
    };
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(requestsAtNetworkCheck, 0);
    EXPECT_TRUE(copiedAtNetworkCheck);
    EXPECT_FALSE(HotExists("stale.txt"));
    EXPECT_TRUE(log->Contains("start decompress ..."));
    EXPECT_TRUE(log->Contains("decompress success !"));
    EXPECT_EQ(engine::PlayerPrefs::GetString("app_version"), kApp);
    EXPECT_EQ(mgr->LoadText("lua/main.lua"), "print('packaged')");
    EXPECT_TRUE(HotMatchesManifest());
    EXPECT_EQ(admin->RequestCount("/api/v2/hotupdate/limit/valid"), 1);
    EXPECT_TRUE(log->Contains("资源更新：对比manifest文件之后，发现无资源更新"));
    // The check is over: view closed, component gone.
    Frame();
    EXPECT_EQ(views->FindDownloadView(), nullptr);
    EXPECT_FALSE(checkerRef);
}

TEST_F(HotUpdate, SameVersionFinishesOfflineWithoutAnyRequest) {
    // The stored version equals the installed one, so the check shows CheckNetwork after its first
    // frame without unpacking anything.
    engine::PlayerPrefs::SetString("app_version", kApp);
    StartCheck();
    Frame();  // Start runs
    EXPECT_EQ(View()->downloadState(), DownloadState::CheckNetwork);
    double start = engine::Time::realtimeSinceStartup();
    ASSERT_TRUE(RunCheck(100));
    // 0.2 s is ten frames of 0.02 s; the tolerance of 0.021 allows one frame more or less.
    EXPECT_NEAR(engine::Time::realtimeSinceStartup() - start, 0.2, 0.021);
    EXPECT_EQ(server->TotalRequests() + admin->TotalRequests(), 0);
    EXPECT_TRUE(log->Contains("网络错误!"));
}

TEST_F(HotUpdate, NewerAppOnServerMeansNoDownload) {
    FourMiB();
    // Published second, so that the server's newest application is 1.2.4 while the installed one
    // is 1.2.3.
    Publish(Src("srv"), "1.2.4", 7);
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(log->Contains("有最新版本app更新..."));
    // The check ends on the version file alone; the manifest of the installed version is not even
    // asked for.
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/manifest.bin"), 0);
    EXPECT_TRUE(FileRequests().empty());
}

TEST_F(HotUpdate, LowerResourceVersionMeansNoDownload) {
    // Packaged version 6 against published version 5; compare the next test, where equal numbers
    // still lead to the manifest.
    Package(Src("pkg"), 6);
    Put(Src("srv") + "/data/a.bin", "x");
    Publish(Src("srv"), kApp, 5);
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(log->Contains("资源版本号5比当前版本号6小，不更新。"));
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/5/manifest.bin"), 0);
}

TEST_F(HotUpdate, EqualVersionWithCurrentFilesFindsNothing) {
    Put(Src("pkg") + "/data/a.bin", "same");
    Package(Src("pkg"), 6);
    Publish(Src("pkg"), kApp, 6);
    StartCheck();
    ASSERT_TRUE(RunCheck());
    // An equal resource version does not end the check early: the manifest is fetched and
    // compared, and only then is there nothing to do.
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/6/manifest.bin"), 1);
    EXPECT_TRUE(HotExists("data/a.bin"));  // copied from the packaged data first
    EXPECT_EQ(log->Count("资源更新：对比manifest文件之后，发现无资源更新"), 1);  // the server's pass
    EXPECT_TRUE(FileRequests().empty());
}

TEST_F(HotUpdate, FourFilesReportFourSteps) {
    FourMiB();
    // One entry per progress report: fraction, files done, files in total, size done and total
    // size.
    std::vector<std::tuple<float, int, int, double, double>> steps;
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::NeedUpdate; }));
    EXPECT_TRUE(FileRequests().empty());  // asks before downloading
    // The pass is a component on the checker's own object and already exists while the question is
    // shown, so a handler added now sees the first file.
    auto* preload = checker->gameObject()->GetComponent<ResPreload>();
    ASSERT_TRUE(preload);
    preload->progressHandler.Add([&](engine::Object*, float p, int n, int total, double size, double totalSize) {
        steps.emplace_back(p, n, total, size, totalSize);
    });
    View()->OnUpdateBtnClickHandler();
    // The state changes within the click itself, without a frame in between.
    EXPECT_EQ(View()->downloadState(), DownloadState::Downloading);
    ASSERT_TRUE(RunCheck());
    ASSERT_EQ(steps.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // After the third file (i = 2) the fraction is 0.25 * 3 = 0.75, with 3 of 4 files done.
        // The sizes are in MiB, so files of 1 MiB give 3.0 of 4.0.
        EXPECT_FLOAT_EQ(std::get<0>(steps[i]), 0.25f * (i + 1));
        EXPECT_EQ(std::get<1>(steps[i]), i + 1);
        EXPECT_EQ(std::get<2>(steps[i]), 4);
        EXPECT_DOUBLE_EQ(std::get<3>(steps[i]), i + 1.0);
        EXPECT_DOUBLE_EQ(std::get<4>(steps[i]), 4.0);
    }
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(HotExists("data/f" + std::to_string(i) + ".bin"));
    EXPECT_TRUE(HotMatchesManifest());
    // Downloads are gathered in a temporary directory, which has to be gone once they are moved
    // into place.
    EXPECT_FALSE(fs::exists(ResUtil::GetLocalTempDirectory()));
}

// Packaged data and release share data/a.bin and each have one file of their own, so the merged
// manifest must show a kept, a replaced and an added entry.
TEST_F(HotUpdate, PassMergesManifestAndStoresResourceVersion) {
    Put(Src("pkg") + "/old/kept.txt", "only packaged");
    Put(Src("pkg") + "/data/a.bin", "v1");
    Package(Src("pkg"), 1);
    Put(Src("srv") + "/data/a.bin", "v2");
    Put(Src("srv") + "/data/new.bin", "new");
    Publish(Src("srv"), kApp, 7);
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::NeedUpdate; }));
    View()->OnUpdateBtnClickHandler();
    ASSERT_TRUE(RunCheck());
    auto local = ResUtil::GetManifestFromLocal();
    ASSERT_TRUE(local);
    EXPECT_EQ(local->version, "7");
    // Manifest keys carry no suffix: old/kept.txt is listed as old/kept. The release does not
    // contain it, yet the entry survives the merge.
    EXPECT_TRUE(local->assetDic.Contains("old/kept"));
    EXPECT_TRUE(local->assetDic.Contains("data/new"));
    EXPECT_EQ(local->assetDic.Find("data/a")->_md5, EncryptUtil::String2MD5("v2"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("res_verson", 1), 7);
    EXPECT_EQ(mgr->resVersionOnlyDisplay, 7);
    EXPECT_EQ(mgr->LoadText("data/a.bin"), "v2");
    EXPECT_TRUE(mgr->remoteModelManifest);  // the signed model manifest was taken
    EXPECT_TRUE(mgr->assetBundleManifest);  // the new bundle index is loaded
    // The bundle index is a file named after the resource version, so going from 1 to 7 replaces
    // file 1 with file 7.
    EXPECT_FALSE(HotExists("1"));  // the old bundle index is gone
    EXPECT_TRUE(HotExists("7"));
    EXPECT_TRUE(HotMatchesManifest());
}

TEST_F(HotUpdate, FileFailingThreeTimesShowsUpdateFailThenRetrySucceeds) {
    FourMiB();
    // Three faults use up the file's attempts in the first pass; the pass started by the second
    // press finds the queue empty.
    server->QueueFaults("/g_googleplay/android/1.2.3/7/data/f2.bin", {Fault::Refuse, Fault::Drop, Fault::Refuse});
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::NeedUpdate; }));
    // Update is pressed again in the very frame the failed pass ends.
    bool failedShown = false, copiedBeforeRetry = true;
    View()->onChanged = [&] {
        // The click below changes the state and so calls this handler again from within itself.
        // The flag is set before the click to keep that inner call from pressing a second time.
        if (failedShown || View()->downloadState() != DownloadState::UpdateFail) return;
        failedShown = true;
        copiedBeforeRetry = HotExists("data/f1.bin");
        View()->OnUpdateBtnClickHandler();
    };
    View()->OnUpdateBtnClickHandler();
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(failedShown);
    EXPECT_FALSE(copiedBeforeRetry);  // nothing moved from the failed pass
    // Three failed attempts in the first pass and one good one in the second.
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/data/f2.bin"), 4);
    for (int i = 1; i <= 4; ++i) EXPECT_TRUE(HotExists("data/f" + std::to_string(i) + ".bin"));
    EXPECT_TRUE(HotMatchesManifest());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("res_verson", 1), 7);
}

TEST_F(HotUpdate, TamperedFileIsNeverMovedOrLoadedEvenWithVerificationSwitchedOff) {
    Put(Src("pkg") + "/lua/main.lua", "print('packaged')");
    Package(Src("pkg"), 1);
    Put(Src("srv") + "/lua/main.lua", "print('published')");
    // --verify-off publishes a release that switches verification off on the device; the download
    // must still compare MD5s.
    Publish(Src("srv"), kApp, 7, "--verify-off");
    // Each of the three attempts gets a damaged reply, so the file can never arrive intact.
    server->QueueFaults("/g_googleplay/android/1.2.3/7/lua/main.lua", {Fault::Corrupt, Fault::Corrupt, Fault::Corrupt});
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::NeedUpdate; }));
    View()->OnUpdateBtnClickHandler();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::UpdateFail; }));
    EXPECT_FALSE(shell::ApplicationConfig::isEncrypt());  // the switch says off ...
    EXPECT_EQ(mgr->LoadText("lua/main.lua"), "print('packaged')");  // ... the tampered script stays out
    EXPECT_TRUE(HotMatchesManifest());
    // Cancel after a failed update ends the check, and the script loaded is still the packaged
    // one.
    View()->OnCancleBtnClickHandler();
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(mgr->LoadText("lua/main.lua"), "print('packaged')");
}

TEST_F(HotUpdate, BadManifestSignatureFailsThePass) {
    Put(Src("pkg") + "/lua/main.lua", "print('packaged')");
    Package(Src("pkg"), 1);
    Put(Src("srv") + "/lua/main.lua", "evil()");
    Publish(Src("srv"), kApp, 7);
    // The manifest itself stays as published; only its signature is replaced, so the signature
    // alone is what stops the pass.
    Put(Dest(kApp, 7) + "/manifest.bin.sig", std::string(64, 'x'));
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::UpdateFail; }));
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/manifest.bin"), 4);
    // The signature is checked before any listed file is requested.
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/lua/main.lua"), 0);
    EXPECT_TRUE(log->Contains("manifest signature missing or wrong"));
    EXPECT_EQ(mgr->LoadText("lua/main.lua"), "print('packaged')");
}

TEST_F(HotUpdate, ModelManifestWithBadSignatureIsNotTaken) {
    Package(Src("pkg"), 1);
    Put(Src("srv") + "/data/a.bin", "A");
    Put(Src("models") + "/arm.bin", "ARM");
    // --models adds a model manifest with a signature of its own. Spoiling that one leaves the
    // resource manifest valid, so the files are updated all the same.
    Publish(Src("srv"), kApp, 7, "--models " + Src("models"));
    Put(Dest(kApp, 7) + "/model_manifest.bin.sig", std::string(64, 'x'));
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::NeedUpdate; }));
    View()->OnUpdateBtnClickHandler();
    ASSERT_TRUE(RunCheck());  // completes whatever the model manifest gave
    EXPECT_FALSE(mgr->remoteModelManifest);
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/model_manifest.bin"), 6);
    // Without an accepted model manifest the size of a model is unknown, which is reported as -1.
    EXPECT_EQ(mgr->GetModelSize("arm"), -1);
    EXPECT_TRUE(HotExists("data/a.bin"));
}

TEST_F(HotUpdate, MissingSignatureFailsThePass) {
    Package(Src("pkg"), 1);
    Put(Src("srv") + "/lua/main.lua", "evil()");
    Publish(Src("srv"), kApp, 7);
    // An absent signature has to end like a wrong one, with no file requested.
    fs::remove(Dest(kApp, 7) + "/manifest.bin.sig");
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::UpdateFail; }));
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/lua/main.lua"), 0);
}

TEST_F(HotUpdate, WithoutPublicKeyThereIsNoHotUpdate) {
    // The key is removed before the check starts. The release would otherwise lead to an update,
    // so the absence of requests, even for permission, comes from the missing key.
    engine::PlayerPrefs::DeleteKey(ManifestSigner::PUBLIC_KEY_SETTING);
    FourMiB();
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(server->TotalRequests() + admin->TotalRequests(), 0);
    EXPECT_TRUE(log->Contains("hot update off"));
}

TEST_F(HotUpdate, RefusedPermissionAndUnreachableAdminFinishOffline) {
    FourMiB();
    // The reply is well-formed, with the outer code 100; the refusal lies in the inner data code
    // 0. Both codes appear in the log line.
    admin->SetValidReply(R"({"code":100,"msg":"no","data":{"code":0}})");
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(log->Contains("禁止更新...code:100,msg:no,data_code:0"));
    EXPECT_EQ(server->TotalRequests(), 0);
}

TEST_F(HotUpdate, PermissionIsAskedThreeTimesAtMost) {
    FourMiB();
    // One fault per allowed attempt: a fourth request would get a normal reply and the check would
    // go on to the update server.
    admin->QueueFaults("/api/v2/hotupdate/limit/valid", {Fault::Refuse, Fault::Stall, Fault::Refuse});
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_EQ(admin->RequestCount("/api/v2/hotupdate/limit/valid"), 3);
    EXPECT_TRUE(log->Contains("请求失败"));
    EXPECT_TRUE(log->Contains("decode json fail:"));
    EXPECT_EQ(server->TotalRequests(), 0);
}

TEST_F(HotUpdate, UnreadableVersionFileFinishesOffline) {
    FourMiB();
    // Takes the place of the published version file. The text cannot be split into version fields,
    // so the check ends offline.
    server->SetFile("/g_googleplay/android/version.txt", "no separators here");
    StartCheck();
    ASSERT_TRUE(RunCheck());
    EXPECT_TRUE(log->Contains("version error!"));
    EXPECT_TRUE(log->Contains("网络错误!"));
}

TEST_F(HotUpdate, DeletedLocalFileIsFetchedAgain) {
    Put(Src("srv") + "/data/a.bin", "A");
    Put(Src("srv") + "/data/b.bin", "B");
    Publish(Src("srv"), kApp, 7);
    // No checker runs in this test, so the application version and the remote version are set by
    // hand before the manifest path is asked for and the pass starts.
    mgr->appVersion = VersionData(kApp);
    mgr->verifyAlways = true;
    ResUtil::remoteResVersion = 7;
    // The device already has this version, but data/a.bin was deleted.
    auto published = ResUtil::GetManifestFromBytes([&] {
        std::vector<uint8_t> b;
        FileUtil::ReadBytes(Dest(kApp, 7) + "/manifest.bin", b);
        return b;
    }());
    ASSERT_TRUE(published);
    // The local manifest claims release 7 in full, data/a.bin included. Only a look at the files
    // themselves can show that one is missing.
    ResUtil::SaveManifest2Local(*published);
    // Writes data/b.bin and the bundle index, which is named 7 after the version, and leaves out
    // data/a.bin.
    for (auto f : {"data/b.bin", "7"}) {
        std::vector<uint8_t> b;
        FileUtil::ReadBytes(Dest(kApp, 7) + "/" + f, b);
        ResUtil::Save2Local(f, b);
    }
    auto* p = engine::GameObject::Create("pass")->AddComponent<ResPreload>();
    p->resPathType = ResPathType::Remote;
    p->manifestPath = ResUtil::GetRemoteManifestPath();
    int total = -1;
    bool done = false;
    p->checkedVersionHandler.Add([&](ResPreload* t, int64_t, int n) {
        total = n;
        // CheckVersion only reports what has to be fetched; the download starts with this call.
        t->Preload();
    });
    p->completeHandler.Add([&](ResPreload*) { done = true; });
    p->CheckVersion();
    ASSERT_TRUE(RunUntil([&] { return done; }));
    // Just the deleted file; data/b.bin is present and matches, so it is not requested again.
    EXPECT_EQ(total, 1);
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/data/a.bin"), 1);
    EXPECT_EQ(server->RequestCount("/g_googleplay/android/1.2.3/7/data/b.bin"), 0);
    EXPECT_EQ(mgr->LoadText("data/a.bin"), "A");
}

TEST_F(HotUpdate, CancelInTheUpdateQuestionFinishesOfflineWithoutDownloading) {
    FourMiB();
    StartCheck();
    ASSERT_TRUE(RunUntil([&] { return View()->downloadState() == DownloadState::NeedUpdate; }));
    auto* preload = checker->gameObject()->GetComponent<ResPreload>();
    ASSERT_TRUE(preload);
    // The pass is still waiting for an answer; the weak reference shows later whether it was
    // destroyed along with the check.
    engine::WeakRef<ResPreload> pass(preload);
    View()->OnCancleBtnClickHandler();
    ASSERT_TRUE(RunCheck());
    // Completion is reported before the components are gone, so one more frame is needed for their
    // destruction. It would also expose a second completion.
    Frame();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(log->Contains("网络错误!"));
    EXPECT_FALSE(pass);  // the waiting pass ends with the check
    EXPECT_FALSE(checkerRef);
    EXPECT_TRUE(FileRequests().empty());
    EXPECT_FALSE(HotExists("data/f1.bin"));
    EXPECT_EQ(engine::PlayerPrefs::GetInt("res_verson", 1), 7);  // the packaged copy's version
}
