/*
 * Runs WebRequest against an HTTP server inside the test process and against files in a temporary
 * directory, so nothing outside the machine is needed. The server listens on its own thread, while
 * the test thread steps the frame loop and then waits briefly for socket activity; a request moves
 * on through that alternation, not inside Send. SetUp must have bound the port before Url is
 * called. The stop and endChunks flags let the test thread end replies that would otherwise go on,
 * and teardown depends on the first of them.
 */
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

// Handlers run on the server's threads, the test body on the loop's. A new handler should share
// only atomics with the test, or values the test reads after the reply has arrived, as it does
// with accepted.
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
        // Holds the reply for up to 200 waits of 10 ms, about 2 s, which is far longer than the
        // timeout and abort tests need. Looking at stop on each turn lets teardown cut the wait
        // short.
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 200 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            res.set_content("late", "text/plain");
        });
        server.Post("/form", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("mac_addr") + "|" + req.get_param_value("system"), "text/plain");
        });
        // Redirects: a chain of hops, to a local file, to https, 3xx without a place to go.
        { std::ofstream(secret) << "local secret"; }
        // Hop N points to hop N-1 and hop 1 to "/hello", so the number in the path is the number
        // of redirects needed: "/hop3" goes 3, 2, 1, "/hello". Odd hops answer 301 and even ones
        // 302.
        for (int i = 1; i <= 6; ++i) {
            server.Get("/hop" + std::to_string(i), [i](const httplib::Request&, httplib::Response& res) {
                res.set_redirect(i == 1 ? "/hello" : "/hop" + std::to_string(i - 1), i % 2 ? 301 : 302);
            });
        }
        server.Get("/tofile", [this](const httplib::Request&, httplib::Response& res) { res.set_redirect("file://" + secret); });
        // The target has the same host, port and path as a page that works, so the scheme is the
        // only reason not to follow it.
        server.Get("/tohttps", [this](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("https://127.0.0.1:" + std::to_string(port) + "/hello");
        });
        server.Get("/notmodified", [](const httplib::Request&, httplib::Response& res) { res.status = 304; });
        server.Get("/nowhere", [](const httplib::Request&, httplib::Response& res) {
            res.status = 302;
            res.set_content("no location", "text/plain");
        });
        server.Post("/postmoved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/form", 302); });
        server.Get("/gz", [this](const httplib::Request& req, httplib::Response& res) {
        // Written on a server thread and read by the test once the request is done.
        accepted = req.get_header_value("Accept-Encoding");
        // "hello, gzip" compressed by gzip(1); sent whatever the client announced.
        static const unsigned char gz[] = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcb, 0x48,
                                           0xcd, 0xc9, 0xc9, 0xd7, 0x51, 0x48, 0xaf, 0xca, 0x2c, 0x00, 0x00, 0x4a,
                                           0x9b, 0xb1, 0x5c, 0x0b, 0x00, 0x00, 0x00};
        res.set_header("Content-Encoding", "gzip");
        res.set_content(std::string(reinterpret_cast<const char*>(gz), sizeof gz), "application/octet-stream");
    });
        // A reply without a length, one chunk per 20 ms until told to end.
        server.Get("/chunked", [this](const httplib::Request&, httplib::Response& res) {
            // The server calls this provider again and again until sink.done(). The total is never
            // announced, so the client can't work out a true fraction.
            res.set_chunked_content_provider("application/octet-stream", [this](size_t, httplib::DataSink& sink) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (stop || endChunks) {
                    sink.done();
                    return true;
                }
                return sink.write(std::string(4096, 'c').data(), 4096);
            });
        });
        server.set_keep_alive_max_count(1);  // no idle connections to wait for at stop
        // Binding comes before the thread starts, so port is already set when the first Url is
        // built. The system picks a free port, which lets several test runs share a machine.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // Waits up to about 500 ms for the listening thread, so that the first request and the
        // stop in TearDown meet a running server.
        for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        // Must come before stop() and join(): a handler still inside the "/slow" or "/chunked"
        // wait leaves it when it sees the flag, and the join would otherwise last as long as that
        // handler.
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
            // isDone() stands on the left of && so that it is asked of every request, even after
            // one was found unfinished.
            for (auto& r : reqs) all = r->isDone() && all;
            if (all) {
                // Counts from one: requests that are done after the first step give 1.
                if (frames) *frames = i + 1;
                return true;
            }
            // Sleeps only after the check, so a finished set returns without a further wait.
            WebRequest::WaitForActivity(10);
        }
        return false;
    }

    httplib::Server server;
    bbtest::TempDir dir;
    // Initialised from dir, so dir must stay declared above it; members are built in the order of
    // declaration.
    const std::string secret = (dir / "secret.txt").string();
    std::string accepted;  // Accept-Encoding of the last "/gz" request
    std::thread thread;
    int port = 0;
    // Atomic because the test thread sets them while handlers on server threads read them.
    std::atomic<bool> stop{false}, endChunks{false};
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
    // The value holds a space and the field separator. Sent unescaped, the & would end the field
    // and the server would see "a b". The field in the middle is not echoed; it shows that the one
    // after it is still found.
    auto r = WebRequest::Post(Url("/form"), {{"mac_addr", "a b&c"}, {"app_type", "g"}, {"system", "1"}});
    r->Send();
    ASSERT_TRUE(RunUntilDone({r}));
    EXPECT_EQ(r->text(), "a b&c|1");
}

