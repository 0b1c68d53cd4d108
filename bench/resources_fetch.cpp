// 1,000 files of 100 KiB fetched through the download queue from a loopback server (one at a
// time, next fetch on the next frame, MD5 checked, stored in the temp directory), against the
// curl program fetching the same files one after another. Counter "vs_curl" = our time / curl's.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/EncryptUtil.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"

namespace {
namespace fs = std::filesystem;
constexpr int kFiles = 1000;
constexpr size_t kSize = 100 * 1024;

// The bodies are filled before the server thread starts and are not changed afterwards, so the
// handler can read them without a lock.
struct Fixture {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::vector<std::string> bodies;
    fs::path data;

    Fixture() {
        std::mt19937 rng(3);
        for (int i = 0; i < kFiles; ++i) {
            std::string b(kSize, '\0');
            for (auto& c : b) c = static_cast<char>(rng());
            bodies.push_back(std::move(b));
        }
        // The number in the path is the index into bodies: /f/7.bin answers with bodies[7]. Url
        // keeps to this form, and its callers pass 0 to kFiles - 1.
        server.Get(R"(/f/(\d+)\.bin)", [this](const httplib::Request& req, httplib::Response& res) {
            int i = std::stoi(req.matches[1]);
            res.set_content(bodies[static_cast<size_t>(i)], "application/octet-stream");
        });
        // Binding comes before the thread starts, so the port is known when Url needs it. The wait
        // below then holds the constructor until the server is running.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        data = fs::temp_directory_path() / ("bb_fetch_bench_" + std::to_string(::getpid()));
        fs::create_directories(data);
        // Set here so that it is in place before the first ResMgr is created.
        setenv("BOTBLOCKS_DATA_DIR", data.c_str(), 1);
    }
    // stop() has to come first: it makes listen_after_bind return, and join would otherwise wait
    // for ever. The directory goes last and takes curl's config and output with it.
    ~Fixture() {
        server.stop();
        thread.join();
        fs::remove_all(data);
    }
    std::string Url(int i) const { return "http://127.0.0.1:" + std::to_string(port) + "/f/" + std::to_string(i) + ".bin"; }
};

Fixture& F() {
    static Fixture f;
    return f;
}

// Runs curl once and keeps the time for later calls. A single process works through one config
// file with all the URLs, so its start-up counts once, not 1,000 times. The config is written
// before the clock starts, and 0 stands for a failed command.
double CurlSeconds() {
    static double secs = [] {
        auto& f = F();
        fs::path cfg = f.data / "curl.cfg";
        fs::path out = f.data / "curl_out";
        fs::create_directories(out);
        {
            std::ofstream c(cfg);
            for (int i = 0; i < kFiles; ++i)
                c << "url = \"" << f.Url(i) << "\"\noutput = \"" << (out / (std::to_string(i) + ".bin")).string() << "\"\n";
        }
        std::string cmd = "curl -s -K " + cfg.string();
        auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) return 0.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }();
    return secs;
}

void BM_QueueFetch1000(benchmark::State& state) {
    auto& f = F();
    // Taken before the loop so that curl's run stays out of our own time.
    double ref = CurlSeconds();
    for (auto _ : state) {
        engine::Scene::Current().Reset();
        engine::FrameLoop::Main().Reset();
        auto* mgr = engine::GameObject::Create("ResMgr")->AddComponent<resources::ResMgr>();
        mgr->remoteManifest = resources::ManifestInfo{};
        for (int i = 0; i < kFiles; ++i) {
            resources::AssetInfo a;
            a._subPath = "f/" + std::to_string(i);
            a._suffix = ".bin";
            // The digest is made from the same bytes the server sends, so an undamaged download
            // matches it. The manifest key, such as f/12, carries no suffix and equals the path
            // given to PushRes below.
            a._md5 = resources::EncryptUtil::Bytes2MD5(reinterpret_cast<const uint8_t*>(f.bodies[i].data()), kSize);
            mgr->remoteManifest->assetDic.Set(a._subPath, a);
        }
        // The actions hold these counters by reference, so they must not run once the iteration is
        // over. The scene and the loop are reset before that point.
        int done = 0, failed = 0;
        mgr->completeAction.Add([&](const std::string&) { ++done; });
        mgr->errorAction.Add([&](const std::string&, const resources::ResLoaderObj&) { ++failed; });
        for (int i = 0; i < kFiles; ++i)
            mgr->PushRes(resources::ResLoaderObj(f.Url(i), "f/" + std::to_string(i), 0, 3, ".bin"));
        mgr->TryLoadRes();
        // Failures count towards the end as well, so one bad file does not keep the loop going.
        // The frame limit stops a run whose callbacks never come: 200,000 steps of 0.001 make 200
        // units of loop time.
        for (int frame = 0; frame < 200000 && done + failed < kFiles; ++frame) {
            engine::FrameLoop::Main().Step(0.001);
            engine::WebRequest::WaitForActivity(1);
        }
        if (done != kFiles) state.SkipWithError("not every file arrived");
        engine::Scene::Current().Reset();
        engine::FrameLoop::Main().Reset();
    }
    // The library computes ref * iterations / time and then inverts it, which leaves our time per
    // iteration over curl's. With ref = 2 s and 2 iterations in 6 s, that is 4 / 6 inverted, or
    // 1.5; above 1 means slower than curl.
    state.counters["vs_curl"] = benchmark::Counter(ref, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kSize));
}

}  // namespace

BENCHMARK(BM_QueueFetch1000)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
