/*
 * Tests the resource manager as a whole: where an asset is looked up, what is cached, and how
 * models and their manifest are fetched. The fixture builds two sources that most tests play
 * against each other, a packaged directory reached through an environment variable and a
 * hot-update directory with bundles, a local manifest and a dependency index. Hot content is
 * expected to win, with the packaged file as fallback. Synchronous loads can be checked straight
 * away, while callback forms need frames to run. The model tests add a local server whose
 * addresses are put together from the versions set beforehand.
 */
#include "resources/ResMgr.h"

#include <filesystem>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/assets/AssetSource.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ModelLoader.h"
#include "resources/ResTestEnv.h"
#include "support/UpdateServer.h"

using namespace resources;
namespace fs = std::filesystem;

namespace {

// A picture type registered the way the UI layer registers its sprites.
class TestSprite : public engine::Object {
public:
    std::string name;
    size_t size = 0;
};

std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }

class ResMgrTest : public bbtest::ResTest {
protected:
    void SetUp() override {
        ResTest::SetUp();
        // Ties the type to its suffix and to a function that builds it from a bundle entry.
        // Returning null for anything but a picture is what makes loading a text as a sprite fail.
        AssetTypes::Register<TestSprite>({".png"}, true, [](const engine::BundleAsset& a) -> std::shared_ptr<TestSprite> {
            if (a.kind != engine::AssetKind::Picture) return nullptr;
            auto s = std::make_shared<TestSprite>();
            s->name = a.name;
            s->size = a.bytes.size();
            return s;
        });
        packaged = std::make_unique<bbtest::TempDir>("bbpack");
        // The variable belongs to the whole process, so the earlier value is kept for TearDown to
        // put back. It points to a temporary directory while a test runs.
        oldRes = getenv("BOTBLOCKS_RESOURCES") ? getenv("BOTBLOCKS_RESOURCES") : "";
        setenv("BOTBLOCKS_RESOURCES", packaged->str().c_str(), 1);
    }
    void TearDown() override {
        setenv("BOTBLOCKS_RESOURCES", oldRes.c_str(), 1);
        packaged.reset();
        ResTest::TearDown();
    }
    void Packaged(const std::string& rel, const std::string& content) {
        FileUtil::ReplaceFile(packaged->str() + "/" + rel, content.data(), content.size());
    }
    // A bundle in the hot-update directory, listed in the local manifest with its asset paths.
    void HotBundle(const std::string& sub, const std::vector<std::tuple<std::string, engine::AssetKind, std::string>>& assets,
                   std::vector<std::string> paths) {
        engine::AssetBundleWriter w;
        for (auto& [n, k, c] : assets) w.Add(n, k, B(c));
        auto bytes = w.Build();
        ResUtil::Save2Local(sub + ".ab", bytes);
        // Created on the first call only, so several bundles in one test end up in the same
        // manifest.
        if (!mgr->localManifest) mgr->localManifest = ManifestInfo{};
        AssetInfo a;
        a._subPath = sub;
        a._suffix = ".ab";
        // Taken from the very bytes that were saved, so entry and file agree unless a test
        // overwrites the file later.
        a._md5 = EncryptUtil::Bytes2MD5(bytes);
        // Pictures are listed by their folder, as in "ui/common", and layouts or texts by their
        // full path, as in "ui/main/main_view".
        a._filePathList = std::move(paths);
        mgr->localManifest->assetDic.Set(sub, a);
    }
    // The index is stored under the local resource version as its file name. Its keys and
    // dependencies carry ".ab", unlike the sub paths in the manifest.
    void HotIndex(const std::map<std::string, std::vector<std::string>>& deps) {
        engine::AssetBundleManifest m;
        for (auto& [k, v] : deps) m.SetDependencies(k, v);
        ResUtil::Save2Local(std::to_string(ResUtil::localResVersion()), m.ToBundleBytes());
    }

    std::unique_ptr<bbtest::TempDir> packaged;
    std::string oldRes;
};

}  // namespace

TEST_F(ResMgrTest, PackagedFallbackIsCachedUnderItsPath) {
    Packaged("ui/download/download_view.json", "{\"name\":\"download_view\"}");
    auto first = mgr->Load<engine::TextAsset>("ui/download/download_view");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "{\"name\":\"download_view\"}");
    EXPECT_TRUE(mgr->_resDic.count("ui/download/download_view"));
    // With the file gone, the second load can succeed only from the cache, and it must return the
    // same object.
    fs::remove(packaged->path() / "ui/download/download_view.json");
    auto second = mgr->Load<engine::TextAsset>("ui/download/download_view");
    EXPECT_EQ(second, first);
    EXPECT_TRUE(mgr->RemoveViewRes("ui/download/download_view"));
    // Once the cache entry is removed there is nowhere left to load from. An empty path and one
    // that leaves the root give null as well.
    EXPECT_FALSE(mgr->Load<engine::TextAsset>("ui/download/download_view"));
    EXPECT_FALSE(mgr->Load<engine::TextAsset>(""));
    EXPECT_FALSE(mgr->Load<engine::TextAsset>("../outside"));
}

