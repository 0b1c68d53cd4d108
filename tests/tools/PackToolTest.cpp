// botblocks-pack, run as the publisher runs it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform/engine/assets/AssetBundle.h"
#include "platform/engine/assets/AssetBundleManifest.h"
#include "platform/engine/core/Paths.h"
#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ManifestSigner.h"
#include "resources/ResUtil.h"
#include "support/TestEnv.h"

using namespace resources;
namespace fs = std::filesystem;

namespace {

// The build tree: $BOTBLOCKS_BUILD_DIR, else the parent of the test program's directory.
std::string Tool() {
    // The variable wins even when it is empty: an empty string still counts as set and gives a
    // path starting at the root.
    const char* b = std::getenv("BOTBLOCKS_BUILD_DIR");
    std::string build = b ? std::string(b) : engine::Paths::ExecutableDir() + "/..";
    // Fixed place inside the build tree, so moving the tool's target breaks every run here. The
    // first test asserts that the file exists, to tell a missing tool from a failing one.
    return build + "/src/tools/pack/botblocks-pack";
}

// Runs the tool through the shell and gives back its exit code, or -1 when the shell cannot be
// started. The arguments are pasted in unquoted, so paths must hold no spaces or shell characters.
// stderr is merged into stdout, which is why warnings and errors can be searched for in the text.
int RunPack(const std::string& args, std::string* out = nullptr) {
    std::string cmd = Tool() + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    std::string text;
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) text.append(buf, n);
    // The pipe is read to its end before this call; closing it earlier could stop a tool that is
    // still writing. pclose waits for the process and gives a wait status, from which the exit
    // code is taken.
    int st = ::pclose(p);
    // Overwrites, never appends, so one string can serve several runs. It keeps its old text when
    // popen failed.
    if (out) *out = text;
    return WEXITSTATUS(st);
}

// Callers pass nested paths in fresh temporary folders and create no folder first, so they count
// on ReplaceFile to make the parents. The result is dropped; a file that was not written shows up
// as a later failure.
void Put(const fs::path& p, const std::string& s) { FileUtil::ReplaceFile(p.string(), s.data(), s.size()); }

}  // namespace

