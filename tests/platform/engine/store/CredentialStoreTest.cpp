/*
 * Checks that passwords persist in a protected store and do not stay in the plain settings, both
 * through the static CredentialStore and on FileCredentialStore directly. CredentialStore also
 * looks at PlayerPrefs under the same key: a plain copy is moved over or dropped, but kept if the
 * protected store refuses the write. The chosen store is shared by the whole process, so the
 * fixture resets it around each test. Within a test, Close followed by a read stands for a
 * restart.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/core/Paths.h"
#include "platform/engine/store/CredentialStore.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using engine::CredentialStore;
using engine::FileCredentialStore;
using engine::PlayerPrefs;

namespace {

// Returns only the permission bits, without the file type, so the result compares directly with
// 0600. If stat fails, the test is marked failed and the zeroed struct yields 0.
unsigned ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

class CredentialStoreTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        CredentialStore::SetStore(nullptr);
        CredentialStore::Close();
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp: the store is let go before the base fixture is
        // torn down.
        CredentialStore::SetStore(nullptr);
        CredentialStore::Close();
        LoopTest::TearDown();
    }
    std::string FilePath() const { return engine::Paths::PersistentDataPath() + "/credentials"; }
};

// A store that refuses every write (a locked keyring, a full disk).
class RefusingStore : public engine::ICredentialStore {
public:
    // Holds nothing, so a value read while this store is installed can only have come from the
    // plain settings.
    std::optional<std::string> Get(const std::string&) override { return std::nullopt; }
    bool Set(const std::string&, const std::string&) override { return false; }
    bool Delete(const std::string&) override { return false; }
    std::string Kind() const override { return "refusing"; }
};

TEST_F(CredentialStoreTest, WithoutSecretServiceFileStoreIsPrivateAndPersists) {
    // Must come before the store is first asked for, because without a session bus the choice
    // falls on the file store.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    EXPECT_FALSE(engine::SecretServiceCredentialStore::Available());
    ASSERT_EQ(CredentialStore::Store()->Kind(), "file");
    // The space, line break and non-ASCII letter would upset a line-based file if the value were
    // written raw.
    CredentialStore::SetString("home_password", "pa ss\nwörd");
    // An empty password still counts as stored: HasKey must find it after reopening.
    CredentialStore::SetString("lab_password", "");
    EXPECT_EQ(ModeOf(FilePath()), 0600u);
    CredentialStore::Close();
    EXPECT_EQ(CredentialStore::GetString("home_password"), "pa ss\nwörd");
    EXPECT_TRUE(CredentialStore::HasKey("lab_password"));
    EXPECT_EQ(CredentialStore::GetString("other_password", "none"), "none");
    CredentialStore::DeleteKey("home_password");
    CredentialStore::Close();
    EXPECT_FALSE(CredentialStore::HasKey("home_password"));
    EXPECT_FALSE(PlayerPrefs::HasKey("home_password"));
    // Nothing was left behind in the settings store, and no temporary files stay.
    EXPECT_FALSE(PlayerPrefs::HasKey("lab_password"));
    // The name is searched anywhere in the file name, so a temporary file with a leading dot is
    // caught too.
    for (auto& e : fs::directory_iterator(engine::Paths::PersistentDataPath()))
        EXPECT_EQ(e.path().filename().string().find("credentials.tmp"), std::string::npos);
}

TEST_F(CredentialStoreTest, PlainValueMovedOnceIntoProtectedStore) {
    PlayerPrefs::SetString("home_password", "secret1");
    PlayerPrefs::SetString("SSID", "home");
    // The read itself triggers the move: it returns the plain value, stores it protected and
    // removes the plain copy.
    EXPECT_EQ(CredentialStore::GetString("home_password"), "secret1");
    EXPECT_FALSE(PlayerPrefs::HasKey("home_password"));
    EXPECT_EQ(PlayerPrefs::GetString("SSID"), "home");  // other settings untouched
    // Both stores are closed so that the next checks see what reached the disk, not what was held
    // in memory.
    PlayerPrefs::Close();
    CredentialStore::Close();
    EXPECT_FALSE(PlayerPrefs::HasKey("home_password"));
    EXPECT_EQ(CredentialStore::GetString("home_password"), "secret1");

    // The batch form does the same for keys not read yet.
    PlayerPrefs::SetString("a_password", "x");
    PlayerPrefs::SetString("b_password", "y");
    // c_password has no plain value; the list may name keys that do not exist.
    CredentialStore::MoveFromSettings({"a_password", "b_password", "c_password"});
    EXPECT_FALSE(PlayerPrefs::HasKey("a_password"));
    EXPECT_FALSE(PlayerPrefs::HasKey("b_password"));
    CredentialStore::Close();
    EXPECT_EQ(CredentialStore::GetString("b_password"), "y");
}

TEST_F(CredentialStoreTest, SettingRemovesStalePlainCopy) {
    PlayerPrefs::SetString("home_password", "old");
    CredentialStore::SetString("home_password", "new");
    EXPECT_FALSE(PlayerPrefs::HasKey("home_password"));
    EXPECT_EQ(CredentialStore::GetString("home_password"), "new");
    // A plain copy appearing later (an older version wrote it) never wins and goes away.
    PlayerPrefs::SetString("home_password", "older");
    EXPECT_EQ(CredentialStore::GetString("home_password"), "new");
    EXPECT_FALSE(PlayerPrefs::HasKey("home_password"));
}

TEST_F(CredentialStoreTest, PlainValueKeptWhenProtectedStoreRefuses) {
    CredentialStore::SetStore(std::make_shared<RefusingStore>());
    PlayerPrefs::SetString("home_password", "secret1");
    // The move fails because Set returns false, yet the caller still gets the password. The plain
    // copy is then the only one, so it has to stay.
    EXPECT_EQ(CredentialStore::GetString("home_password"), "secret1");
    EXPECT_TRUE(PlayerPrefs::HasKey("home_password"));  // not lost
}

TEST_F(CredentialStoreTest, LoosePermissionsTightenedAndDamagedLinesSkipped) {
    fs::create_directories(engine::Paths::PersistentDataPath());
    {
        // The inner block closes the stream, so the whole file is written before the store reads
        // it.
        std::ofstream f(FilePath());
        f << "botblocks-credentials 1\n";
        f << "615f70617373776f7264 7831\n";  // a_password = x1
        f << "zz not hex\n";
        f << "625f70617373776f7264 7832\n";  // b_password = x2
    }
    fs::permissions(FilePath(), fs::perms(0644));
    // Capturing starts before the store is built, as the messages are logged during construction.
    bbtest::LogCapture cap;
    FileCredentialStore store(FilePath());
    EXPECT_EQ(ModeOf(FilePath()), 0600u);
    EXPECT_TRUE(cap.Contains("made private"));
    EXPECT_TRUE(cap.Contains("line 3 is damaged"));
    EXPECT_EQ(store.Get("a_password"), "x1");
    // This entry follows the damaged line, so reading went on past it.
    EXPECT_EQ(store.Get("b_password"), "x2");
}

TEST_F(CredentialStoreTest, UnwritableDirectoryReportsFailure) {
    // The file's directory is taken by a plain file: writes fail, reads stay empty.
    auto blocker = dataDir() / "blocked";
    std::ofstream(blocker.string()) << "x";
    bbtest::LogCapture cap;
    FileCredentialStore store((blocker / "credentials").string());
    EXPECT_FALSE(store.Set("k", "v"));
    // The refused value is not kept in memory either; a read agrees with the failed write.
    EXPECT_FALSE(store.Get("k"));
    EXPECT_TRUE(cap.Contains("credential file"));
}

}  // namespace
