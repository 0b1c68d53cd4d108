/*
 * Checks the static helpers of ResUtil and the small types around it: device and server paths, the
 * binary manifest format, version parsing, sandbox files, path checks and the server's permission
 * reply. Much of ResUtil works from shared static state and stored preferences, so the fixture
 * sets the platform, remote version and version source before each test and clears the last two
 * afterwards. File tests write below the persistent data path and read back through the same
 * helpers. Refused input is expected to give false, an empty result or an exception, often with a
 * log line that the test looks for.
 */
#include "resources/ResUtil.h"

#include <filesystem>

#include "platform/engine/core/Paths.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ResConf.h"
#include "resources/ValidData.h"
#include "resources/VersionData.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using namespace resources;
namespace fs = std::filesystem;

namespace {

class ResUtilTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // The expected paths contain /android/, so the platform is fixed here instead of depending
        // on the machine that runs the tests.
        ResConf::eResPlatform = EResPlatform::android;
        ResUtil::remoteResVersion = -1;
        ResUtil::appVersionSource = nullptr;
    }
    void TearDown() override {
        ResUtil::appVersionSource = nullptr;
        ResUtil::remoteResVersion = -1;
        LoopTest::TearDown();
    }
    std::string P() const { return engine::Paths::PersistentDataPath(); }
};

// The smallest manifest with an entry. The map key equals _subPath, and the short version strings
// keep the encoded header at 12 bytes, which the byte-level tests rely on.
ManifestInfo OneEntry() {
    ManifestInfo m;
    m.appVersion = "1.2.3";
    m.version = "7";
    AssetInfo a;
    a._subPath = "a";
    a._length = 10;
    a._createDate = 0;
    a._md5 = "0123456789ABCDEF0123456789ABCDEF";
    a._suffix = ".ab";
    a._filePathList = {"ui/main/view"};
    m.assetDic.Set("a", a);
    return m;
}

}  // namespace

TEST_F(ResUtilTest, DeviceAndServerPathsForAndroid) {
    EXPECT_EQ(ResUtil::GetSandBoxPath("ui/main.ab"), P() + "/android/hot_update_dir/ui/main.ab");
    EXPECT_EQ(ResUtil::GetLocalTempDirectoryPath("x"), P() + "/android/hot_update_dir/temp_dir/x");
    EXPECT_EQ(ResUtil::GetLocalManifestPath(), P() + "/android/hot_update_dir/manifest.bin");
    // The bundle manifest is named after the stored resource version, so storing 7 makes the path
    // end in /7.
    engine::PlayerPrefs::SetInt("res_verson", 7);
    EXPECT_EQ(ResUtil::GetLocalAssetBundleManifestPath(), P() + "/android/hot_update_dir/7");
    EXPECT_EQ(ResUtil::GetRootPath("out_log.txt"), P() + "/android/out_log.txt");
    EXPECT_EQ(ResUtil::GetPackagedPathByPlatform("manifest.bin"),
              engine::Paths::PackagedDataPath() + "/android/manifest.bin");
    EXPECT_EQ(ResUtil::GetLocalWWWPath("/a/b"), "file:////a/b");
    EXPECT_EQ(ResUtil::GetFileNameByPath("a/b/c.ab"), "c.ab");
    EXPECT_EQ(ResUtil::GetDirectoryByPath("a/b/c.ab"), "a/b");

    // Nothing about the server is set yet, and both remote paths throw instead of returning an
    // incomplete address.
    EXPECT_THROW(ResUtil::GetRemotePath("manifest.bin"), std::runtime_error);
    EXPECT_THROW(ResUtil::GetRemoteVerionPath(), std::runtime_error);
    engine::PlayerPrefs::SetString(ResConf::RES_HOST_KEY, "http://127.0.0.1:9");
    ResUtil::appVersionSource = [] { return std::string("1.2.3"); };
    ResUtil::remoteResVersion = 7;
    // Resources lie below app version and resource version (1.2.3/7), while version.txt lies above
    // both and its path needs neither.
    EXPECT_EQ(ResUtil::GetRemotePath("manifest.bin"), "http://127.0.0.1:9/g_googleplay/android/1.2.3/7/manifest.bin");
    EXPECT_EQ(ResUtil::GetRemoteVerionPath(), "http://127.0.0.1:9/g_googleplay/android/version.txt");
    EXPECT_EQ(ResConf::validUrl(), std::string(ResConf::DEFAULT_ADMIN_HOST) + "/api/v2/hotupdate/limit/valid");
}