TEST(PackToolTest, BuildsServerLayoutWithBundlesIndexManifestsAndSignatures) {
    ASSERT_TRUE(fs::exists(Tool())) << Tool();
    bbtest::TempDir src, out, models, keys;
    // The value "ui/icons/robot" names an asset in another folder. It is the one link between the
    // two ui bundles and the source of the dependency checked in the index below.
    Put(src / "ui/download/download_view.json", R"({"icon":"ui/icons/robot"})");
    Put(src / "ui/icons/robot.png", "\x89PNG");
    Put(src / "lua/main.lua", "print(1)");
    Put(src / "config/languages/English.txt", "a=b");
    Put(models / "arm.bin", "ARM");
    ASSERT_EQ(RunPack("keygen " + (keys / "k.pem").string()), 0);
    std::string pub;
    RunPack("keygen " + (keys / "other.pem").string());  // a second key to compare with
    {
        std::string pem = FileUtil::ReadFile((keys / "k.pem").string());
        // The public key is derived from the private one, so the signature check below needs no
        // second file from keygen.
        pub = *ManifestSigner::PublicKeyOf(pem);
        // The key is the owner's alone, and a second keygen never replaces it.
        EXPECT_EQ(fs::status(keys / "k.pem").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        // A refused keygen must also leave the file alone, so the exit code and the bytes are both
        // checked. A replaced key would no longer match signatures made with the old one.
        EXPECT_NE(RunPack("keygen " + (keys / "k.pem").string()), 0);
        EXPECT_EQ(FileUtil::ReadFile((keys / "k.pem").string()), pem);
    }
    std::string text;
    ASSERT_EQ(RunPack("build " + src.str() + " " + out.str() + " --app-version 1.2.3 --res-version 7 --verify-off --models " +
                      models.str() + " --sign-key " + (keys / "k.pem").string(),
                  &text),
              0)
        << text;

    // The build above was given --verify-off, and the line that goes with it is verify:1. Lines
    // end in CRLF, the last one too.
    EXPECT_EQ(FileUtil::ReadFile((out / "android/version.txt").string()), "app_version:1.2.3\r\nres_version:7\r\nverify:1\r\n");
    // A server release lives under its platform, app version and resource version, while
    // version.txt sits beside the app version folders.
    fs::path dest = out / "android/1.2.3/7";
    // These exact bytes are kept because the signature covers the file as written, not the parsed
    // manifest.
    auto bytes = bbtest::ReadBytes(dest / "manifest.bin");
    auto m = ResUtil::GetManifestFromBytes(Bytes(bytes.begin(), bytes.end()));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->appVersion, "1.2.3");
    EXPECT_EQ(m->version, "7");
    // Folders under ui become one entry each, lua and config files one entry per file without the
    // extension, and "7" is the bundle index, named after the resource version.
    for (auto sub : {"ui/download", "ui/icons", "lua/main", "config/languages/English", "7"}) {
        const AssetInfo* a = m->assetDic.Find(sub);
        ASSERT_TRUE(a) << sub;
        // The name on disk is the sub-path plus the suffix: "lua/main" and ".lua" give
        // lua/main.lua. Hash and length must describe that written file, not its source.
        auto file = bbtest::ReadBytes(dest / (a->_subPath + a->_suffix));
        EXPECT_EQ(a->_md5, EncryptUtil::Bytes2MD5(Bytes(file.begin(), file.end()))) << sub;
        EXPECT_EQ(a->_length, static_cast<int64_t>(file.size()));
    }
    EXPECT_EQ(m->GetAssetBundlePathByRealPath("ui/icons"), "ui/icons");
    // An asset is looked up by its own path and answered with the bundle that holds it:
    // download_view lies in the bundle of its folder, ui/download. The folder's own path, above,
    // maps to itself.
    EXPECT_EQ(m->GetAssetBundlePathByRealPath("ui/download/download_view"), "ui/download");
    EXPECT_EQ(m->assetDic.Find("lua/main")->_suffix, ".lua");

    // The index has no suffix on disk, unlike the other bundles, whose files end in .ab.
    auto index = engine::AssetBundle::LoadFromFile((dest / "7").string());
    ASSERT_TRUE(index);
    auto deps = engine::AssetBundleManifest::FromAsset(*index->LoadAsset("AssetBundleManifest"));
    ASSERT_TRUE(deps);
    // Names in the index carry the .ab suffix, while the manifest's sub-paths do not, so the two
    // cannot be compared directly.
    EXPECT_EQ(deps->GetAllDependencies("ui/download.ab"), std::vector<std::string>{"ui/icons.ab"});

    // The lambda keeps the bytes in one named vector. Calling ReadBytes once for begin and once
    // for end would pair iterators of two different vectors.
    auto mm = ResUtil::GetManifestFromBytes([&] { auto b = bbtest::ReadBytes(dest / "model_manifest.bin"); return Bytes(b.begin(), b.end()); }());
    ASSERT_TRUE(mm);
    // Models get a manifest of their own, but their bundles lie in the same release folder:
    // arm.bin becomes entry "arm" and file arm.ab.
    ASSERT_TRUE(mm->assetDic.Contains("arm"));
    EXPECT_TRUE(engine::AssetBundle::LoadFromFile((dest / "arm.ab").string()));

    auto sig = bbtest::ReadBytes(dest / "manifest.bin.sig");
    EXPECT_TRUE(ManifestSigner::Verify(pub, Bytes(bytes.begin(), bytes.end()), Bytes(sig.begin(), sig.end())));
    auto tampered = bytes;
    // One flipped bit in the last byte is enough to show that the signature reaches to the end of
    // the file.
    tampered.back() ^= 1;
    EXPECT_FALSE(ManifestSigner::Verify(pub, Bytes(tampered.begin(), tampered.end()), Bytes(sig.begin(), sig.end())));
    std::string otherPub = *ManifestSigner::PublicKeyOf(FileUtil::ReadFile((keys / "other.pem").string()));
    // Untouched bytes with a valid key that did not sign them: the check has to depend on the key
    // as well as on the content.
    EXPECT_FALSE(ManifestSigner::Verify(otherPub, Bytes(bytes.begin(), bytes.end()), Bytes(sig.begin(), sig.end())));
    EXPECT_TRUE(fs::exists(dest / "model_manifest.bin.sig"));

    ASSERT_EQ(RunPack("show " + (dest / "manifest.bin").string(), &text), 0);
    EXPECT_NE(text.find("appVersion: 1.2.3"), std::string::npos);
    EXPECT_NE(text.find("lua/main.lua"), std::string::npos);
}