TEST_F(WebRequestTest, HttpErrorsNameTheStatusAndCurlErrorsTheirDetail) {
    auto missing = WebRequest::Get(Url("/missing"));
    // Expects nothing to listen on port 1 of the loopback address, so the connection is refused at
    // once and no HTTP status exists to report.
    auto refused = WebRequest::Get("http://127.0.0.1:1/none");
    for (auto& r : {missing, refused}) r->Send();
    ASSERT_TRUE(RunUntilDone({missing, refused}));
    EXPECT_EQ(missing->error(), "HTTP/1.1 404");
    // libcurl's detailed text, with the address, not only its generic code text.
    EXPECT_NE(refused->error().find("127.0.0.1"), std::string::npos) << refused->error();
}

TEST_F(WebRequestTest, RedirectsAreFollowedWithinTheSchemeAtMostFiveTimes) {
    struct Case {
        std::string path;
        bool follow;
        std::string text;   // expected body ("" = failure)
        std::string error;  // part of the expected error
    };
    const std::vector<Case> cases = {
        {"/moved", true, "hi there", ""},
        {"/hop5", true, "hi there", ""},                 // five redirects, 301 and 302
        {"/hop6", true, "", "HTTP/1.1 30"},              // one too many
        {"/moved", false, "", "HTTP/1.1 302"},           // not followed: a failure, never the body
        {"/tofile", true, "", "HTTP/1.1 302"},           // never to a local file
        {"/tohttps", true, "", "HTTP/1.1 302"},          // never to another scheme
        {"/notmodified", true, "", "HTTP/1.1 304"},
        {"/nowhere", true, "", "HTTP/1.1 302"},
    };
    std::vector<std::shared_ptr<WebRequest>> reqs;
    for (const auto& c : cases) {
        // The requests are sent together before the first step, so the cases also run side by side
        // in one loop.
        reqs.push_back(WebRequest::Get(Url(c.path)));
        reqs.back()->SetFollowRedirects(c.follow);
        reqs.back()->Send();
    }
    auto post = WebRequest::Post(Url("/postmoved"), {{"mac_addr", "m"}, {"system", "1"}});
    post->Send();
    // Appended after the cases so that reqs[i] still belongs to cases[i] in the loop below, which
    // stops at cases.size().
    reqs.push_back(post);
    ASSERT_TRUE(RunUntilDone(reqs));
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        auto& r = reqs[i];
        if (c.error.empty()) {
            EXPECT_EQ(r->error(), "") << c.path;
            EXPECT_EQ(r->text(), c.text) << c.path;
            EXPECT_EQ(r->responseCode(), 200) << c.path;
        } else {
            // A part is compared, since "HTTP/1.1 30" has to match whichever hop the chain stops
            // at. For "/hop6" five redirects lead to "/hop1", whose own 301 is then the reported
            // status.
            EXPECT_NE(r->error().find(c.error), std::string::npos) << c.path << ": " << r->error();
            // The file behind "/tofile" contains the word "secret", so finding it here would mean
            // the redirect had opened the file.
            EXPECT_EQ(r->text().find("secret"), std::string::npos) << c.path;
        }
    }
    // A moved form is posted again, fields and all.
    EXPECT_EQ(post->error(), "");
    // "/form" echoes two fields, so this text can only come from a POST that still carried its
    // body after the 302.
    EXPECT_EQ(post->text(), "m|1");
}

TEST_F(WebRequestTest, CompressedRepliesAreDecoded) {
    auto r = WebRequest::Get(Url("/gz"));
    r->Send();
    ASSERT_TRUE(RunUntilDone({r}));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->text(), "hello, gzip");
    EXPECT_NE(accepted.find("gzip"), std::string::npos) << accepted;
    EXPECT_NE(accepted.find("deflate"), std::string::npos) << accepted;
}

