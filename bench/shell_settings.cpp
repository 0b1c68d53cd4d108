// Settings store throughput: reads (served from the cache) and durable writes (one SQLite WAL
// commit each, synchronous=FULL) per second, in a temporary data directory.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/store/PlayerPrefs.h"

namespace {
// Times PlayerPrefs reads and writes against a store private to each benchmark. A TempData comes
// first in each: it makes a unique directory, names it in BOTBLOCKS_DATA_DIR and closes the store
// that may still be open on an earlier one. Its destructor closes the store before deleting the
// files under it.
struct TempData {
    std::filesystem::path dir;
    TempData() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "bb-bench-settings-XXXXXX").string();
        // mkdtemp writes the unique name over the X's, so it needs a writable string.
        dir = mkdtemp(tmpl.data());
        setenv("BOTBLOCKS_DATA_DIR", dir.c_str(), 1);
        engine::PlayerPrefs::Close();
    }
    ~TempData() {
        engine::PlayerPrefs::Close();
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_SettingsRead(benchmark::State& state) {
    TempData data;
    for (int i = 0; i < 100; ++i) engine::PlayerPrefs::SetString("key" + std::to_string(i), "value" + std::to_string(i));
    const std::string key = "key42";
    for (auto _ : state) benchmark::DoNotOptimize(engine::PlayerPrefs::GetString(key));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsRead);

void BM_SettingsWrite(benchmark::State& state) {
    TempData data;
    int i = 0;
    // The counter gives each write a new value.
    for (auto _ : state) engine::PlayerPrefs::SetInt("selectMachineType", i++);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMicrosecond);

void BM_SettingsWriteString(benchmark::State& state) {
    TempData data;
    int i = 0;
    for (auto _ : state) engine::PlayerPrefs::SetString("SSIDS", "net" + std::to_string(i++ % 10) + "|lab|home");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsWriteString)->Unit(benchmark::kMicrosecond);
}  // namespace