TEST_F(ResUtilTest, OneEntryManifestRoundTripsAndStartsWithVersions) {
    auto m = OneEntry();
    auto bytes = ResUtil::GetBytesFromManifest(m);
    ASSERT_TRUE(bytes);
    // Each string is a length byte and its characters, then comes the entry count in four bytes,
    // low byte first: 6 bytes for 1.2.3, 2 for 7 and 4 for the count 1 make 12.
    std::vector<uint8_t> head = {5, '1', '.', '2', '.', '3', 1, '7', 1, 0, 0, 0};
    ASSERT_GE(bytes->size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->begin() + 12), head);
    auto back = ResUtil::GetManifestFromBytes(*bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->SameAs(m));
    // The lookup ignores case: the entry lists ui/main/view and is found as UI/Main/View.
    EXPECT_EQ(back->GetAssetBundlePathByRealPath("UI/Main/View"), "a");
    EXPECT_FALSE(back->GetAssetBundlePathByRealPath("ui/other"));

    ASSERT_TRUE(ResUtil::SaveManifest2Local(m));
    auto local = ResUtil::GetManifestFromLocal();
    ASSERT_TRUE(local);
    EXPECT_TRUE(local->SameAs(m));
    EXPECT_FALSE(ResUtil::GetModelManifestFromLocal());
}

TEST_F(ResUtilTest, LongStringsTakeTwoByteLengthPrefix) {
    ManifestInfo m;
    m.appVersion = std::string(200, 'x');
    auto bytes = ResUtil::GetBytesFromManifest(m);
    ASSERT_TRUE(bytes);
    // The length is written seven bits at a time, low bits first, with the top bit set when more
    // follow. For 200 the low seven bits are 0x48, which becomes 0xC8, and the remaining 200 >> 7
    // is 0x01.
    EXPECT_EQ((*bytes)[0], 0xC8);
    EXPECT_EQ((*bytes)[1], 0x01);
    EXPECT_EQ(ResUtil::GetManifestFromBytes(*bytes)->appVersion.size(), 200u);
}

TEST_F(ResUtilTest, BrokenManifestsAreRefusedWithLog) {
    bbtest::LogCapture cap;
    auto bytes = *ResUtil::GetBytesFromManifest(OneEntry());
    // The cuts leave no data at all, an app version that promises 5 characters but has 2, and a
    // last entry one byte short.
    for (size_t cut : {size_t{0}, size_t{3}, bytes.size() - 1}) {
        EXPECT_FALSE(ResUtil::GetManifestFromBytes(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut)));
    }
    // Two entries with the same sub-path.
    auto dup = bytes;
    // Byte 8 is the low byte of the entry count. Raising it to 2 and appending the entry bytes
    // again keeps the data well formed, so the repeated sub-path is the reason for the refusal.
    dup[8] = 2;
    dup.insert(dup.end(), bytes.begin() + 12, bytes.end());
    EXPECT_FALSE(ResUtil::GetManifestFromBytes(dup));
    EXPECT_TRUE(cap.Contains("GetManifestFromBytes:"));
    EXPECT_TRUE(cap.Contains("duplicate"));
}

TEST_F(ResUtilTest, VersionComparisons) {
    VersionData a("1.2.3"), b("1.3.0"), c("1.2"), d("1.2.0");
    EXPECT_TRUE(a.IsGreatThen(b));
    EXPECT_TRUE(a.IsLessThen(b));
    // A missing field counts as 0, so 1.2 equals 1.2.0 and neither comparison holds.
    EXPECT_FALSE(c.IsGreatThen(d));
    EXPECT_FALSE(c.IsLessThen(d));
    EXPECT_FALSE(a.IsGreatThen(VersionData("1.2.3")));
    EXPECT_FALSE(a.IsLessThen(VersionData("1.2.3")));
    // A field has to fit in a byte: x is no number and 300 is above 255, so both become 0.
    EXPECT_EQ(VersionData("2.x.300").ToString(), "2.0.0");
    EXPECT_EQ(VersionData().ToString(), "");
}

TEST_F(ResUtilTest, BadVersionFieldLogsAndCountsAsZero) {
    bbtest::LogCapture cap;
    EXPECT_EQ(VersionData("1.b").ToString(), "1.0");
    EXPECT_TRUE(cap.Contains("try to parse b to Byte fail."));
}