TEST(PackToolTest, PackagedLayoutAndBadArguments) {
    bbtest::TempDir src, out;
    Put(src / "lua/main.lua", "x");
    std::string text;
    ASSERT_EQ(RunPack("build " + src.str() + " " + out.str() + " --app-version 2.2.5.2 --res-version 1 --packaged", &text), 0)
        << text;
    // With --packaged the files lie straight under android, with no version folders and no
    // version.txt. The index is still named after the resource version, here "1".
    EXPECT_TRUE(fs::exists(out / "android/manifest.bin"));
    EXPECT_TRUE(fs::exists(out / "android/lua/main.lua"));
    EXPECT_TRUE(fs::exists(out / "android/1"));
    EXPECT_FALSE(fs::exists(out / "android/version.txt"));
    EXPECT_NE(RunPack("build " + src.str() + " " + out.str() + " --app-version 1.x --res-version 1"), 0);
    // App version 1.0 builds fine in the next test, so it is the 300 that is refused here.
    EXPECT_NE(RunPack("build " + src.str() + " " + out.str() + " --app-version 1.0 --res-version 300"), 0);
    EXPECT_NE(RunPack("build /nonexistent " + out.str() + " --app-version 1.0 --res-version 1"), 0);
    // A file that exists but is no manifest must give an error, not an empty listing.
    EXPECT_NE(RunPack("show " + (src / "lua/main.lua").string()), 0);
    // Two sources for one manifest entry: a file beside a bundle's folder, a file named like the index.
    for (const char* clash : {"ui.txt", "1.txt"}) {
        // Fresh folders for each case, so that what the first leaves behind cannot make the second
        // fail.
        bbtest::TempDir s2, o2;
        Put(s2 / "ui/a.prefab", "{}");
        // Sub-paths drop the extension. ui.txt becomes "ui", which the folder of a.prefab already
        // uses; 1.txt becomes "1", the name of the index for resource version 1.
        Put(s2 / clash, "x");
        EXPECT_NE(RunPack("build " + s2.str() + " " + o2.str() + " --app-version 1.0 --res-version 1", &text), 0)
            << clash << ": " << text;
    }
}

