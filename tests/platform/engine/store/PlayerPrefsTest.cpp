#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/core/Paths.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "support/TestEnv.h"

using engine::PlayerPrefs;

namespace {
class PlayerPrefsTest : public bbtest::LoopTest {};

TEST_F(PlayerPrefsTest, TypedValuesSurviveReopen) {
    PlayerPrefs::SetString("SSID", "robot-net");
    PlayerPrefs::SetInt("selectMachineType", 0x6B);
    PlayerPrefs::SetFloat("volume", 0.25f);
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Close();  // a new process would open the file again

    EXPECT_EQ(PlayerPrefs::GetString("SSID"), "robot-net");
    EXPECT_EQ(PlayerPrefs::GetInt("selectMachineType"), 0x6B);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.25f);
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    // Another type, or a missing key, reads as the default.
    EXPECT_EQ(PlayerPrefs::GetInt("SSID", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("nothing", "def"), "def");
    PlayerPrefs::DeleteKey("SSID");
    PlayerPrefs::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("SSID"));
    EXPECT_TRUE(std::filesystem::exists(engine::Paths::PersistentDataPath() + "/settings.db"));
}

TEST_F(PlayerPrefsTest, TestDoubleReplacesStore) {
    PlayerPrefs::SetStore(std::make_shared<engine::MemorySettingsStore>());
    PlayerPrefs::SetInt("LessonsIndex", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("LessonsIndex"), 3);
    PlayerPrefs::SetStore(nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("LessonsIndex"));
}
}  // namespace