TEST_F(ResUtilTest, CopyFilesWithTrailingSlash) {
    std::string temp = ResUtil::GetLocalTempDirectory();
    ASSERT_TRUE(FileUtil::ReplaceFile(temp + "/ui/a.ab", std::vector<uint8_t>{1, 2}));
    ASSERT_TRUE(FileUtil::ReplaceFile(temp + "/b.txt", std::vector<uint8_t>{3}));
    bbtest::TempDir dest;
    // The part of the path below the source is kept, so ui/a.ab arrives as ui/a.ab in the
    // destination, and the trailing slash must not shift where that part begins.
    ResUtil::CopyFiles(temp + "/", dest.str(), "*.*", SearchOption::AllDirectories);
    EXPECT_EQ(bbtest::ReadBytes(dest / "ui/a.ab"), (std::vector<unsigned char>{1, 2}));
    EXPECT_TRUE(fs::exists(dest / "b.txt"));
    bbtest::TempDir top;
    ResUtil::CopyFiles(temp, top.str(), "*.txt", SearchOption::TopDirectoryOnly);
    EXPECT_TRUE(fs::exists(top / "b.txt"));
    EXPECT_FALSE(fs::exists(top / "ui"));
    ResUtil::CopyFiles(temp + "/none", top.str(), "*.*", SearchOption::AllDirectories);  // nothing
}

