/*
 * Runs BrainPanel against a real HTTP server on a loopback port, so its version check and its JSON
 * request travel through the engine's web requests. The server's own thread answers with the body
 * a test stored last, while the test thread steps the frame loop until a callback has run. A mutex
 * guards the body and the recorded query that the two threads share. Other tests cover the timers,
 * which run only while the panel exists, and the default host derived from a stored preference.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "firmware/BrainPanel.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/web/WebRequest.h"
#include "shell/TimerManager.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

using firmware::BrainPanel;

namespace {

class BrainPanelTest : public bbtest::LoopTest {
protected:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards reply and lastQuery: the handlers use them on server threads while the test thread
    // writes or reads them.
    std::mutex mutex;
    std::string reply;
    std::string lastQuery;

    void SetUp() override {
        LoopTest::SetUp();
        server.Get("/api/stm", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // A parameter that was not sent reads as an empty string, so series W0 without a
            // version is recorded as "W0|".
            lastQuery = req.get_param_value("series") + "|" + req.get_param_value("verName");
            res.set_content(reply, "application/json");
        });
        server.Get("/chat", [this](const httplib::Request&, httplib::Response& res) {
            std::lock_guard lock(mutex);
            res.set_content(reply, "application/json");
        });
        server.set_keep_alive_max_count(1);
        // Binding before the thread starts makes the port known here, in time for the host
        // preference below.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits up to 500 sleeps of 1 ms, because stop() needs a running server to act on and
        // join() in TearDown relies on it.
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine::PlayerPrefs::SetString(BrainPanel::STM_VERSION_HOST_KEY, "http://127.0.0.1:" + std::to_string(port));
    }
    void TearDown() override {
        // Stopping makes listen_after_bind return; joining first would wait forever.
        server.stop();
        thread.join();
        shell::TimerManager::DestroyInstance();
        LoopTest::TearDown();
    }
    void SetReply(const std::string& r) {
        std::lock_guard lock(mutex);
        reply = r;
    }
    // Steps the loop by 0.02 s at most 300 times, which is 6 s of loop time, and tests the
    // condition after each step. It returns false on running out, so callers wrap it in
    // ASSERT_TRUE.
    bool Pump(const std::function<bool()>& done) {
        for (int i = 0; i < 300; ++i) {
            engine::FrameLoop::Main().Step(0.02);
            if (done()) return true;
            engine::WebRequest::WaitForActivity(10);
        }
        return false;
    }
    struct Counts {
        int upgrade = 0, current = 0, error = 0;
        int total() const { return upgrade + current + error; }
    };
    BrainPanel* Panel(Counts& c) {
        auto* p = engine::GameObject::Create("BrainPanel")->AddComponent<BrainPanel>();
        // The counters are captured by reference, so they must live as long as the panel can still
        // raise these events.
        p->onUpgrade.Add([&c] { ++c.upgrade; });
        p->onUpgradeNew.Add([&c] { ++c.current; });
        p->onUpgradeNetError.Add([&c] { ++c.error; });
        return p;
    }
};

}  // namespace

TEST_F(BrainPanelTest, VersionCheckAnswers) {
    struct Case {
        std::string reply;
        int upgrade, current, error;
    };
    // Only data.code decides between the first two outcomes: 1 means an upgrade, as text or as a
    // number, and 0 or no data at all means current. An empty or unparsable body counts as a
    // network error.
    for (const auto& c : std::vector<Case>{{R"({"code":"0","message":"ok","data":{"code":"1"}})", 1, 0, 0},
                                           {R"({"code":"0","message":"ok","data":{"code":"0"}})", 0, 1, 0},
                                           {R"({"code":"0","message":"ok"})", 0, 1, 0},
                                           {R"({"data":{"code":1}})", 1, 0, 0},
                                           {"", 0, 0, 1},
                                           {"{not json", 0, 0, 1}}) {
        SetReply(c.reply);
        Counts n;
        bbtest::LogCapture cap;
        auto* p = Panel(n);
        EXPECT_TRUE(p->StartCheckStm32Version(3));
        ASSERT_TRUE(Pump([&] { return n.total() > 0; })) << c.reply;
        // Extra frames would expose a second event for the same answer, since the counts below are
        // exact.
        Frames(3);
        EXPECT_EQ(n.upgrade, c.upgrade) << c.reply;
        EXPECT_EQ(n.current, c.current) << c.reply;
        EXPECT_EQ(n.error, c.error) << c.reply << cap.Joined();
        engine::GameObject::DestroyImmediate(p->gameObject());
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastQuery, "W0|") << "no CallManager: no version to send";
}

TEST_F(BrainPanelTest, UnreachableHostIsANetError) {
    // The stored host keeps its port, so the request goes to an address where nothing listens any
    // more.
    server.stop();
    Counts n;
    auto* p = Panel(n);
    p->StartCheckStm32Version(0);
    ASSERT_TRUE(Pump([&] { return n.total() > 0; }));
    EXPECT_EQ(n.error, 1);
    EXPECT_EQ(p->GetRobotSeries(7), "W0");
    // The placeholders are still in the field after a check has started, so it holds the template
    // and not the filled-in address.
    EXPECT_EQ(p->Stm32VersionJsonUrl, "http://127.0.0.1:" + std::to_string(port) + "/api/stm?series={0}&verName={1}");
}

TEST_F(BrainPanelTest, JsonRequestGivesTheAnswerText) {
    Counts n;
    auto* p = Panel(n);
    std::vector<std::optional<std::string>> got;
    SetReply(R"({"ans":"hello"})");
    p->RequestToJson("http://127.0.0.1:" + std::to_string(port) + "/chat", [&](const std::optional<std::string>& a) { got.push_back(a); });
    ASSERT_TRUE(Pump([&] { return got.size() == 1; }));
    EXPECT_EQ(got[0], std::optional<std::string>("hello"));
    SetReply("nope");
    p->RequestToJson("http://127.0.0.1:" + std::to_string(port) + "/chat", [&](const std::optional<std::string>& a) { got.push_back(a); });
    ASSERT_TRUE(Pump([&] { return got.size() == 2; }));
    EXPECT_EQ(got[1], std::nullopt);
    // The server has no handler for this path and answers 404, which must arrive as nullopt, just
    // like the body that is not JSON.
    p->RequestToJson("http://127.0.0.1:" + std::to_string(port) + "/missing", [&](const std::optional<std::string>& a) { got.push_back(a); });
    ASSERT_TRUE(Pump([&] { return got.size() == 3; }));
    EXPECT_EQ(got[2], std::nullopt);
}

TEST_F(BrainPanelTest, DrivesTheTimersWhileItExists) {
    Counts n;
    auto* p = Panel(n);
    EXPECT_EQ(BrainPanel::Instance(), p);
    int fired = 0;
    shell::TimerManager::Instance()->RegisterEvent(0.1, -1, shell::PXEventCallBack([&](const shell::PXEventPtr&) { ++fired; }));
    Frames(1, 0.02);  // Start: Init
    Frames(25, 0.02);  // half a second of Update
    // 25 frames of 0.02 s make 0.5 s, so a 0.1 s timer fires 5 times; the upper bound allows one
    // firing more.
    EXPECT_GE(fired, 5);
    EXPECT_LE(fired, 6);
    engine::GameObject::Destroy(p->gameObject());
    Frames(1, 0.02);
    EXPECT_EQ(BrainPanel::Instance(), nullptr);
    int at = fired;
    Frames(25, 0.02);
    EXPECT_EQ(fired, at) << "nothing drives the timers any more";
}

TEST(BrainPanelHostTest, DefaultVersionHostIsTheAdministrationHostOnPort81) {
    // This test does without the fixture and its server, so the suite set-up has to be called by
    // hand.
    bbtest::LoopTest::SetUpTestSuite();
    engine::PlayerPrefs::SetString("admin_host", "https://admin.example:8443");
    // Port 81 replaces a port already present, here 8443, and is appended where there is none; the
    // scheme is kept.
    EXPECT_EQ(BrainPanel::DefaultStmVersionHost(), "https://admin.example:81");
    engine::PlayerPrefs::SetString("admin_host", "http://127.0.0.5");
    EXPECT_EQ(BrainPanel::DefaultStmVersionHost(), "http://127.0.0.5:81");
    engine::PlayerPrefs::DeleteKey("admin_host");
}