// A build that fails half-way leaves no release and keeps the one before it whole; what is not
// packed is named with the reason; a release without signatures is pointed out.
TEST(PackToolTest, AFailedBuildLeavesNothingBehindAndSkippedNamesAreTold) {
    bbtest::TempDir src, out;
    Put(src / "lua/main.lua", "print(1)");
    Put(src / "..data", "x");
    Put(src / ".git/HEAD", "ref");
    bbtest::TempDir elsewhere;
    Put(elsewhere / "x.lua", "x");
    // The target is relative to the link's own folder, where no "nowhere" exists.
    fs::create_symlink("nowhere", src / "lua/dangling");
    fs::create_directory_symlink(elsewhere.path(), src / "lua/linked");
    // Used for the first build, the failing one and the rebuild, so all three aim at the same
    // release folder.
    const std::string v1 = "build " + src.str() + " " + out.str() + " --app-version 1.0 --res-version 1";
    std::string text;
    // Skipped names are notes, not errors: the exit code stays 0.
    ASSERT_EQ(RunPack(v1, &text), 0) << text;
    EXPECT_NE(text.find("note: skipped \"..data\": names starting with \".\" (\"..\" included) are hidden"), std::string::npos) << text;
    EXPECT_NE(text.find("note: skipped \".git\" and everything in it"), std::string::npos) << text;
    EXPECT_NE(text.find("note: skipped \"lua/dangling\": a symbolic link to nothing"), std::string::npos) << text;
    EXPECT_NE(text.find("note: skipped \"lua/linked\": a symbolic link to a folder"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: no --sign-key: the manifests are not signed"), std::string::npos) << text;
    const fs::path release = out / "android/1.0/1";
    const auto manifest = bbtest::ReadBytes(release / "manifest.bin");
    const std::string version = FileUtil::ReadFile((out / "android/version.txt").string());
    // Sorted, because a directory is listed in no fixed order. Hidden names are listed too, so a
    // leftover working folder with a leading dot would show.
    auto entries = [](const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = entries(release);

    // The same versions again, failing after files were written (a file beside a bundle's folder).
    Put(src / "ui/a.prefab", "{}");
    Put(src / "ui.txt", "x");
    // Exactly 1 and not just non-zero, since 2 stands for a usage error.
    EXPECT_EQ(RunPack(v1, &text), 1) << text;
    EXPECT_NE(text.find("two files share the sub-path ui"), std::string::npos) << text;
    EXPECT_EQ(bbtest::ReadBytes(release / "manifest.bin"), manifest);
    EXPECT_EQ(entries(release), before) << "the earlier release is untouched";
    EXPECT_EQ(entries(out / "android/1.0"), std::vector<std::string>{"1"}) << "no half-built folder is left";
    // The clash goes, but ui/a.prefab stays. The later failures then have one cause each, and the
    // rebuild at the end has something new to pack.
    fs::remove(src / "ui.txt");

    // A link that leads back to itself is refused with its path; nothing of version 2 appears.
    fs::create_symlink("loop", src / "lua/loop");
    // The link's target "loop" is relative to its own folder, so it points at itself. A new
    // resource version is used, so a folder "2" would show if anything had been published.
    EXPECT_EQ(RunPack("build " + src.str() + " " + out.str() + " --app-version 1.0 --res-version 2", &text), 1);
    EXPECT_NE(text.find("symbolic link loop at \"" + (src / "lua/loop").generic_string() + "\""), std::string::npos) << text;
    EXPECT_EQ(entries(out / "android/1.0"), std::vector<std::string>{"1"});
    // Had version.txt moved on, it would name a release that does not exist.
    EXPECT_EQ(FileUtil::ReadFile((out / "android/version.txt").string()), version);
    fs::remove(src / "lua/loop");

    if (::geteuid() != 0) {  // root reads any file
        Put(src / "lua/secret.lua", "x");
        fs::permissions(src / "lua/secret.lua", fs::perms::none);
        EXPECT_EQ(RunPack("build " + src.str() + " " + out.str() + " --app-version 1.0 --res-version 3", &text), 1);
        EXPECT_NE(text.find("secret.lua"), std::string::npos) << text;
        EXPECT_EQ(entries(out / "android/1.0"), std::vector<std::string>{"1"});
        // Removing a file needs write access to its folder, not to the file, so this works
        // although the file has no permissions.
        fs::remove(src / "lua/secret.lua");
    }

    // A rebuild replaces the release as a whole, readable by a web server.
    ASSERT_EQ(RunPack(v1, &text), 0) << text;
    // Comes from ui/a.prefab, added after the first build, so it proves that the new content took
    // the old release's place.
    EXPECT_TRUE(fs::exists(release / "ui.ab"));
    EXPECT_EQ(entries(out / "android/1.0"), std::vector<std::string>{"1"});
    EXPECT_NE(fs::status(release).permissions() & fs::perms::others_read, fs::perms::none);

    // Usage errors answer 2, bad input 1.
    EXPECT_EQ(RunPack("build " + src.str() + " " + out.str() + " --app-version 1.0"), 2);
    EXPECT_EQ(RunPack("build " + src.str() + " " + out.str() + " --app-version 1.0 --res-version 1 --no-such-option"), 2);
    // The command line is well formed and the source folder is what is wrong, hence 1 and not 2.
    EXPECT_EQ(RunPack("build /nonexistent " + out.str() + " --app-version 1.0 --res-version 1"), 1);
}
