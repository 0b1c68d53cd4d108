#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    };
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
    EXPECT_EQ(DebugUtil::GetLogContent(),
              "<color=#FF0000>hello 1</color>\n<color=#F0E68C>careful</color>\n<color=#FF0000>bad FF</color>\n");
    EXPECT_NE(DebugUtil::GetLogParentDir().find("/android/"), std::string::npos);
    DebugUtil::DeleteLogFile();
    EXPECT_EQ(DebugUtil::GetLogContent(), "");
}

TEST_F(DebugUtilTest, EmptyPasswordWritesNothingAnywhere) {
    engine::PlayerPrefs::DeleteKey("password");
    DebugUtil::Init();
    DebugUtil::MyLog("secret {0}", 1);
    DebugUtil::MyLogError("secret");
    EXPECT_FALSE(std::filesystem::exists(DebugUtil::GetLogFilePath()));
    engine::PlayerPrefs::SetString("password", "x");
    DebugUtil::Init();
    EXPECT_TRUE(DebugUtil::IsEnabled());
    DebugUtil::SetEnabled(false);
}

}  // namespace
