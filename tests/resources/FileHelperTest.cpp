/*
 * Covers the file helpers one group at a time: parsing of key=value text, path variables, name
 * handling, reading and writing in two encodings, directory listing and the shared file list. File
 * work happens in temporary directories. Two tests change state that belongs to the whole process,
 * an environment variable and a static provider, and undo it at their end.
 */
#include "resources/FileHelper.h"

#include <filesystem>
#include <thread>

#include "platform/engine/core/Paths.h"
#include "support/TestEnv.h"

using resources::FileHelper;
namespace fs = std::filesystem;

TEST(FileHelperTest, ReadForEveryLine) {
    // The rules in one text: quotes around a value are stripped, a line with two equals signs is
    // skipped, and the first a wins over the later a=9. The c=3 that follows the empty line is not
    // taken either.
    auto m = FileHelper::ReadForEveryLine("a=1\nb=\"two\"\nx=1=2\na=9\n\nc=3\n");
    EXPECT_EQ(m, (std::map<std::string, std::string>{{"a", "1"}, {"b", "two"}}));
    EXPECT_TRUE(FileHelper::ReadForEveryLine("").empty());
    EXPECT_EQ(FileHelper::ReadForEveryLine("k=v\r\nno equals\r\n").at("k"), "v");
}

TEST(FileHelperTest, InterpretAndAssignPathVariables) {
    bbtest::TempDir data;
    // $(persistentDataPath) resolves through this variable, so the expected path is known to the
    // test.
    setenv("BOTBLOCKS_DATA_DIR", data.str().c_str(), 1);
    EXPECT_EQ(FileHelper::InterpretPath("$(persistentDataPath)/logs"), data.str() + "/logs");
    // An unknown variable is replaced by nothing, and the rest of the path stays.
    EXPECT_EQ(FileHelper::InterpretPath("$(unknown)/x"), "/x");
    EXPECT_EQ(FileHelper::InterpretPath("$(streamingAssetsPath)/a$(x)b"), engine::Paths::PackagedDataPath() + "/ab");
    // Every occurrence is replaced as plain text. The slash before the second one is kept, which
    // gives the double slash in "/r/a//r".
    EXPECT_EQ(FileHelper::AssignVarValue("$(root)/a/$(root)", "root", "/r"), "/r/a//r");
    unsetenv("BOTBLOCKS_DATA_DIR");
}

TEST(FileHelperTest, NamesAndSuffixes) {
    EXPECT_EQ(FileHelper::GetFileName("a/b\\c.txt"), "c.txt");
    // Without a separator the result is empty, not the name itself.
    EXPECT_EQ(FileHelper::GetFileName("plain"), "");
    EXPECT_TRUE(FileHelper::IsFile("x.bin.txt", ".txt"));
    EXPECT_FALSE(FileHelper::IsFile("x.txt.bin", ".txt"));
}

TEST(FileHelperTest, TextsBytesDirectoriesAndDeepFilesNewestFirst) {
    bbtest::TempDir dir;
    std::string p = (dir / "d/e/t.txt").string();
    FileHelper::WriteAllText(p, "héllo");
    EXPECT_EQ(FileHelper::ReadAllText(p), "héllo");
    // Five characters, of which é takes two bytes, make six. In UTF-16LE the two characters below
    // take two bytes each, so four bytes leave no room for a mark either.
    EXPECT_EQ(bbtest::ReadBytes(p).size(), 6u);  // UTF-8, no byte-order mark
    FileHelper::WriteAllText(p, "hé", "UTF-16LE");
    EXPECT_EQ(bbtest::ReadBytes(p).size(), 4u);
    EXPECT_EQ(FileHelper::ReadAllText(p, "UTF-16LE"), "hé");
    EXPECT_EQ(FileHelper::ReadAllText((dir / "none").string()), "");

    // Write times are set explicitly, because files created in quick succession may carry nearly
    // equal stamps and the newest-first order would be left to chance.
    auto now = fs::file_time_type::clock::now();
    FileHelper::WriteAllBytes((dir / "d/old.bin").string(), {1});
    FileHelper::WriteAllBytes((dir / "d/e/new.bin").string(), {2});
    fs::last_write_time(dir / "d/old.bin", now - std::chrono::hours(2));
    fs::last_write_time(dir / "d/e/t.txt", now - std::chrono::hours(1));
    fs::last_write_time(dir / "d/e/new.bin", now);
    auto files = FileHelper::GetDeepFiles((dir / "d").string());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(fs::path(files[0]).filename(), "new.bin");
    EXPECT_EQ(fs::path(files[2]).filename(), "old.bin");
    // Negative means that the first file sorts ahead, which here is the newer one.
    EXPECT_LT(FileHelper::ComparisonFiles(files[0], files[2]), 0);
    EXPECT_TRUE(FileHelper::GetDeepFiles((dir / "nothing").string()).empty());

    EXPECT_TRUE(FileHelper::DeleteFile((dir / "d/old.bin").string()));
    // The second call finds nothing to delete and reports that with false; the directory pair
    // below works the same way.
    EXPECT_FALSE(FileHelper::DeleteFile((dir / "d/old.bin").string()));
    EXPECT_TRUE(FileHelper::DeleteDirectory((dir / "d").string()));
    EXPECT_FALSE(FileHelper::DeleteDirectory((dir / "d").string()));
}

TEST(FileHelperTest, FileListComesFromTheHostShareDirectory) {
    FileHelper::shareFilePathProvider = nullptr;
    EXPECT_FALSE(FileHelper::GetFileList(1));
    bbtest::TempDir dir;
    FileHelper::WriteAllBytes((dir / "r3/p.bin").string(), {1});
    // The provider maps a type number to a directory. Only type 3 has one; the empty path for type
    // 4 must give no list at all, as must a missing provider.
    FileHelper::shareFilePathProvider = [&](int t) { return t == 3 ? (dir / "r3").string() : std::string(); };
    ASSERT_TRUE(FileHelper::GetFileList(3));
    EXPECT_EQ(FileHelper::GetFileList(3)->size(), 1u);
    EXPECT_FALSE(FileHelper::GetFileList(4));
    FileHelper::shareFilePathProvider = nullptr;
}
