/*
 * Checks that file writes create their directories, replace content whole and leave no temporary
 * files behind. The last two tests turn to failure: one takes away write permission on the
 * directory, the other kills a writing process at several moments. Both expect that a file
 * replaced through FileUtil holds either its old or its new content, never a mixture.
 */
#include "resources/FileUtil.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/TestEnv.h"

using resources::FileUtil;
namespace fs = std::filesystem;

TEST(FileUtilTest, WriteReadAppendAndBinaryTable) {
    bbtest::TempDir dir;
    std::string sub = (dir / "a/b").string();
    ASSERT_TRUE(FileUtil::WriteFile(sub, "p.json", "{\"x\":1}"));
    EXPECT_EQ(FileUtil::ReadFile(sub + "/p.json"), "{\"x\":1}");
    ASSERT_TRUE(FileUtil::WriteFile(sub, "p.json", "2"));
    EXPECT_EQ(FileUtil::ReadFile(sub + "/p.json"), "2");
    EXPECT_EQ(FileUtil::ReadFile(sub + "/missing"), "");

    FileUtil::CreateFileAndAppend(sub, "log.txt", "one");
    FileUtil::CreateFileAndAppend(sub, "log.txt", "two");
    // The UTF-8 mark EF BB BF is written once, when the file is created; the second append adds
    // only its text.
    EXPECT_EQ(FileUtil::ReadFile(sub + "/log.txt"), "\xEF\xBB\xBFonetwo");

    // Table values in key order, whatever order they were inserted in.
    FileUtil::CreateFileBin(sub, "t.bin", std::map<int64_t, int64_t>{{2, 0xBB}, {1, 0xAA}, {3, 0x1FF}});
    // Each value contributes just its low byte, so 0x1FF ends up as FF.
    auto b = bbtest::ReadBytes(sub + "/t.bin");
    EXPECT_EQ(b, (std::vector<unsigned char>{0xAA, 0xBB, 0xFF}));

    // No temporary files are left beside the result.
    int n = 0;
    // Names that begin with a dot are counted as leftovers; the comparison adds 1 or 0.
    for (auto& e : fs::directory_iterator(sub)) n += e.path().filename().string()[0] == '.';
    EXPECT_EQ(n, 0);
}

TEST(FileUtilTest, CopyFileAddsNoSeparatorAndRespectsReplace) {
    bbtest::TempDir dir;
    FileUtil::WriteFile(dir.str(), "src.txt", "new");
    std::string out = (dir / "out").string();
    // Directory and name are joined as they stand, so ".../out" and "a.txt" give "outa.txt". A
    // caller who wants a file inside the directory has to pass the slash.
    ASSERT_TRUE(FileUtil::CopyFile(dir.str() + "/src.txt", out, "a.txt", true));
    EXPECT_TRUE(fs::exists(dir / "outa.txt"));
    EXPECT_EQ(FileUtil::ReadFile((dir / "outa.txt").string()), "new");

    FileUtil::WriteFile(dir.str(), "other.txt", "other");
    // With replace off, an existing target makes the copy fail and stay untouched. CopyFileAuto
    // below refuses an existing target as well.
    EXPECT_FALSE(FileUtil::CopyFile(dir.str() + "/other.txt", out, "a.txt", false));
    EXPECT_EQ(FileUtil::ReadFile((dir / "outa.txt").string()), "new");
    EXPECT_FALSE(FileUtil::CopyFileAuto(dir.str() + "/other.txt", (dir / "outa.txt").string()));

    FileUtil::DeleteFile((dir / "outa.txt").string());
    EXPECT_FALSE(FileUtil::ExistFile((dir / "outa.txt").string()));
}

TEST(FileUtilTest, FailedReplaceKeepsOldFile) {
    bbtest::TempDir dir;
    FileUtil::WriteFile(dir.str(), "p.json", "old");
    // Without write permission on the directory no file can be created or renamed in it, so the
    // replacement cannot take place even though p.json itself is writable.
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    // The superuser passes permission checks, so under root the write succeeds and the expected
    // content is "new".
    bool root = ::geteuid() == 0;
    auto r = FileUtil::WriteFile(dir.str(), "p.json", "new");
    // Restored before the checks, so that the temporary directory can be removed whatever they
    // find.
    fs::permissions(dir.path(), fs::perms::owner_all);
    if (!root) {
        EXPECT_FALSE(r.ok);
    }
    EXPECT_EQ(FileUtil::ReadFile(dir.str() + "/p.json"), root ? "new" : "old");
}

// A child process replaces a 1 MiB file over and over and is killed at some point; the file must
// always be one whole version.
TEST(FileUtilTest, PowerCutLeavesOldOrNewContent) {
    bbtest::TempDir dir;
    const size_t kSize = 1 << 20;
    std::string a(kSize, 'A');
    ASSERT_TRUE(FileUtil::WriteFile(dir.str(), "big.bin", a));
    for (int round = 0; round < 6; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must not fall back into the test code. It ends by SIGKILL or by _exit, which
        // skips the exit handlers and buffered output inherited from the parent.
        if (pid == 0) {
            std::string b(kSize, 'B'), c(kSize, 'C');
            // Even passes write B and odd ones C, so a half-finished replacement would show as a
            // mix of letters.
            for (int i = 0; i < 2000; ++i) FileUtil::ReplaceFile(dir.str() + "/big.bin", (i % 2 ? c : b).data(), kSize);
            ::_exit(0);
        }
        // The wait grows from 3 ms to 38 ms over the six rounds, so the kill lands at different
        // points of the writing.
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
        ::kill(pid, SIGKILL);
        // Waiting for the child guarantees that it has stopped writing before the file is read,
        // and leaves no zombie process.
        int st = 0;
        ::waitpid(pid, &st, 0);
        auto bytes = bbtest::ReadBytes(dir / "big.bin");
        // This must stop the test on a wrong size, since the next line reads the first byte. An A
        // is still valid as long as no replacement has been completed.
        ASSERT_EQ(bytes.size(), kSize) << "round " << round;
        unsigned char first = bytes[0];
        EXPECT_TRUE(first == 'A' || first == 'B' || first == 'C');
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), first), static_cast<long>(kSize)) << "mixed content";
    }
}
