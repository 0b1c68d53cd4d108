// The virtual robot's executor: records per second on a tight counting loop (repeat 100000 times
// { a calculation }), and the reader on a file of 5000 records. A robot stand-in that runs far
// faster than real time keeps `run --fast` and the end-to-end suites quick.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "sim/DownloadFile.h"
#include "sim/ProgramExecutor.h"

namespace {

// Builds download files in memory and times the executor and the parser on them. Rec lays out one
// 40-byte record, Cat joins records, and CountingLoop makes the small program that is parsed once
// and then run by a new executor in each iteration. Rec takes the checksum after the other fields
// are filled in, so a field added later must be set before it.
std::vector<uint8_t> Rec(uint16_t index, uint16_t function, std::vector<std::pair<uint8_t, float>> ps, int slot = -1,
                         char k1 = 'C', char k2 = 'D') {
    std::vector<uint8_t> r(40, 0);
    r[0] = 0x55, r[1] = 0xAA, r[6] = uint8_t(k1), r[7] = uint8_t(k2);
    r[4] = uint8_t(index), r[5] = uint8_t(index >> 8), r[34] = uint8_t(index + 1);
    r[8] = uint8_t(function), r[9] = uint8_t(function >> 8);
    for (size_t i = 0; i < ps.size(); ++i) {
        // A pair takes five bytes, so the third starts at byte 20. Four pairs end at byte 29; a
        // fifth would run into the slot and byte 34.
        r[10 + i * 5] = ps[i].first;
        std::memcpy(&r[11 + i * 5], &ps[i].second, 4);
    }
    if (slot >= 0) r[30] = uint8_t(slot), r[31] = uint8_t(slot >> 8);
    uint16_t sum = sim::DownloadFile::Checksum(r.data());
    r[2] = uint8_t(sum), r[3] = uint8_t(sum >> 8);
    return r;
}

std::vector<uint8_t> Cat(const std::vector<std::vector<uint8_t>>& rs) {
    std::vector<uint8_t> out;
    for (const auto& r : rs) out.insert(out.end(), r.begin(), r.end());
    return out;
}

std::vector<uint8_t> CountingLoop(float times) {
    // The header and the first record after it both have index 0, so the end record is 6, not 7.
    auto header = Rec(0, 0, {}, -1, 'A', 'P');
    auto end = Rec(6, 0x55, {}, -1, 'E', 'D');
    return Cat({header, Rec(0, 0, {}), Rec(1, 21, {{0, 0}, {0, 0}, {0, 43}}, 0), Rec(2, 21, {{1, 0}, {0, times}, {0, 60}}, 1),
                Rec(3, 22, {{1, 1}, {0, 4}, {0, 6}}), Rec(4, 21, {{1, 0}, {0, 1}, {0, 43}}, 0), Rec(5, 24, {{0, 2}}), end});
}

void BM_ExecuteCountingLoop(benchmark::State& state) {
    auto data = CountingLoop(100000);
    std::string why;
    auto file = sim::DownloadFile::Parse(data, &why);
    uint64_t records = 0;
    for (auto _ : state) {
        sim::ProgramExecutor::Options o;
        // Far above the need: 100,000 passes over at most five records make 500,000.
        o.maxRecords = 10'000'000;
        o.maxSeconds = 1e9;
        sim::ProgramExecutor exec(*file, sim::SimWorld{}, o);
        while (exec.Step()) {
        }
        records += exec.executed();
        benchmark::DoNotOptimize(exec.Slot(0));
    }
    state.counters["records/s"] = benchmark::Counter(double(records), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ExecuteCountingLoop)->Unit(benchmark::kMillisecond);

void BM_ParseFile(benchmark::State& state) {
    std::vector<std::vector<uint8_t>> rs{Rec(0, 0, {}, -1, 'A', 'P'), Rec(0, 0, {})};
    // With record 0 this makes 5,000 records between header and end.
    for (uint16_t i = 1; i < 5000; ++i) rs.push_back(Rec(i, 560, {{0, 0}, {0, 50}}));
    rs.push_back(Rec(5000, 0x55, {}, -1, 'E', 'D'));
    auto data = Cat(rs);
    for (auto _ : state) {
        std::string why;
        auto f = sim::DownloadFile::Parse(data, &why);
        benchmark::DoNotOptimize(f);
    }
    // One pass reads 5,002 records of 40 bytes, 200,080 in all.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_ParseFile);

}  // namespace
