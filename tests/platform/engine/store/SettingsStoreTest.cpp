#include <gtest/gtest.h>

// The second connection stands for another program holding the database.
#include <sqlite3.h>

#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/engine/core/Paths.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/store/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;
using engine::SqliteSettingsStore;

namespace {

// prefix + number (appending avoids a GCC 12 -Wstringop-overflow false positive on "k" + string).
std::string Key(const char* prefix, int i) {
    std::string k(prefix);
    k += std::to_string(i);
    return k;
}

class SettingsStoreTest : public bbtest::LoopTest {
protected:
    std::string DbPath() const { return engine::Paths::PersistentDataPath() + "/settings.db"; }
};

// A child process writes 10,000 settings and acknowledges each one on a pipe once Set has
// returned; it is killed with SIGKILL part-way. Every acknowledged write must be in the
// database when it is opened again.
TEST_F(SettingsStoreTest, KilledWriterLosesNoAcknowledgedWrite) {
    const std::string path = (dataDir() / "crash.db").string();
    constexpr int kWrites = 10000;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(fds[0]);
        SqliteSettingsStore store(path);
        for (int32_t i = 0; i < kWrites; ++i) {
            store.Set(Key("key", i), i % 3 == 0   ? engine::SettingValue(std::to_string(i))
                                                 : i % 3 == 1 ? engine::SettingValue(i)
                                                              : engine::SettingValue(static_cast<float>(i) + 0.5f));
            if (write(fds[1], &i, sizeof i) != sizeof i) _exit(2);
        }
        _exit(0);
    }
    close(fds[1]);
    // Kill after a good share of the writes, or after two seconds, whichever comes first.
    int32_t last = -1;
    bool killed = false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        if (!killed && (last >= 1500 || std::chrono::steady_clock::now() > deadline)) {
            kill(child, SIGKILL);
            killed = true;
        }
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
            if (killed) break;
            continue;
        }
        int32_t v;
        ssize_t n = read(fds[0], &v, sizeof v);
        if (n != sizeof v) break;  // end of file: the child is gone
        ASSERT_EQ(v, last + 1);
        last = v;
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer finished before it could be killed";
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    ASSERT_GE(last, 0);
    EXPECT_LT(last, kWrites - 1);

    bbtest::LogCapture cap;
    SqliteSettingsStore reopened(path);
    EXPECT_EQ(reopened.movedAsidePath(), "");
    EXPECT_FALSE(cap.Contains("could not be read"));
    for (int32_t i = 0; i <= last; ++i) {
        auto v = reopened.Get(Key("key", i));
        ASSERT_TRUE(v) << "acknowledged write " << i << " of " << last << " lost";
        if (i % 3 == 0) EXPECT_EQ(std::get<std::string>(*v), std::to_string(i));
        else if (i % 3 == 1) EXPECT_EQ(std::get<int32_t>(*v), i);
        else EXPECT_FLOAT_EQ(std::get<float>(*v), static_cast<float>(i) + 0.5f);
    }
    // At most the one write in flight at the kill went through unacknowledged.
    EXPECT_FALSE(reopened.Has(Key("key", last + 2)));
}

