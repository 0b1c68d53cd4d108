// File transfer to a receiver on 127.0.0.1: a 16 MiB file per iteration, for three chunk sizes
// (bytes/s reported), and the Base64 decode of robot frames as RecvDataManager gets them.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/host/Base64.h"
#include "platform/host/Crc32.h"
#include "platform/host/FileTransferReceiver.h"
#include "platform/host/FileTransferSender.h"

namespace {
namespace fs = std::filesystem;
constexpr size_t kSize = 16u << 20;

// The file is written on the first call and later calls return the same path. The process id in
// the name keeps two runs at the same time apart, and the fixed seed gives the same bytes in every
// run.
const std::string& File() {
    static std::string path = [] {
        auto p = (fs::temp_directory_path() / ("bb_ft_bench_" + std::to_string(::getpid()) + ".bin")).string();
        std::vector<uint8_t> buf(kSize);
        std::mt19937 rng(3);
        for (auto& b : buf) b = uint8_t(rng());
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(buf.data()), std::streamsize(buf.size()));
        std::atexit([] { fs::remove(path); });
        return p;
    }();
    return path;
}

void BM_FileTransfer(benchmark::State& state) {
    hostactivity::ReceiverConfig cfg;
    // Port 0 lets the system pick a free port, so rx.port() is read only after Start has
    // succeeded.
    cfg.port = 0;
    hostactivity::FileTransferReceiver rx(cfg, [](const hostactivity::ReceivedFile&, std::string*) {
        return hostactivity::FileVerdict::Accepted;
    });
    if (!rx.Start()) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    hostactivity::SenderOptions opt;
    opt.robot = {*hostactivity::ParseIPv4("127.0.0.1"), rx.port()};
    opt.chunkSize = uint32_t(state.range(0));
    // Fetched before the loop, so that writing the 16 MiB file is not timed.
    const std::string& path = File();
    for (auto _ : state) {
        // A new sender per iteration puts its setup into the measured time, while one receiver
        // serves all iterations.
        hostactivity::FileTransferSender tx;
        auto r = tx.Send({path, "bench.bin", 4, 1}, opt);
        if (r != hostactivity::TransferResult::Success) state.SkipWithError("transfer failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
// At these sizes 16 MiB splits evenly into 2,048, 512 or 64 chunks. Real time is used because CPU
// time would leave out the waits on the socket.
BENCHMARK(BM_FileTransfer)->Arg(8 << 10)->Arg(32 << 10)->Arg(256 << 10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Crc32(benchmark::State& state) {
    std::vector<uint8_t> b(1 << 20, 0x5A);
    for (auto _ : state) benchmark::DoNotOptimize(hostactivity::Crc32::Of(b.data(), b.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}
BENCHMARK(BM_Crc32);

void BM_Base64DecodeFrame(benchmark::State& state) {
    // The rate counts decoded bytes, not characters of text: 23 bytes encode to 32 characters and
    // 1,024 bytes to 1,368, padding included.
    std::vector<uint8_t> frame(size_t(state.range(0)), 0xA5);
    std::string text = hostactivity::Base64::Encode(frame);
    for (auto _ : state) benchmark::DoNotOptimize(hostactivity::Base64::Decode(text));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}
BENCHMARK(BM_Base64DecodeFrame)->Arg(23)->Arg(1024);

}  // namespace
