/*
 * Checks the key derivation and encryption constants through static calls, then scene switching in
 * Adapter. Adapter keeps its state in static members that would carry over between tests, so the
 * fixture resets it on both sides of a test. A scene change is read back from the two name fields
 * and from the "loadscene" preference, which must agree.
 */
#include <gtest/gtest.h>

#include "platform/engine/store/PlayerPrefs.h"
#include "shell/Adapter.h"
#include "shell/ApplicationConfig.h"
#include "shell/RobotType.h"
#include "support/TestEnv.h"

using shell::Adapter;
using shell::ApplicationConfig;

namespace {

TEST(ApplicationConfigTest, KeyIsUppercaseMd5OfTrimmedPassPhrase) {
    EXPECT_EQ(ApplicationConfig::KeyFromPassPhrase("abc"), "90DAD17FCFF9DC007EECF3757E79146E");
    EXPECT_EQ(ApplicationConfig::KeyFromPassPhrase(" \tabc\r\n"), "90DAD17FCFF9DC007EECF3757E79146E");
    const std::string& key = ApplicationConfig::key();
    ASSERT_EQ(key.size(), 32u);
    for (char c : key) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << key;
    EXPECT_NE(key, ApplicationConfig::KeyFromPassPhrase(""));
    // Equal addresses show that both calls hand out the same stored string.
    EXPECT_EQ(&ApplicationConfig::key(), &key);  // computed once
    EXPECT_EQ(std::string(ApplicationConfig::prefix), "lly");
    // ASCII codes of the prefix letters: 'l' is 0x6C and 'y' is 0x79, so the text and byte forms
    // must change together.
    EXPECT_EQ(ApplicationConfig::prefixBytes, (std::array<uint8_t, 3>{0x6C, 0x6C, 0x79}));
    EXPECT_TRUE(ApplicationConfig::isEncrypt());
}

class AdapterTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        Adapter::Reset();
    }
    void TearDown() override {
        Adapter::Reset();
        LoopTest::TearDown();
    }
};

TEST_F(AdapterTest, SwitchSceneAndBack) {
    EXPECT_EQ(Adapter::currentSceneName, "Entrance");
    EXPECT_EQ(Adapter::CurrentRobotIndex(), static_cast<int>(shell::RobotType::Vesper0));
    Adapter::SwitchScene("first");
    Adapter::SwitchScene("second");
    EXPECT_EQ(Adapter::lastSceneName, "first");
    EXPECT_EQ(Adapter::currentSceneName, "second");
    EXPECT_EQ(engine::PlayerPrefs::GetString("loadscene"), "second");
    // Going back swaps the two names, and the preference follows the new current scene.
    Adapter::BackToLastScene();
    EXPECT_EQ(Adapter::currentSceneName, "first");
    EXPECT_EQ(Adapter::lastSceneName, "second");
    EXPECT_EQ(engine::PlayerPrefs::GetString("loadscene"), "first");
    EXPECT_EQ(static_cast<int>(shell::RobotType::Vesper8), 8);
}

}  // namespace