TEST_F(WebRequestTest, ProgressMovesWhileAReplyOfUnknownSizeArrives) {
    auto r = WebRequest::Get(Url("/chunked"));
    r->Send();
    std::vector<float> seen;
    // Records only values that rise above the last one, and ends at three of them or after 500
    // rounds. A progress that jumped once and then stood still would leave fewer than three.
    for (int i = 0; i < 500 && seen.size() < 3; ++i) {
        engine::FrameLoop::Main().Step(0.02);
        WebRequest::WaitForActivity(10);
        float p = r->progress();
        if (p > 0 && (seen.empty() || p > seen.back())) seen.push_back(p);
    }
    ASSERT_EQ(seen.size(), 3u) << "progress stood still while data arrived";
    // The end is not known yet, so the estimate has to stay short of complete until the server
    // finishes.
    EXPECT_LT(seen.back(), 0.99f);
    EXPECT_FALSE(r->isDone());
    endChunks = true;
    ASSERT_TRUE(RunUntilDone({r}));
    EXPECT_EQ(r->error(), "");
    EXPECT_FLOAT_EQ(r->progress(), 1.0f);
    // The server writes whole blocks of 4096 bytes, so any remainder would mean lost or extra
    // bytes.
    EXPECT_EQ(r->bytes().size() % 4096, 0u);
}

TEST_F(WebRequestTest, SeveralAtOnceDoNotBlockTheLoop) {
    auto slow = WebRequest::Get(Url("/slow"));
    slow->Send();
    std::vector<std::shared_ptr<WebRequest>> quick;
    for (int i = 0; i < 4; ++i) {
        // Odd indexes take the large reply, which is why quick[1] is the one checked for 300000
        // bytes.
        quick.push_back(WebRequest::Get(Url(i % 2 ? "/big" : "/hello")));
        quick.back()->Send();
    }
    ASSERT_TRUE(RunUntilDone(quick));
    // The slow handler was asked first and is still waiting, so the four others did not queue
    // behind it.
    EXPECT_FALSE(slow->isDone());
    EXPECT_EQ(quick[1]->bytes().size(), 300000u);
    slow->Abort();
    // No frame is stepped between Abort and this check: the request has to be done on return.
    EXPECT_TRUE(slow->isDone());
    EXPECT_EQ(slow->error(), "aborted");
}

TEST_F(WebRequestTest, TimeoutEndsWithError) {
    auto r = WebRequest::Get(Url("/slow"));
    r->SetTimeout(0.1);
    r->Send();
    ASSERT_TRUE(RunUntilDone({r}));
    // Leaves out the first letter so that both "Timeout" and "timeout" match.
    EXPECT_NE(r->error().find("imeout"), std::string::npos) << r->error();
}

TEST_F(WebRequestTest, ReadsLocalFilesByPathAndFileUrl) {
    bbtest::TempDir dir;
    { std::ofstream(dir / "a.txt") << "local"; }
    auto byPath = WebRequest::Get((dir / "a.txt").string());
    auto byUrl = WebRequest::Get("file://" + (dir / "a.txt").string());
    // A missing file must still finish, with an error, or RunUntilDone would run out of frames.
    auto none = WebRequest::Get((dir / "none.txt").string());
    for (auto& r : {byPath, byUrl, none}) r->Send();
    ASSERT_TRUE(RunUntilDone({byPath, byUrl, none}));
    EXPECT_EQ(byPath->text(), "local");
    EXPECT_EQ(byUrl->text(), "local");
    EXPECT_FALSE(none->error().empty());
}

TEST_F(WebRequestTest, ReadsLocalFilesWhosePathNeedsEscaping) {
    bbtest::TempDir dir;
    // Space, #, % and ? are legal in these names but mean something in a URL: # starts a fragment,
    // ? a query and % an escape. Pasted into a URL as they are, they would cut the path short or
    // change it.
    const std::filesystem::path sub = dir / "Bot Blocks #1" / "100%";
    std::filesystem::create_directories(sub);
    { std::ofstream(sub / "a b?.txt") << "local"; }
    auto byPath = WebRequest::Get((sub / "a b?.txt").string());
    // The path goes in unescaped. Where it already begins with a slash this makes four slashes in
    // a row, which must lead to the same file.
    auto byUrl = WebRequest::Get("file:///" + (sub / "a b?.txt").string());
    for (auto& r : {byPath, byUrl}) r->Send();
    ASSERT_TRUE(RunUntilDone({byPath, byUrl}));
    EXPECT_EQ(byPath->error(), "");
    EXPECT_EQ(byPath->text(), "local");
    EXPECT_EQ(byUrl->error(), "");
    EXPECT_EQ(byUrl->text(), "local");
}
