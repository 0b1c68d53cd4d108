/*
 * Gives a test its own temporary folder tree, two loopback servers and an entry object, and lets
 * it step frames by hand until a condition holds. Package and Publish run the external pack tool
 * to fill the packaged and server folders, so a test calls them before StartCheck. StartCheck adds
 * the checker, whose completion handler raises a counter that RunCheck polls after each frame. The
 * code under test is reached through process-wide state (an environment variable, PlayerPrefs and
 * static members), which SetUp fills before it creates the components.
 */
#pragma once
// Fixture of the hot-update end-to-end tests: packaged data and server folders made by
// botblocks-pack, the update and administration servers on loopback, the entry scene's resource
// manager, update view controller and start-up check, driven on the hand-stepped loop.
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/engine/core/Paths.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/DownloadViewController.h"
#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ManifestSigner.h"
#include "resources/ResChecker.h"
#include "resources/ResConf.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "shell/ApplicationConfig.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "support/UpdateServer.h"

namespace bbtest {

class HotUpdateTest : public LoopTest {
protected:
    static constexpr const char* kApp = "1.2.3";

    // The order matters: Key() and ServerRoot() are paths below the temporary folder, so that
    // folder comes first, and the host settings need both servers to exist already.
    void SetUp() override {
        LoopTest::SetUp();
        log = std::make_unique<LogCapture>();
        shell::ApplicationConfig::SetIsEncrypt(true);
        // A static member, so a version set by an earlier test would otherwise still be there.
        resources::ResUtil::remoteResVersion = -1;
        work = std::make_unique<TempDir>("bbhot");
        std::string pub;
        ASSERT_TRUE(resources::ManifestSigner::GenerateKey(keyPem, pub));
        // The pack tool takes the private key as a file through --sign-key, while the public half
        // reaches the code under test through PlayerPrefs.
        resources::FileUtil::ReplaceFile(Key(), keyPem.data(), keyPem.size());
        publicKey = pub;
        server = std::make_unique<UpdateServer>(ServerRoot());
        admin = std::make_unique<UpdateServer>();
        oldRes = getenv("BOTBLOCKS_RESOURCES") ? getenv("BOTBLOCKS_RESOURCES") : "";
        // Only the path is set here; the folder has no content until a test calls Package.
        setenv("BOTBLOCKS_RESOURCES", PackagedRoot().c_str(), 1);
        engine::PlayerPrefs::SetString(resources::ResConf::RES_HOST_KEY, server->host());
        engine::PlayerPrefs::SetString(resources::ResConf::ADMIN_HOST_KEY, admin->host());
        engine::PlayerPrefs::SetString(resources::ManifestSigner::PUBLIC_KEY_SETTING, publicKey);
        resources::ResChecker::packVersionSource = [] { return std::string(kApp); };
        auto* entry = engine::GameObject::Create("Entry");
        mgr = entry->AddComponent<resources::ResMgr>();
        views = entry->AddComponent<resources::DownloadViewController>();
    }
    void TearDown() override {
        ResetEngine();
        resources::ResChecker::packVersionSource = nullptr;
        // openView can hold a lambda that captures a test body's locals by reference, so it must
        // not outlive the test.
        resources::DownloadViewController::openView = nullptr;
        server.reset();
        admin.reset();
        setenv("BOTBLOCKS_RESOURCES", oldRes.c_str(), 1);
        shell::ApplicationConfig::SetIsEncrypt(true);
        resources::ResUtil::remoteResVersion = -1;
        log.reset();
        work.reset();
        LoopTest::TearDown();
    }

    std::string Key() const { return work->str() + "/publisher.pem"; }
    std::string ServerRoot() const { return work->str() + "/server"; }
    std::string PackagedRoot() const { return work->str() + "/packaged"; }
    std::string Src(const std::string& name) const { return work->str() + "/src_" + name; }
    // The folder of one release: Dest("1.2.3", 7) is <work>/server/g_googleplay/android/1.2.3/7,
    // the place to spoil or read single published files.
    std::string Dest(const std::string& app, int res) const {
        return ServerRoot() + "/g_googleplay/android/" + app + "/" + std::to_string(res);
    }