TEST_F(ResMgrTest, SpriteIsFoundThroughItsFolder) {
    // The manifest lists the folder "ui/icons" but not the robot picture itself, so the sprite can
    // be found only by cutting the last part off its path.
    HotBundle("ui/icons", {{"robot", engine::AssetKind::Picture, "PNGDATA"}, {"robot_text", engine::AssetKind::Text, "t"}},
              {"ui/icons", "ui/icons/robot_text"});
    HotIndex({{"ui/icons.ab", {}}});
    auto s = mgr->Load<TestSprite>("ui/icons/robot");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->name, "robot");
    EXPECT_EQ(s->size, 7u);
    EXPECT_TRUE(log->Contains("load res assetbundle success !"));
    // A text is not a sprite; a sprite path without a folder is invalid.
    EXPECT_FALSE(mgr->Load<TestSprite>("ui/icons/robot_text"));
    EXPECT_TRUE(std::dynamic_pointer_cast<TestSprite>(mgr->LoadSprite("ui/icons/robot")));
    EXPECT_TRUE(std::dynamic_pointer_cast<TestSprite>(mgr->GetSprite("ui/icons", "robot")));
    EXPECT_EQ(ResMgr::GetSpriteAssetPath("robot"), "invalid:robot");
    // A leading slash leaves an empty folder name, which counts as no folder. The prefix marks the
    // path as unusable instead of raising an error.
    EXPECT_EQ(ResMgr::GetSpriteAssetPath("/robot"), "invalid:/robot");
    EXPECT_EQ(ResMgr::GetResName("ui/icons/robot"), "robot");
}

TEST_F(ResMgrTest, HotUpdatedBundleWinsOverPackagedAndLoadsDependencies) {
    Packaged("ui/main/main_view.json", "packaged");
    HotBundle("ui/main", {{"main_view", engine::AssetKind::Layout, "hot"}}, {"ui/main/main_view"});
    HotBundle("ui/common", {{"frame", engine::AssetKind::Picture, "P"}}, {"ui/common"});
    // The index names ui/common as a dependency of ui/main, so opening the main bundle has to open
    // the common one too.
    HotIndex({{"ui/main.ab", {"ui/common.ab"}}, {"ui/common.ab", {}}});
    auto t = mgr->Load<engine::TextAsset>("UI/Main/main_view");  // asset paths match in lower case
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "hot");
    // Nothing has asked for ui/common yet, so its presence here comes from the dependency alone.
    EXPECT_TRUE(mgr->assetBundleDic().count("ui/common.ab"));
    EXPECT_TRUE(log->Contains("GetDependsFromDisk0:ui/common.ab"));
    // The dependency is served from the open bundle.
    auto frame = mgr->Load<TestSprite>("ui/common/frame");
    ASSERT_TRUE(frame);
}