TEST_F(SettingsStoreTest, CorruptDatabaseMovedAsideAndFreshOneStarted) {
    fs::create_directories(engine::Paths::PersistentDataPath());
    const std::string garbage(8192, 'G');
    for (int round = 0; round < 2; ++round) {  // twice in the same second: both copies kept
        PlayerPrefs::Close();
        { std::ofstream(DbPath(), std::ios::binary) << garbage; }
        std::ofstream(DbPath() + "-wal", std::ios::binary) << "stale journal";
        bbtest::LogCapture cap;
        EXPECT_EQ(PlayerPrefs::GetString("SSID", "none"), "none");
        EXPECT_TRUE(cap.Contains("settings database")) << cap.Joined();
        auto store = std::dynamic_pointer_cast<SqliteSettingsStore>(PlayerPrefs::Store());
        ASSERT_TRUE(store);
        ASSERT_NE(store->movedAsidePath(), "");
        EXPECT_TRUE(cap.Contains(store->movedAsidePath()));
        std::ifstream aside(store->movedAsidePath(), std::ios::binary);
        std::string kept((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>());
        EXPECT_EQ(kept, garbage);
    }
    int asideFiles = 0;
    for (auto& e : fs::directory_iterator(engine::Paths::PersistentDataPath())) {
        std::string name = e.path().filename().string();
        bool journal = name.ends_with("-wal") || name.ends_with("-shm");
        asideFiles += name.starts_with("settings.db.corrupt-") && !journal ? 1 : 0;
    }
    EXPECT_EQ(asideFiles, 2);
    EXPECT_FALSE(fs::exists(DbPath() + "-wal") && fs::file_size(DbPath() + "-wal") == 13);  // stale journal gone

    // The fresh database works and persists.
    PlayerPrefs::SetString("SSID", "robot-net");
    PlayerPrefs::Close();
    bbtest::LogCapture cap;
    EXPECT_EQ(PlayerPrefs::GetString("SSID"), "robot-net");
    EXPECT_FALSE(cap.Contains("could not be read"));
}

TEST_F(SettingsStoreTest, TruncatedDatabaseIsTreatedAsCorrupt) {
    {
        SqliteSettingsStore store(DbPath());
        for (int i = 0; i < 200; ++i) store.Set(Key("k", i), std::string(100, 'v'));
        store.Flush();
    }
    fs::remove(DbPath() + "-wal");
    fs::remove(DbPath() + "-shm");
    fs::resize_file(DbPath(), fs::file_size(DbPath()) / 2 + 7);
    bbtest::LogCapture cap;
    SqliteSettingsStore store(DbPath());  // must not throw or crash
    EXPECT_NE(store.movedAsidePath(), "");
    EXPECT_TRUE(cap.Contains("could not be read"));
    store.Set("after", 1);
    EXPECT_EQ(std::get<int32_t>(*store.Get("after")), 1);
}

// Another program holding the database's write lock: a second SQLite connection in a write
// transaction. Changes made meanwhile are read back from memory at once, the lock is logged once
// (not an error per write, and without waiting for the lock on the caller's thread), and every
// change lands in the file, in order, once the lock is gone: at the next write or Flush, or when
// the store closes.
TEST_F(SettingsStoreTest, WritesWhileAnotherProgramHoldsTheDatabaseWaitInMemoryAndLandLater) {
    const std::string path = DbPath();
    auto store = std::make_unique<SqliteSettingsStore>(path);
    store->Set("kept", std::string("old"));
    store->Set("gone", 7);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    auto exec = [&](const char* sql) { return sqlite3_exec(other, sql, nullptr, nullptr, nullptr); };
    auto count = [&](const char* where) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(other, (std::string("SELECT count(*) FROM prefs WHERE ") + where).c_str(), -1, &q, nullptr);
        const int n = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int(q, 0) : -1;
        sqlite3_finalize(q);
        return n;
    };

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "released, then a Flush" : "released, then the store closes");
        ASSERT_EQ(exec("BEGIN IMMEDIATE;"), SQLITE_OK);
        bbtest::LogCapture cap;
        for (int i = 0; i < 20; ++i) store->Set(Key("k", i), i);
        store->Set("kept", std::string("new"));
        store->Delete("gone");
        store->Flush();  // still locked: nothing to do but keep the changes
        EXPECT_EQ(std::get<int32_t>(*store->Get("k19")), 19);
        EXPECT_EQ(std::get<std::string>(*store->Get("kept")), "new");
        EXPECT_FALSE(store->Has("gone"));
        EXPECT_EQ(store->PendingWrites(), 22u);
        EXPECT_EQ(cap.Count("is locked by another program"), 1) << cap.Joined();
        EXPECT_FALSE(cap.Contains("cannot store"));
        EXPECT_EQ(count("key GLOB 'k[0-9]*'"), round == 0 ? 0 : 20) << "nothing written while locked";

        ASSERT_EQ(exec("COMMIT;"), SQLITE_OK);
        if (round == 0) {
            store->Flush();
            EXPECT_EQ(store->PendingWrites(), 0u);
            EXPECT_TRUE(cap.Contains("is free again"));
        } else {
            store.reset();
        }
        EXPECT_EQ(count("key GLOB 'k[0-9]*'"), 20);
        EXPECT_EQ(count("key = 'kept' AND value = 'new'"), 1);
        EXPECT_EQ(count("key = 'gone'"), 0);
        if (store) {
            store->Set("kept", std::string("old"));
            store->Set("gone", 7);
        }
    }
    sqlite3_close(other);
    SqliteSettingsStore reopened(path);
    EXPECT_EQ(std::get<int32_t>(*reopened.Get("k7")), 7);
    EXPECT_EQ(std::get<std::string>(*reopened.Get("kept")), "new");
}

TEST_F(SettingsStoreTest, ThreadsWritingAndReadingKeepEveryLastValue) {
    constexpr int kThreads = 4, kEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                PlayerPrefs::SetInt(Key("t", t), i);
                EXPECT_EQ(PlayerPrefs::GetInt(Key("t", t)), i);
                PlayerPrefs::GetString("SSID");
            }
        });
    for (auto& th : threads) th.join();
    PlayerPrefs::Close();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(PlayerPrefs::GetInt(Key("t", t)), kEach - 1);
}

}  // namespace
