#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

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

// Temporary files of replaces killed half-way (the credential file's, the file utility's) go
// when the settings are opened again; a young one may be a replace under way and stays.
TEST_F(PlayerPrefsTest, StaleTemporaryFilesOfTheSettingsFolderGoAtOpen) {
    PlayerPrefs::SetInt("LessonsIndex", 2);
    PlayerPrefs::Close();
    const std::string dir = engine::Paths::PersistentDataPath();
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
    const std::vector<std::string> stale = {dir + "/credentials.tmp-a1B2c3", dir + "/.credentials.tmpZZ99zz"};
    for (const auto& f : stale) {
        std::ofstream(f) << "partial";
        std::filesystem::last_write_time(f, old);
    }
    const std::string young = dir + "/credentials.tmp-young1";
    const std::string unrelated = dir + "/notes.tmp";
    std::ofstream(young) << "being written";
    std::ofstream(unrelated) << "not ours";
    std::filesystem::last_write_time(unrelated, old);

    EXPECT_EQ(PlayerPrefs::GetInt("LessonsIndex"), 2);
    for (const auto& f : stale) EXPECT_FALSE(std::filesystem::exists(f)) << f;
    EXPECT_TRUE(std::filesystem::exists(young));
    EXPECT_TRUE(std::filesystem::exists(unrelated));
}

TEST_F(PlayerPrefsTest, TestDoubleReplacesStore) {
    PlayerPrefs::SetStore(std::make_shared<engine::MemorySettingsStore>());
    PlayerPrefs::SetInt("LessonsIndex", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("LessonsIndex"), 3);
    PlayerPrefs::SetStore(nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("LessonsIndex"));
}
}  // namespace
