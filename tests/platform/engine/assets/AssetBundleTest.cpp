/*
 * Builds bundles in memory, reads them back from bytes and from a file, and checks that damaged
 * input is refused. The writer's bytes are the starting point for the damage as well, so the
 * refusal cases need no stored files. The dependency index takes the same road: it is packed as an
 * asset of a bundle and parsed again from that asset.
 */
#include "platform/engine/assets/AssetBundle.h"

#include <fstream>

#include "platform/engine/assets/AssetBundleManifest.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {
std::vector<uint8_t> B(const std::string& s) { return {s.begin(), s.end()}; }
}

TEST(AssetBundleTest, RoundTripFromBytesAndFile) {
    AssetBundleWriter w;
    ASSERT_TRUE(w.Add("download_view", AssetKind::Layout, B("{\"name\":\"v\"}")));
    ASSERT_TRUE(w.Add("robot", AssetKind::Picture, {0x89, 'P', 'N', 'G'}));
    ASSERT_TRUE(w.Add("empty", AssetKind::Raw, {}));
    // Names must be unique whatever the kind, and not empty. A refused Add leaves nothing behind:
    // the name list below has three entries, in the order added.
    EXPECT_FALSE(w.Add("robot", AssetKind::Raw, {}));
    EXPECT_FALSE(w.Add("", AssetKind::Raw, {}));
    auto bytes = w.Build();
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "BBAB");

    auto b = AssetBundle::LoadFromMemory(bytes);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetAllAssetNames(), (std::vector<std::string>{"download_view", "robot", "empty"}));
    EXPECT_EQ(b->LoadAsset("download_view")->text(), "{\"name\":\"v\"}");
    EXPECT_EQ(b->LoadAsset("robot")->kind, AssetKind::Picture);
    EXPECT_FALSE(b->LoadAsset("nothing"));

    bbtest::TempDir dir;
    bbtest::WriteBytes(dir / "ui.ab", bytes);
    auto f = AssetBundle::LoadFromFile((dir / "ui.ab").string());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->name, "ui.ab");
    auto kept = f->LoadAsset("robot");
    f->Unload(false);
    // Once unloaded, the bundle finds nothing by name any more.
    EXPECT_FALSE(f->LoadAsset("robot"));
    EXPECT_EQ(kept->bytes.size(), 4u);  // assets handed out stay usable
}

TEST(AssetBundleTest, RefusesTruncatedAndForeignData) {
    AssetBundleWriter w;
    w.Add("a", AssetKind::Text, B("hello"));
    auto bytes = w.Build();
    std::string err;
    // Tries every shorter prefix, from no bytes up to one byte short, so each length check in the
    // reader is met at least once.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        EXPECT_FALSE(AssetBundle::LoadFromMemory(bytes.data(), cut, &err)) << cut;
    }
    auto extra = bytes;
    // One byte too many is refused too: the data must end exactly where the contents do.
    extra.push_back(0);
    EXPECT_FALSE(AssetBundle::LoadFromMemory(extra, &err));
    EXPECT_FALSE(AssetBundle::LoadFromMemory(B("plain text file"), &err));
    EXPECT_EQ(err, "not a bundle");
    auto huge = bytes;
    // All four bytes at 0xFF make 4294967295 in either byte order, which the reader must refuse
    // against the few bytes present.
    huge[6] = huge[7] = huge[8] = huge[9] = 0xFF;  // count far beyond the data
    EXPECT_FALSE(AssetBundle::LoadFromMemory(huge, &err));
    EXPECT_FALSE(AssetBundle::LoadFromFile("/nonexistent/x.ab", &err));
}

TEST(AssetBundleTest, IndexListsDependenciesDeepestFirst) {
    AssetBundleManifest m;
    m.SetDependencies("ui/main.ab", {"ui/common.ab", "ui/icons.ab"});
    // From main the walk enters common, then icons; the way back to main is cut. That lists icons,
    // then common, and icons is not repeated when main names it itself.
    m.SetDependencies("ui/common.ab", {"ui/icons.ab", "ui/main.ab"});  // a cycle is cut
    m.SetDependencies("ui/icons.ab", {});
    auto bundle = AssetBundle::LoadFromMemory(m.ToBundleBytes());
    ASSERT_TRUE(bundle);
    auto asset = bundle->LoadAsset(AssetBundleManifest::ASSET_NAME);
    ASSERT_TRUE(asset);
    auto back = AssetBundleManifest::FromAsset(*asset);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetAllDependencies("ui/main.ab"), (std::vector<std::string>{"ui/icons.ab", "ui/common.ab"}));
    EXPECT_EQ(back->GetDirectDependencies("ui/icons.ab").size(), 0u);
    EXPECT_EQ(back->GetAllAssetBundles().size(), 3u);
    EXPECT_FALSE(AssetBundleManifest::FromJson("{}"));
}
