/*
 * Checks which directories the program picks from the environment, and that old settings are moved
 * to the new place on first use. The tests share the process environment and the global
 * PlayerPrefs store, so each change is undone or closed before the next case. Variables have to be
 * set before a path is asked for or the store is opened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/engine/core/Paths.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/store/SettingsStore.h"
#include "support/TestEnv.h"

namespace {

// Sets or unsets environment variables for one scope and restores them after.
class EnvScope {
public:
    // Passing nullopt removes the variable, which is not the same as setting it to empty text.
    void Set(const char* name, std::optional<std::string> value) {
        // Just the first Set of a name saves the old value. Saving again on a second Set would
        // record the test's own value and restore that in the end.
        if (!_saved.contains(name)) {
            const char* old = std::getenv(name);
            // Copied into a string because the pointer from getenv may stop being valid once the
            // environment changes.
            _saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~EnvScope() {
        for (auto& [name, value] : _saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    // A nullopt entry means the variable did not exist before, so the destructor unsets it again.
    std::map<std::string, std::optional<std::string>> _saved;
};

// BOTBLOCKS_DATA_DIR comes first and is used as it is, without a program folder and without its
// trailing slash: "/d/" gives "/d" for all four. Next come absolute XDG values, then the defaults
// under HOME, both with "/botblocks" added.
TEST(PathsTest, XdgBaseDirectoriesWithTheDataDirectoryOverride) {
    struct Case {
        const char* what;
        std::optional<std::string> dataDir, xdg;
        std::string data, config, cache, state;
    };
    const Case cases[] = {
        {"home defaults", std::nullopt, std::nullopt, "/home/kid/.local/share/botblocks", "/home/kid/.config/botblocks",
         "/home/kid/.cache/botblocks", "/home/kid/.local/state/botblocks"},
        {"XDG variables", std::nullopt, "/x", "/x/data/botblocks", "/x/config/botblocks", "/x/cache/botblocks",
         "/x/state/botblocks"},
        {"relative XDG values are ignored", std::nullopt, "rel", "/home/kid/.local/share/botblocks",
         "/home/kid/.config/botblocks", "/home/kid/.cache/botblocks", "/home/kid/.local/state/botblocks"},
        {"BOTBLOCKS_DATA_DIR holds everything", "/d/", "/x", "/d", "/d", "/d", "/d"},
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so each case starts from the real environment.
        EnvScope env;
        env.Set("HOME", "/home/kid");
        env.Set("BOTBLOCKS_DATA_DIR", c.dataDir);
        // Gives each variable its own folder, "/x/data" or "rel/data", so a mix-up between two
        // variables would show. Without a base all four stay unset.
        auto xdg = [&](const char* sub) {
            return c.xdg ? std::optional<std::string>(*c.xdg == "rel" ? "rel/" + std::string(sub) : *c.xdg + "/" + sub)
                         : std::nullopt;
        };
        env.Set("XDG_DATA_HOME", xdg("data"));
        env.Set("XDG_CONFIG_HOME", xdg("config"));
        env.Set("XDG_CACHE_HOME", xdg("cache"));
        env.Set("XDG_STATE_HOME", xdg("state"));
        EXPECT_EQ(engine::Paths::PersistentDataPath(), c.data) << c.what;
        EXPECT_EQ(engine::Paths::ConfigPath(), c.config) << c.what;
        EXPECT_EQ(engine::Paths::CachePath(), c.cache) << c.what;
        EXPECT_EQ(engine::Paths::StatePath(), c.state) << c.what;
    }
}

// Documents: the user's documents folder when there is one, else the data directory.
TEST(PathsTest, DocumentsAreTheUsersDocumentsFolderWhenThereIsOne) {
    // The home's Documents folder counts if it exists on disk, so real folders are needed here. No
    // "/papers" is created: an absolute XDG_DOCUMENTS_DIR is expected back even so.
    bbtest::TempDir home("bbhome");
    std::filesystem::create_directories(home.path() / "withdocs/Documents");
    std::filesystem::create_directories(home.path() / "nodocs");
    const std::string with = (home.path() / "withdocs").string(), without = (home.path() / "nodocs").string();
    struct Case {
        const char* what;
        std::string home;
        std::optional<std::string> dataDir, xdgDocuments;
        std::string documents;
    };
    const Case cases[] = {
        {"the home's Documents", with, std::nullopt, std::nullopt, with + "/Documents"},
        {"no Documents folder: the data directory", without, std::nullopt, std::nullopt, without + "/.local/share/botblocks"},
        {"XDG_DOCUMENTS_DIR", with, std::nullopt, "/papers/", "/papers"},
        {"a relative XDG_DOCUMENTS_DIR is ignored", with, std::nullopt, "papers", with + "/Documents"},
        {"BOTBLOCKS_DATA_DIR holds everything", with, "/d", "/papers", "/d"},
    };
    for (const auto& c : cases) {
        EnvScope env;
        env.Set("HOME", c.home);
        env.Set("BOTBLOCKS_DATA_DIR", c.dataDir);
        // Unset so that the fallback of the second case lands under the test's home and not
        // wherever the machine's own setting points.
        env.Set("XDG_DATA_HOME", std::nullopt);
        env.Set("XDG_DOCUMENTS_DIR", c.xdgDocuments);
        EXPECT_EQ(engine::Paths::DocumentsPath(), c.documents) << c.what;
    }
}

// Settings an earlier version kept beside the data move to the settings directory, values intact.
TEST(PathsTest, SettingsMoveFromTheDataDirectoryToTheSettingsDirectory) {
    bbtest::TempDir home("bbhome");
    EnvScope env;
    env.Set("BOTBLOCKS_DATA_DIR", std::nullopt);
    env.Set("HOME", home.str());
    env.Set("XDG_DATA_HOME", std::nullopt);
    env.Set("XDG_CONFIG_HOME", std::nullopt);
    // Lets go of a store that an earlier test may have opened. The next access then has to open
    // one anew, under the paths set above.
    engine::PlayerPrefs::Close();
    engine::PlayerPrefs::SetStore(nullptr);
    {
        // An earlier version's settings file.
        engine::SqliteSettingsStore old(home.str() + "/.local/share/botblocks/settings.db");
        // The block ends right after this, so the old store is destroyed before PlayerPrefs looks
        // for its file.
        old.Set("SSID", std::string("classroom"));
    }
    // The first read opens the store and so sets off the move; the value must already be there in
    // that same call.
    EXPECT_EQ(engine::PlayerPrefs::GetString("SSID"), "classroom");
    // Closed before the files are checked, and so that the second read has to open the store again
    // from disk.
    engine::PlayerPrefs::Close();
    EXPECT_TRUE(std::filesystem::exists(home / ".config/botblocks/settings.db"));
    EXPECT_FALSE(std::filesystem::exists(home / ".local/share/botblocks/settings.db"));
    // A later start finds them in the settings directory.
    EXPECT_EQ(engine::PlayerPrefs::GetString("SSID"), "classroom");
    // Leaves no store open on the temporary home, which goes away with this test.
    engine::PlayerPrefs::Close();
}

}  // namespace