TEST_F(ResMgrTest, LayoutsAndPicturesReachTheEngineThroughHotUpdatedBundles) {
    Packaged("ui/pictures/ok.png", "packaged png");
    Packaged("ui/common/frame.png", "packaged frame");
    HotBundle("ui/pictures", {{"ok", engine::AssetKind::Picture, "hot png"}}, {"ui/pictures", "ui/pictures/ok"});
    HotIndex({{"ui/pictures.ab", {}}});
    std::vector<uint8_t> out;
    // The engine asks by file name with suffix through AssetSource, and the manager answers from
    // the bundle before the packaged file.
    ASSERT_TRUE(engine::AssetSource::Load("ui/pictures/ok.png", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hot png");
    // No bundle lists this one, so the packaged file is used; the path below exists in neither
    // place and gives false.
    ASSERT_TRUE(engine::AssetSource::Load("ui/common/frame.png", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "packaged frame");
    EXPECT_FALSE(engine::AssetSource::Load("ui/none.png", out));
    // A loose file in the hot-update directory also takes precedence over the packaged one, even
    // though the packaged one was served a moment ago.
    ResUtil::Save2Local("ui/common/frame.png", B("hot frame"));
    ASSERT_TRUE(engine::AssetSource::Load("ui/common/frame.png", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "hot frame");
}

TEST_F(ResMgrTest, BrokenBundleFallsBackToPackaged) {
    Packaged("ui/main/main_view.json", "packaged");
    HotBundle("ui/main", {{"main_view", engine::AssetKind::Layout, "hot"}}, {"ui/main/main_view"});
    HotIndex({{"ui/main.ab", {}}});
    // Overwrites the bundle after it was listed: manifest and index still point to it, but it can
    // no longer be opened.
    ResUtil::Save2Local("ui/main.ab", B("garbage"));
    auto t = mgr->Load<engine::TextAsset>("ui/main/main_view");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "packaged");
    EXPECT_TRUE(log->Contains("fail!message:file is empty !"));
}

TEST_F(ResMgrTest, AsyncLoadReadsBundleAndDependencyThroughLocalAddresses) {
    HotBundle("ui/main", {{"main_view", engine::AssetKind::Layout, "hot"}}, {"ui/main/main_view"});
    HotBundle("ui/common", {{"frame", engine::AssetKind::Picture, "P"}}, {"ui/common"});
    HotIndex({{"ui/main.ab", {"ui/common.ab"}}, {"ui/common.ab", {}}});
    bool indexed = false;
    mgr->PreLoadAssetBundleManifest([&](bool ok) { indexed = ok; });
    // The asynchronous load needs the dependency index, so the test waits for it before asking for
    // anything.
    ASSERT_TRUE(RunUntil([&] { return indexed; }, 100));
    std::vector<std::string> got;
    // This callback comes last although it was requested first: the bundle takes frames to read,
    // while the unknown path below is answered within the call.
    mgr->Load<engine::TextAsset>("ui/main/main_view", [&](std::shared_ptr<engine::TextAsset> t) { got.push_back(t ? t->text : "none"); });
    mgr->Load<engine::TextAsset>("ui/none/x", [&](std::shared_ptr<engine::TextAsset> t) { got.push_back(t ? t->text : "none"); });
    EXPECT_EQ(got, std::vector<std::string>{"none"});  // not in the manifest: answered at once
    ASSERT_TRUE(RunUntil([&] { return got.size() == 2; }, 100));
    EXPECT_EQ(got[1], "hot");
    EXPECT_TRUE(log->Contains("load res ui/main success !"));
    EXPECT_TRUE(mgr->assetBundleDic().count("ui/common.ab"));
}

TEST_F(ResMgrTest, LlyTextsAreDecipheredPlainTextsRead) {
    std::string plain = "print('hi')";
    // Encrypted with the key that the application is configured with, since LoadText takes no key.
    auto c = EncryptUtil::AESEncrypt(shell::ApplicationConfig::key(), B(plain));
    ASSERT_TRUE(c);
    // The three letters "lly" in front mark a file as encrypted, and the ciphertext follows
    // directly. A file without them is returned as it is.
    std::vector<uint8_t> file = B("lly" + std::string(c->begin(), c->end()));
    ResUtil::Save2Local("lua/main.lua", file);
    ResUtil::Save2Local("lua/plain.lua", B(plain));
    EXPECT_EQ(mgr->LoadText("lua/main.lua"), plain);
    EXPECT_EQ(mgr->LoadText("lua/plain.lua"), plain);
    Packaged("config/languages/English.txt", "k=v");
    EXPECT_EQ(mgr->LoadText("config/languages/English.txt"), "k=v");
    EXPECT_EQ(mgr->LoadText("lua/absent.lua"), "");
    // A missing file gives an empty optional here but an empty string from LoadText, so only this
    // form tells missing from empty.
    EXPECT_FALSE(mgr->LoadBytes("lua/absent.lua"));
    EXPECT_EQ(*mgr->LoadBytes("lua/plain.lua"), B(plain));
}

TEST_F(ResMgrTest, UnloadWithPrefixesKeepsMatchingEntries) {
    // Both caches are filled by hand, because only the removal rule is under test.
    mgr->_byteFileDic["config/languages/English.txt"] = B("x");
    mgr->_byteFileDic["other.bin"] = B("y");
    mgr->_resDic["ui/a"] = std::make_shared<AssetsObj>();
    mgr->_resDic["ui/common/b"] = std::make_shared<AssetsObj>();
    int completes = 0;
    // Entries are kept when their key starts with one of these, so "config" saves
    // config/languages/English.txt. The same list applies to both caches.
    std::vector<std::string> ignores = {"ui/common", "config"};
    mgr->UnloadRes(nullptr, [&] { ++completes; }, &ignores);
    EXPECT_TRUE(mgr->_byteFileDic.count("config/languages/English.txt"));
    EXPECT_FALSE(mgr->_byteFileDic.count("other.bin"));
    EXPECT_FALSE(mgr->_resDic.count("ui/a"));
    EXPECT_TRUE(mgr->_resDic.count("ui/common/b"));
    EXPECT_TRUE(log->Contains("remove res:ui/a"));
    // With prefixes the removal is immediate, but completion is reported on the next frame and
    // only once.
    EXPECT_EQ(completes, 0);
    Frame();
    EXPECT_EQ(completes, 1);
}

TEST_F(ResMgrTest, UnloadWithoutPrefixesCompletesTwice) {
    mgr->_resDic["ui/a"] = std::make_shared<AssetsObj>();
    int completes = 0;
    std::vector<float> progress;
    // A null list of prefixes empties the cache. Completion is then reported twice, within the
    // call and again a frame later, so a handler passed here must bear being called again.
    mgr->UnloadRes([&](float p) { progress.push_back(p); }, [&] { ++completes; }, nullptr);
    EXPECT_TRUE(mgr->_resDic.empty());
    EXPECT_EQ(completes, 1);
    Frame();
    EXPECT_EQ(completes, 2);
    EXPECT_EQ(progress.front(), 1.0f);
    EXPECT_EQ(progress.back(), 1.0f);
}

TEST_F(ResMgrTest, LoadFileCachesPackagedAndHotFiles) {
    Packaged("firmware/a.bin", "AB");
    ResUtil::Save2Local("firmware/b.bin", B("HOT"));
    std::vector<std::string> got;
    mgr->LoadFile("firmware/b.bin", [&](const std::optional<Bytes>& b) { got.push_back(b ? std::string(b->begin(), b->end()) : "none"); });
    mgr->LoadFile("firmware/a.bin", [&](const std::optional<Bytes>& b) { got.push_back(b ? std::string(b->begin(), b->end()) : "none"); });
    mgr->LoadFile("firmware/c.bin", [&](const std::optional<Bytes>& b) { got.push_back(b ? std::string(b->begin(), b->end()) : "none"); });
    ASSERT_TRUE(RunUntil([&] { return got.size() == 3; }, 100));
    EXPECT_EQ(got[0], "HOT");
    // The order of these two answers is left open, so each is counted instead of being looked up
    // by position.
    EXPECT_TRUE(std::count(got.begin(), got.end(), "AB") == 1 && std::count(got.begin(), got.end(), "none") == 1);
    EXPECT_TRUE(mgr->_byteFileDic.count("firmware/a.bin"));
    EXPECT_TRUE(mgr->RemoveByteFileDicRes("firmware/a.bin"));
    // The second removal returns false because the entry is already gone.
    EXPECT_FALSE(mgr->RemoveByteFileDicRes("firmware/a.bin"));
}

TEST_F(ResMgrTest, ModelSizesAndStates) {
    // With no remote manifest there is no size to report, and -1 says so.
    EXPECT_EQ(mgr->GetModelSize("m/robot"), -1);
    ManifestInfo remote, local;
    AssetInfo a;
    a._subPath = "m/robot";
    // The size is given in whole units of 1024 bytes, rounded down: 2047 bytes give 1, not 2. The
    // lookup by "M/Robot" also shows that letter case is ignored.
    a._length = 2047;
    a._md5 = "A";
    remote.assetDic.Set("m/robot", a);
    a._md5 = "B";
    local.assetDic.Set("m/robot", a);
    mgr->remoteModelManifest = remote;
    EXPECT_EQ(mgr->GetModelSize("M/Robot"), 1);
    EXPECT_FALSE(mgr->isLoadedModel("m/robot"));
    // Without a local copy nothing counts as an update; that needs entries on both sides with
    // differing hashes, as set up below.
    EXPECT_FALSE(mgr->isModelUpdate("m/robot"));
    mgr->localModelManifest = local;
    EXPECT_TRUE(mgr->isLoadedModel("m/robot"));
    EXPECT_TRUE(mgr->isModelUpdate("m/robot"));
}

TEST_F(ResMgrTest, ModelLoadFetchesOnceThenCompletesFromDisk) {
    bbtest::UpdateServer server;
    // The host comes from the preferences, so this sends the manager's requests to the test
    // server.
    engine::PlayerPrefs::SetString("res_host", server.host());
    mgr->appVersion = VersionData("1.2.3");
    ResUtil::remoteResVersion = 4;
    std::string model = "MODEL BUNDLE BYTES";
    // The address holds the app version 1.2.3, the remote resource version 4 and the sub path with
    // its suffix; all three are set in this test and have to match.
    server.SetFile("/g_googleplay/android/1.2.3/4/models/arm.ab", model);
    ManifestInfo remote;
    AssetInfo a;
    a._subPath = "models/arm";
    a._suffix = ".ab";
    a._length = static_cast<int64_t>(model.size());
    a._md5 = EncryptUtil::String2MD5(model);
    remote.assetDic.Set(a._subPath, a);
    ResUtil::remoteResVersion = 4;
    mgr->remoteModelManifest = remote;
    int done = 0, errors = 0;
    // Mixed case is passed on purpose, while manifest and address use lower case.
    mgr->LoadModle("Models/Arm", [&](ResLoader*) { ++done; }, nullptr, [&] { ++errors; });
    ASSERT_TRUE(RunUntil([&] { return done + errors > 0; }, 200));
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(mgr->isLoadedModel("models/arm"));
    // Read back from disk, so the model is recorded there and not just in memory.
    ASSERT_TRUE(ResUtil::GetModelManifestFromLocal());
    EXPECT_TRUE(ResUtil::GetModelManifestFromLocal()->assetDic.Contains("models/arm"));
    mgr->LoadModle("models/arm", [&](ResLoader*) { ++done; }, nullptr, [&] { ++errors; });
    // Checked without running a frame: the local hash matches the remote one, so the callback
    // fires inside the call.
    EXPECT_EQ(done, 2);  // current on disk: at once, no request
    EXPECT_EQ(server.RequestCount("/g_googleplay/android/1.2.3/4/models/arm.ab"), 1);
}

TEST_F(ResMgrTest, RemoteModelManifestLoadAndGiveUp) {
    bbtest::UpdateServer server;
    engine::PlayerPrefs::SetString("res_host", server.host());
    mgr->appVersion = VersionData("1.2.3");
    ResUtil::remoteResVersion = 4;
    ManifestInfo m;
    m.version = "4";
    // Served in the same binary form that the manager reads, produced by its own writer.
    server.SetFile("/g_googleplay/android/1.2.3/4/model_manifest.bin", *ResUtil::GetBytesFromManifest(m));
    std::vector<bool> results;
    mgr->DownloadModleManifest([&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }, 100));
    EXPECT_TRUE(results[0]);
    ASSERT_TRUE(mgr->remoteModelManifest);
    EXPECT_EQ(mgr->remoteModelManifest->version, "4");
    EXPECT_TRUE(log->Contains("Model manifest加载成功:"));

    // From here on each request finds no file, so the manager uses up its attempts and then
    // reports false once.
    server.RemoveFile("/g_googleplay/android/1.2.3/4/model_manifest.bin");
    mgr->loadModelManifestCount = 0;
    results.clear();
    mgr->DownloadModleManifest([&](bool ok) { results.push_back(ok); });
    ASSERT_TRUE(RunUntil([&] { return !results.empty(); }, 300));
    EXPECT_FALSE(results[0]);
    // One request from the successful load and six from the failing one. The counter is back at 0
    // afterwards, so a later call starts with its full number of attempts.
    EXPECT_EQ(server.RequestCount("/g_googleplay/android/1.2.3/4/model_manifest.bin"), 1 + 6);
    EXPECT_EQ(mgr->loadModelManifestCount, 0);
}

TEST_F(ResMgrTest, RepeatedModelManifestLoadsEachGetTheirAttempts) {
    bbtest::UpdateServer server;
    engine::PlayerPrefs::SetString("res_host", server.host());
    mgr->appVersion = VersionData("1.2.3");
    ResUtil::remoteResVersion = 4;
    ManifestInfo m;
    m.version = "4";
    server.SetFile("/g_googleplay/android/1.2.3/4/model_manifest.bin", *ResUtil::GetBytesFromManifest(m));
    std::vector<bool> results;
    // Eight loads are more than the six attempts a single one may use, so a counter that kept
    // running after a success would make a later load fail.
    for (int i = 0; i < 8; ++i) {
        mgr->DownloadModleManifest([&](bool ok) { results.push_back(ok); });
        // Each load is finished before the next begins, which gives exactly one request per round
        // and eight in all.
        ASSERT_TRUE(RunUntil([&] { return results.size() == static_cast<size_t>(i + 1); }, 100)) << i;
    }
    EXPECT_EQ(results, std::vector<bool>(8, true));
    EXPECT_EQ(server.RequestCount("/g_googleplay/android/1.2.3/4/model_manifest.bin"), 8);
}