    static void Put(const std::string& path, const std::string& content) {
        resources::FileUtil::ReplaceFile(path, content.data(), content.size());
    }
    // botblocks-pack of the build tree ($BOTBLOCKS_BUILD_DIR, else beside the test program's folder).
    static int Tool(const std::string& args) {
        const char* b = std::getenv("BOTBLOCKS_BUILD_DIR");
        std::string build = b ? std::string(b) : engine::Paths::ExecutableDir() + "/..";
        std::string cmd = build + "/src/tools/pack/botblocks-pack " + args + " > /dev/null 2>&1";
        // std::system returns a wait status, from which WEXITSTATUS takes the tool's exit code.
        // The tool's output is discarded, so that code is the only sign of a failure.
        return WEXITSTATUS(std::system(cmd.c_str()));
    }
    // Publishes folder `src` on the update server.
    void Publish(const std::string& src, const std::string& app, int res, const std::string& extra = "") {
        // A failed ASSERT leaves only this helper; the calling test records the failure and runs
        // on.
        ASSERT_EQ(Tool("build " + src + " " + ServerRoot() + "/g_googleplay --app-version " + app + " --res-version " +
                       std::to_string(res) + " --sign-key " + Key() + " " + extra),
                  0);
    }
    // Makes folder `src` the packaged data of the installed application.
    void Package(const std::string& src, int res) {
        // Lets a test package a folder it never put a file into.
        std::filesystem::create_directories(src);
        ASSERT_EQ(Tool("build " + src + " " + PackagedRoot() + " --app-version " + std::string(kApp) + " --res-version " +
                       std::to_string(res) + " --packaged"),
                  0);
    }

    resources::ResChecker* StartCheck() {
        checker = engine::GameObject::Create("ResChecker")->AddComponent<resources::ResChecker>();
        // The component is destroyed once the check is over, which makes the raw pointer dangle; a
        // test asks this weak reference whether it is gone.
        checkerRef = engine::WeakRef<resources::ResChecker>(checker);
        // A counter instead of a flag, so that a test can also see that completion came exactly
        // once.
        checker->onCompleteHandler = [this] { ++completions; };
        return checker;
    }
    // While requests are in flight a frame waits up to 10 ms for them, so that the loop's clock does not
    // run far ahead of a busy server and time a slow reply out as a stall.
    void Frame(int waitMs = 10) {
        // The loop's clock moves 0.02 s per frame whatever the real time, so the default limit of
        // 3000 frames is 60 s of loop time.
        engine::FrameLoop::Main().Step(0.02);
        engine::WebRequest::WaitForActivity(waitMs);
    }
    // The predicate is tested after a frame, so at least one frame runs even if it holds from the
    // start.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 3000) {
        for (int i = 0; i < maxFrames; ++i) {
            Frame();
            if (pred()) return true;
        }
        return false;
    }
    bool RunCheck(int maxFrames = 3000) {
        // The counter is not reset here or in SetUp: a second check within one test has to zero it
        // first, or this returns after a single frame.
        return RunUntil([&] { return completions > 0; }, maxFrames);
    }
    resources::DownloadView* View() { return views->GetDownloadView(); }
    std::string Hot(const std::string& rel) const { return resources::ResUtil::GetSandBoxPath(rel); }
    bool HotExists(const std::string& rel) const { return std::filesystem::exists(Hot(rel)); }
    // Whether every file of the hot-update directory that the local manifest lists has its MD5.
    bool HotMatchesManifest(std::string* bad = nullptr) const {
        auto local = resources::ResUtil::GetManifestFromLocal();
        // Without a local manifest there are no entries a file could contradict.
        if (!local) return true;
        bool ok = true;
        local->assetDic.ForEach([&](const std::string&, const resources::AssetInfo& a) {
            std::string p = Hot(a._subPath + a._suffix);
            // Leaves the lambda for this entry only: a listed file that is absent is not a
            // mismatch.
            if (!std::filesystem::exists(p)) return;
            auto md5 = resources::EncryptUtil::File2MD5(p);
            // A file whose MD5 cannot be computed counts as a mismatch too. With several
            // mismatches, bad ends up naming the last one visited.
            if (!md5 || *md5 != a._md5) {
                ok = false;
                if (bad) *bad = p;
            }
        });
        return ok;
    }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<TempDir> work;
    std::unique_ptr<UpdateServer> server, admin;
    std::string keyPem, publicKey, oldRes;
    resources::ResMgr* mgr = nullptr;
    resources::DownloadViewController* views = nullptr;
    resources::ResChecker* checker = nullptr;
    engine::WeakRef<resources::ResChecker> checkerRef;
    int completions = 0;
};

}  // namespace bbtest
