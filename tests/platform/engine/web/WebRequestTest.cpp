#include "platform/engine/web/WebRequest.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/engine/time/FrameLoop.h"
#include "support/TestEnv.h"

using engine::WebRequest;

namespace {

class WebRequestTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        server.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi there", "text/plain"); });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(300000, 'x'), "application/octet-stream");
        });
        server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        server.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 200 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("mac_addr") + "|" + req.get_param_value("system"), "text/plain");
        });
        server.set_keep_alive_max_count(1);  // no idle connections to wait for at stop
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        stop = true;
        server.stop();
        thread.join();
        LoopTest::TearDown();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    // Steps frames until all are done (bounded: 500 frames, each waiting at most 10 ms for I/O).
    bool RunUntilDone(std::vector<std::shared_ptr<WebRequest>> reqs, int* frames = nullptr) {
        for (int i = 0; i < 500; ++i) {
            engine::FrameLoop::Main().Step(0.02);
            bool all = true;
            for (auto& r : reqs) all = r->isDone() && all;
            if (all) {
                if (frames) *frames = i + 1;
                return true;
            }
            WebRequest::WaitForActivity(10);
        }
        return false;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::atomic<bool> stop{false};
};

}  // namespace

TEST_F(WebRequestTest, GetReturnsBytesTextAndFullProgress) {
    auto r = WebRequest::Get(Url("/hello"));
    r->Send();
    EXPECT_FALSE(r->isDone());  // nothing completes inside Send
    ASSERT_TRUE(RunUntilDone({r}));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "hi there");
    EXPECT_EQ(r->responseCode(), 200);
    EXPECT_FLOAT_EQ(r->progress(), 1.0f);
}

TEST_F(WebRequestTest, PostsUrlEncodedForm) {
    auto r = WebRequest::Post(Url("/form"), {{"mac_addr", "a b&c"}, {"app_type", "g"}, {"system", "1"}});
    r->Send();
    ASSERT_TRUE(RunUntilDone({r}));
    EXPECT_EQ(r->text(), "a b&c|1");
}

TEST_F(WebRequestTest, HttpErrorsAndRedirectsOffByDefault) {
    auto missing = WebRequest::Get(Url("/missing"));
    auto moved = WebRequest::Get(Url("/moved"));
    auto follow = WebRequest::Get(Url("/moved"));
    follow->SetFollowRedirects(true);
    auto refused = WebRequest::Get("http://127.0.0.1:1/none");
    for (auto& r : {missing, moved, follow, refused}) r->Send();
    ASSERT_TRUE(RunUntilDone({missing, moved, follow, refused}));
    EXPECT_EQ(missing->error(), "HTTP/1.1 404");
    EXPECT_EQ(moved->responseCode(), 302);
    EXPECT_EQ(moved->error(), "");
    EXPECT_NE(moved->text(), "hi there");
    EXPECT_EQ(follow->text(), "hi there");
    EXPECT_FALSE(refused->error().empty());
}

TEST_F(WebRequestTest, SeveralAtOnceDoNotBlockTheLoop) {
    auto slow = WebRequest::Get(Url("/slow"));
    slow->Send();
    std::vector<std::shared_ptr<WebRequest>> quick;
    for (int i = 0; i < 4; ++i) {
        quick.push_back(WebRequest::Get(Url(i % 2 ? "/big" : "/hello")));
        quick.back()->Send();
    }
    ASSERT_TRUE(RunUntilDone(quick));
    EXPECT_FALSE(slow->isDone());
    EXPECT_EQ(quick[1]->bytes().size(), 300000u);
    slow->Abort();
    EXPECT_TRUE(slow->isDone());
    EXPECT_EQ(slow->error(), "aborted");
}

TEST_F(WebRequestTest, TimeoutEndsWithError) {
    auto r = WebRequest::Get(Url("/slow"));
    r->SetTimeout(0.1);
    r->Send();
    ASSERT_TRUE(RunUntilDone({r}));
    EXPECT_NE(r->error().find("imeout"), std::string::npos) << r->error();
}

TEST_F(WebRequestTest, ReadsLocalFilesByPathAndFileUrl) {
    bbtest::TempDir dir;
    { std::ofstream(dir / "a.txt") << "local"; }
    auto byPath = WebRequest::Get((dir / "a.txt").string());
    auto byUrl = WebRequest::Get("file://" + (dir / "a.txt").string());
    auto none = WebRequest::Get((dir / "none.txt").string());
    for (auto& r : {byPath, byUrl, none}) r->Send();
    ASSERT_TRUE(RunUntilDone({byPath, byUrl, none}));
    EXPECT_EQ(byPath->text(), "local");
    EXPECT_EQ(byUrl->text(), "local");
    EXPECT_FALSE(none->error().empty());
}

TEST_F(WebRequestTest, ReadsLocalFilesWhosePathNeedsEscaping) {
    bbtest::TempDir dir;
    const std::filesystem::path sub = dir / "Bot Blocks #1" / "100%";
    std::filesystem::create_directories(sub);
    { std::ofstream(sub / "a b?.txt") << "local"; }
    auto byPath = WebRequest::Get((sub / "a b?.txt").string());
    auto byUrl = WebRequest::Get("file:///" + (sub / "a b?.txt").string());
    for (auto& r : {byPath, byUrl}) r->Send();
    ASSERT_TRUE(RunUntilDone({byPath, byUrl}));
    EXPECT_EQ(byPath->error(), "");
    EXPECT_EQ(byPath->text(), "local");
    EXPECT_EQ(byUrl->error(), "");
    EXPECT_EQ(byUrl->text(), "local");
}
