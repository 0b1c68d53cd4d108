/*
 * Checks that log calls format their text, print it with colour tags on the console and append it
 * without tags to a file. The "password" preference decides in Init whether logging is on at all;
 * when it is absent or empty, neither output is touched. The file tests cover the size limit,
 * several writing threads and a path that cannot be written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/engine/store/PlayerPrefs.h"
#include "shell/DebugUtil.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using shell::DebugUtil;

namespace {
class DebugUtilTest : public bbtest::LoopTest {};

TEST_F(DebugUtilTest, CompositeFormatting) {
    struct Case {
        std::string expected, got;
    };
    // The part after the comma is a width, where a positive one pads on the left and a negative
    // one on the right. The part after the colon is the format. Hex digits follow the argument's
    // own size: -1 as signed char gives FF, while -2 as int gives FFFFFFFE. A placeholder without
    // a matching argument stays as written, and so does the last index, which is 2^64 + 1.
    const Case cases[] = {
        {"3 times:abc", DebugUtil::Format("{0} times:{1}", 3, "abc")},
        {"0A", DebugUtil::Format("{0:X2}", static_cast<unsigned char>(10))},
        {"FF", DebugUtil::Format("{0:X2}", static_cast<signed char>(-1))},
        {"FFFFFFFE", DebugUtil::Format("{0:X}", -2)},
        {"007", DebugUtil::Format("{0:D3}", 7)},
        {"-007", DebugUtil::Format("{0:D3}", -7)},
        {"2.50", DebugUtil::Format("{0:F2}", 2.5f)},
        {"0.5 2.5 0.1", DebugUtil::Format("{0} {1} {2}", 0.5f, 2.5, 0.1f)},
        {"1,234.50", DebugUtil::Format("{0:N2}", 1234.5)},
        {"True", DebugUtil::Format("{0}", true)},
        {"   ab|cd   ", DebugUtil::Format("{0,5}|{1,-5}", "ab", "cd")},
        {"{0} and {x}", DebugUtil::Format("{{0}} and {x}")},
        {"missing {3}", DebugUtil::Format("missing {3}", 1)},
        // Widths beyond any use are not honoured (a hostile pack must not exhaust memory).
        {"{0,2000000000}", DebugUtil::Format("{0,2000000000}", 1)},
        {"7", DebugUtil::Format("{0:D2000000000}", 7)},
        {"{18446744073709551617}", DebugUtil::Format("{18446744073709551617}", 1)},
    };
    // Format already ran while the table was built, so this loop only compares strings.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST_F(DebugUtilTest, ColourTagsAndFileLine) {
    bbtest::LogCapture cap;
    DebugUtil::MyLog("hello {0}", 1);
    DebugUtil::MyLogWarning("careful");
    DebugUtil::MyLogError("bad {0:X2}", 255);
    auto lines = cap.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "<color=#FF0000>hello 1</color>");
    EXPECT_EQ(lines[1], "<color=#F0E68C>careful</color>");
    EXPECT_EQ(lines[2], "<color=#FF0000>bad FF</color>");
    // The file is plain text: the colour tags stay on the console.
    EXPECT_EQ(DebugUtil::GetLogContent(), "hello 1\ncareful\nbad FF\n");
    EXPECT_NE(DebugUtil::GetLogParentDir().find("/android/"), std::string::npos);
    // Reading after the deletion must give empty text, not an error.
    DebugUtil::DeleteLogFile();
    EXPECT_EQ(DebugUtil::GetLogContent(), "");
}

TEST_F(DebugUtilTest, EmptyPasswordWritesNothingAnywhere) {
    std::vector<std::string> console;
    engine::Console::SetSink([&](engine::LogLevel, const std::string& t) { console.push_back(t); });
    // A missing key and a stored empty string must behave alike.
    for (bool storeEmpty : {false, true}) {
        if (storeEmpty)
            engine::PlayerPrefs::SetString("password", "");
        else
            engine::PlayerPrefs::DeleteKey("password");
        engine::Console::SetEnabled(true);  // whatever it was, Init decides
        DebugUtil::Init();
        EXPECT_FALSE(DebugUtil::IsEnabled());
        DebugUtil::MyLog("secret {0}", 1);
        DebugUtil::MyLogWarning("secret");
        DebugUtil::MyLogError("secret");
    }
    // The sink refers to the local vector, so it has to be removed before the test returns.
    engine::Console::SetSink(nullptr);
    EXPECT_TRUE(console.empty());
    EXPECT_FALSE(std::filesystem::exists(DebugUtil::GetLogFilePath()));
    // Even the directory must not appear, so the disabled state has to be tested before any path
    // is created.
    EXPECT_FALSE(std::filesystem::exists(DebugUtil::GetLogParentDir()));
    EXPECT_EQ(DebugUtil::GetLogContent(), "");

    engine::PlayerPrefs::SetString("password", "x");
    DebugUtil::Init();
    EXPECT_TRUE(DebugUtil::IsEnabled());
    // The enabled flag is static and would otherwise stay on for later tests.
    DebugUtil::SetEnabled(false);
}

// Writes a log file of `size` bytes.
void MakeLogFile(std::uintmax_t size) {
    std::filesystem::create_directories(DebugUtil::GetLogParentDir());
    // Binary mode keeps the byte count exact, and truncation drops what an earlier call wrote.
    std::ofstream f(DebugUtil::GetLogFilePath(), std::ios::binary | std::ios::trunc);
    std::string chunk(65536, 'x');
    for (std::uintmax_t left = size; left > 0;) {
        // The last chunk is cut to what is left: 2097153 bytes are 32 full chunks and one single
        // byte.
        auto n = std::min<std::uintmax_t>(left, chunk.size());
        f.write(chunk.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
}

TEST_F(DebugUtilTest, LogFileKeptAtLimitAndRestartedAboveIt) {
    bbtest::LogCapture cap;
    const std::string line = "next\n";
    // A file of exactly 2097152 bytes is still appended to, so it ends five bytes larger, at
    // 2097157.
    MakeLogFile(2097152);
    DebugUtil::MyLog("next");
    EXPECT_EQ(std::filesystem::file_size(DebugUtil::GetLogFilePath()), 2097152u + line.size());

    // One byte more and the old content is dropped, which leaves just the new line.
    MakeLogFile(2097153);
    DebugUtil::MyLog("next");
    EXPECT_EQ(DebugUtil::GetLogContent(), line);
}

TEST_F(DebugUtilTest, AppendsFromThreadsKeepEveryLineWhole) {
    bbtest::LogCapture cap;
    constexpr int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Thread number, line number and a long run of one letter per thread make each line
            // unique and a mixed one easy to tell.
            for (int i = 0; i < kLines; ++i) DebugUtil::MyLog("thread {0} line {1} {2}", t, i, std::string(100, 'a' + t));
        });
    for (auto& th : threads) th.join();
    std::istringstream in(DebugUtil::GetLogContent());
    // Each of the 800 lines is distinct, so a lost line lowers the count of the set and torn
    // pieces show up as extra entries.
    std::set<std::string> seen;
    std::string l;
    while (std::getline(in, l)) seen.insert(l);
    EXPECT_EQ(seen.size(), size_t(kThreads * kLines));
    // The count alone says nothing about the text, so the first and last line of each thread are
    // looked up in full.
    for (int t = 0; t < kThreads; ++t)
        for (int i : {0, kLines - 1})
            EXPECT_TRUE(seen.count(DebugUtil::Format("thread {0} line {1} {2}", t, i,
                                                     std::string(100, 'a' + t))));
}

TEST_F(DebugUtilTest, UnwritableLogFileIsReportedAndNeverThrows) {
    bbtest::LogCapture cap;
    // The log directory's place is taken by a file.
    auto dir = std::filesystem::path(DebugUtil::GetLogParentDir()).parent_path();
    // The parent has to exist, or the blocking file below could not be created.
    std::filesystem::create_directories(dir.parent_path());
    // The temporary stream closes at the end of this statement, so the blocking file is in place
    // before the log call.
    std::ofstream(dir.string()) << "not a directory";
    // The failure stays inside the logger: the message still reaches the console, together with a
    // note about the log file.
    EXPECT_NO_THROW(DebugUtil::MyLogError("lost {0}", 1));
    EXPECT_TRUE(cap.Contains("lost 1"));
    EXPECT_TRUE(cap.Contains("log file"));
    EXPECT_EQ(DebugUtil::GetLogContent(), "");
}

TEST_F(DebugUtilTest, SecretsAreMaskedWithFixedText) {
    // Inputs of different length give the same mask, so the output reveals neither the text nor
    // its length.
    EXPECT_EQ(DebugUtil::MaskSecret("hunter2"), DebugUtil::MaskSecret("a much longer pass phrase"));
    EXPECT_EQ(DebugUtil::MaskSecret("hunter2").find("hunter"), std::string::npos);
}

}  // namespace
