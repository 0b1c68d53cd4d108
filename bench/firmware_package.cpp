// Firmware package work on the frame loop: decoding a motion bin file of 2,000 frames with 16
// servos, and loading a version file of 500 entries (the tables are dropped and read again).
#include <benchmark/benchmark.h>

#include "firmware/BinUtil.h"
#include "firmware/FirmwareUpgradeData.h"
#include "protocol/MessageConf.h"

namespace {

// Each frame holds 5 leading bytes, len - 2 filler bytes and a sum, so len + 4 bytes in all. With
// 16 servos len is 8 + 32 = 40 and a frame takes 44 bytes, which makes the 2,000-frame file 112 +
// 88,000 = 88,112 bytes long.
std::vector<uint8_t> MotionFile(int frames, int servos) {
    std::vector<uint8_t> b(112, 0);
    b[0] = 0xAA;
    b[1] = 0x57;
    b[2] = 1;
    size_t len = size_t(8 + 2 * servos);
    for (int f = 0; f < frames; ++f) {
        size_t pos = b.size();
        b.insert(b.end(), {0xAA, 0x55, uint8_t(len & 0xFF), uint8_t(len >> 8), 8});
        for (size_t i = 5; i < len + 3; ++i) b.push_back(uint8_t(f + i));
        // The sum starts at the frame's own 0xAA, wraps modulo 256, and is pushed only after the
        // loop so that it does not count itself.
        uint8_t sum = 0;
        for (size_t i = pos; i < b.size(); ++i) sum = uint8_t(sum + b[i]);
        b.push_back(sum);
    }
    return b;
}

void BM_DecodeBinFile(benchmark::State& state) {
    auto file = MotionFile(2000, 16);
    for (auto _ : state) benchmark::DoNotOptimize(firmware::BinUtil::DecodeBinFile(file, 8, 16));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size()));
}
BENCHMARK(BM_DecodeBinFile)->Unit(benchmark::kMicrosecond);

void BM_LoadVersionFile(benchmark::State& state) {
    std::string text = "version:4.8.2.0\r\nbin_path:extenddatas/cerida/08/fw.bin\r\ncn_res_version:3\r\n";
    for (int i = 0; i < 500; ++i)
        text += "extenddatas/cerida/08/" + std::string(i % 3 == 0 ? "cn/" : i % 3 == 1 ? "en/" : "") + "f" +
                std::to_string(i) + ".mp3:" + std::to_string(1000003u * unsigned(i)) + "|" + std::to_string(4096 + i) + "\r\n";
    // The loader holds text by reference, so it must be taken out again before text goes out of
    // scope.
    firmware::FirmwareUpgradeData::SetTextLoader([&](const std::string&) { return text; });
    for (auto _ : state) {
        // Without this, later rounds could find the tables already filled and would not time a
        // load.
        firmware::FirmwareUpgradeData::Clear();
        benchmark::DoNotOptimize(firmware::FirmwareUpgradeData::GetFirmwareUpgradeFiles(0).size());
    }
    firmware::FirmwareUpgradeData::SetTextLoader(nullptr);
}
BENCHMARK(BM_LoadVersionFile)->Unit(benchmark::kMicrosecond);

}  // namespace