TEST_F(ResUtilTest, SandboxFilesAndMd5) {
    bbtest::LogCapture cap;
    std::vector<uint8_t> data = {'a', 'b', 'c'};
    ASSERT_TRUE(ResUtil::Save2Local("ui/x.ab", data));
    EXPECT_TRUE(cap.Contains("Save2Local:" + ResUtil::GetSandBoxPath("ui/x.ab")));
    std::string full;
    EXPECT_TRUE(ResUtil::ExistsInSandBox("ui/x.ab", full));
    EXPECT_EQ(full, ResUtil::GetSandBoxPath("ui/x.ab"));
    // Starts non-empty to show that a miss clears the output path instead of leaving the old
    // value.
    std::string none = "x";
    EXPECT_FALSE(ResUtil::ExistsInSandBox("ui/none.ab", none));
    EXPECT_EQ(none, "");
    EXPECT_EQ(*ResUtil::GetBytesFromLocal("ui/x.ab"), data);

    std::string md5 = EncryptUtil::Bytes2MD5(data);
    std::string lower = md5;
    for (auto& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(ResUtil::VerifyMD5(full, md5));
    // Digests are compared with case: Bytes2MD5 gives upper-case hex, and the same digits in lower
    // case do not match.
    EXPECT_FALSE(ResUtil::VerifyMD5(full, lower));
    EXPECT_TRUE(cap.Contains("被修改了"));
    EXPECT_FALSE(ResUtil::VerifyMD5(data, lower));
    EXPECT_TRUE(ResUtil::VerifyMD5(data, md5));
    EXPECT_FALSE(ResUtil::VerifyMD5("", md5));
    EXPECT_FALSE(ResUtil::VerifyMD5(full, ""));

    ASSERT_TRUE(ResUtil::Save2TempLocal("ui/y.ab", data));
    EXPECT_TRUE(cap.Contains("TempLocal:temp_dir/ui/y.ab"));
    EXPECT_TRUE(ResUtil::ExistsInTempDirectory("ui/y.ab", full));
    EXPECT_TRUE(ResUtil::DelTempLocal());
    // The first call removed the temporary directory, so the second finds nothing to delete and
    // returns false.
    EXPECT_FALSE(ResUtil::DelTempLocal());
    EXPECT_TRUE(ResUtil::DelRes("ui/x.ab"));
    EXPECT_FALSE(ResUtil::ExistsInSandBox("ui/x.ab", full));
    EXPECT_TRUE(ResUtil::DelAllLocalAbRes());
    EXPECT_FALSE(fs::exists(ResUtil::GetLocalRootDirectory()));
}

TEST_F(ResUtilTest, PathsFromServerThatLeaveTheDirectoryAreRefused) {
    bbtest::LogCapture cap;
    bbtest::TempDir outside;
    std::vector<uint8_t> data = {1};
    // Covers parent steps with either kind of slash, an absolute path, a bare parent, a drive
    // prefix and the empty path. The save helpers and the check itself must agree on all of them.
    for (std::string bad : {"../x", "ui/../../x", "/etc/x", "ui\\..\\x", "..", "C:x", ""}) {
        EXPECT_FALSE(ResUtil::Save2Local(bad, data)) << bad;
        EXPECT_FALSE(ResUtil::Save2TempLocal(bad, data)) << bad;
        EXPECT_FALSE(ResUtil::IsSafeSubPath(bad)) << bad;
    }
    EXPECT_TRUE(cap.Contains("error path leaves"));
    // Nothing was written anywhere under the data directory's platform folder.
    EXPECT_FALSE(fs::exists(engine::Paths::PersistentDataPath() + "/android/x"));
    EXPECT_FALSE(fs::exists(ResUtil::GetLocalRootDirectory() + "/x"));
    // Two dots inside a name are allowed; it is a whole path segment of two dots that leaves a
    // directory.
    EXPECT_TRUE(ResUtil::IsSafeSubPath("ui/a..b/c.ab"));
}

TEST_F(ResUtilTest, VersionFileLines) {
    EXPECT_EQ(ResUtil::SplitVersionLines("a:1.2.3\r\nb:7\r\n\r\nc:1\r\n"),
              (std::vector<std::string>{"a:1.2.3", "b:7", "c:1"}));
    EXPECT_EQ(ResUtil::SplitVersionLines("a:1\rb:2"), (std::vector<std::string>{"a:1", "b:2"}));
    // The carriage return separates lines. A lone line feed does not, so this text stays one line.
    EXPECT_EQ(ResUtil::SplitVersionLines("a:1\nb:2").size(), 1u);
    EXPECT_EQ(ResUtil::GetVersionLineValue("app:1.2.3:extra"), "1.2.3");
    EXPECT_THROW(ResUtil::GetVersionLineValue("no colon"), std::runtime_error);
}

TEST_F(ResUtilTest, ValidDataReply) {
    std::string err;
    auto ok = ValidData::Parse(R"({"code":100,"msg":"ok","data":{"code":1}})", err);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(ok->IsAllowed());
    // A reply without data still parses, but it does not allow the update.
    auto no = ValidData::Parse(R"({"code":100,"msg":"no"})", err);
    ASSERT_TRUE(no);
    EXPECT_FALSE(no->IsAllowed());
    EXPECT_FALSE(ValidData::Parse("<html>", err));
    EXPECT_FALSE(err.empty());
}

// Each refused reply must also name the field at fault. Likewise 4294967297 is 2^32 + 1 and would
// wrap to 1, and -2147483649 is one below the smallest int.
TEST_F(ResUtilTest, ValidDataRefusesCodesThatAreNoInt) {
    // 4294967396 is 2^32 + 100: cast to int it would read as 100 and allow the update.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {R"({"code":9.9e26,"data":{"code":1}})", "code is out of range"},
        {R"({"code":-9.9e26,"data":{"code":1}})", "code is out of range"},
        {R"({"code":4294967396,"data":{"code":1}})", "code is out of range"},
        {R"({"code":100,"data":{"code":4294967297}})", "data.code is out of range"},
        {R"({"code":100,"data":{"code":-2147483649}})", "data.code is out of range"},
        {R"({"code":100.5,"data":{"code":1}})", "code is not a whole number"},
        {R"({"code":100,"data":{"code":true}})", "data.code is not a number"},
        {R"({"code":"100","data":{"code":1}})", "code is not a number"},
    };
    for (const auto& [reply, why] : refused) {
        SCOPED_TRACE(reply);
        std::string err;
        EXPECT_FALSE(ValidData::Parse(reply, err));
        EXPECT_EQ(err, why);
    }
    std::string err;
    // The accepted edge: 100.0 has a fraction part of zero and counts as whole, and 2147483647 is
    // the largest int.
    auto edge = ValidData::Parse(R"({"code":100.0,"data":{"code":2147483647}})", err);
    ASSERT_TRUE(edge) << err;
    EXPECT_EQ(edge->code, 100);
    EXPECT_EQ(edge->data->code, 2147483647);
}

TEST(LoadAssetBundleSortTest, HigherPriorityFirst) {
    LoadAssetbundle hi, lo;
    hi._prior = 5;
    lo._prior = 0;
    // A negative result sorts the first argument earlier, so priority 5 comes before 0, and equal
    // priorities give 0.
    EXPECT_EQ(ResUtil::LoadAssetBundleSort(hi, lo), -1);
    EXPECT_EQ(ResUtil::LoadAssetBundleSort(lo, hi), 1);
    EXPECT_EQ(ResUtil::LoadAssetBundleSort(lo, lo), 0);
}
