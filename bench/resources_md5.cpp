// MD5 throughput of Bytes2MD5 (bytes in memory) and VerifyMD5 (file read in blocks) on one
// 256 MiB file, against md5sum on the same file. Counter "vs_md5sum" is our time / md5sum's time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ResUtil.h"

namespace {
namespace fs = std::filesystem;
constexpr size_t kSize = 256u << 20;

// The file is made once, on the first call. The stream is local to the initializer, so it is
// flushed and closed before any caller gets the path.
const std::string& BigFile() {
    static std::string path = [] {
        auto p = (fs::temp_directory_path() / ("bb_md5_bench_" + std::to_string(::getpid()) + ".bin")).string();
        std::vector<uint8_t> buf(1 << 20);
        std::mt19937 rng(7);
        std::ofstream out(p, std::ios::binary);
        // 256 MiB in blocks of 1 MiB makes 256 rounds. The generator runs on from block to block,
        // so the file is not one block repeated, and only 1 MiB is held in memory.
        for (size_t i = 0; i < kSize / buf.size(); ++i) {
            for (auto& b : buf) b = static_cast<uint8_t>(rng());
            out.write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
        }
        std::atexit([] { fs::remove(path); });
        return p;
    }();
    return path;
}

double Md5sumSeconds() {
    static double secs = [] {
        // Building the command calls BigFile, so a first-time write of the file happens before the
        // clock starts.
        std::string cmd = "md5sum " + BigFile() + " > /dev/null";
        auto t0 = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0) return 0.0;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }();
    return secs;
}

void BM_Bytes2MD5(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    // Read ahead of the loop, so only hashing in memory is timed.
    resources::FileUtil::ReadBytes(BigFile(), bytes);
    double ref = Md5sumSeconds();
    for (auto _ : state) benchmark::DoNotOptimize(resources::EncryptUtil::Bytes2MD5(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    // Inverting the rate gives time per iteration over md5sum's time: with ref = 0.5 s and 3
    // iterations in 1.8 s, 0.6 / 0.5 = 1.2.
    state.counters["vs_md5sum"] = benchmark::Counter(ref, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_VerifyMD5(benchmark::State& state) {
    // The expected digest comes from the same file, so the check is made against a matching value.
    // Reading the file is part of each timed round here, unlike in BM_Bytes2MD5.
    auto md5 = *resources::EncryptUtil::File2MD5(BigFile());
    double ref = Md5sumSeconds();
    for (auto _ : state) benchmark::DoNotOptimize(resources::ResUtil::VerifyMD5(BigFile(), md5));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kSize));
    state.counters["vs_md5sum"] = benchmark::Counter(ref, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// A fixed count skips the library's search for one; each benchmark hashes 3 * 256 = 768 MiB in its
// timed loop.
BENCHMARK(BM_Bytes2MD5)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_VerifyMD5)->Unit(benchmark::kMillisecond)->Iterations(3);
