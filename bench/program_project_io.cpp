// Saving and opening projects, as ratios to writing and reading the same bytes with plain file
// I/O (ofstream write / ifstream read of the file's size):
//   - a workspace of 1,000 blocks (main program of moves, waits, ifs with comparisons and
//     repeat loops, plus loose stacks); more than the nested form holds, so it is written flat;
//   - the largest nested-form project under the 4 MiB bound (the longest chain of moves).
// Save = blocks -> project -> text -> safe replace (temporary file, fsync, rename).
// Open = read -> parse -> blocks rebuilt with their saved data.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/engine/core/Console.h"
#include "program/ProjectFormat.h"
#include "support/ProgramBench.h"
#include "program/ProjectWorkspace.h"
#include "resources/FileUtil.h"

namespace {
using namespace program;
using Link = Instruction::Link;
namespace fs = std::filesystem;

using benchsupport::Block;

SerializableInstructionItemList Workspace1000() {
    SerializableInstructionItemList list;
    int blocks = 0;
    auto chain = [&](int count) {
        auto head = Block(1);
        ++blocks;
        benchsupport::AppendMixedChain(head.get(), &blocks, 1000, count);
        return head;
    };
    list.Add(chain(700));
    while (blocks < 1000) list.Add(chain(20));
    return list;
}

SerializableInstructionItemList LargestNested() {
    int n = 1;
    auto make = [](int count) {
        SerializableInstructionItemList l;
        auto main = Block(1);
        SerializableInstructionItem* prev = main.get();
        for (int i = 0; i < count; ++i) {
            auto m = Block(1001, {{"MoveDirectionIndex", "0"}, {"MoveSpeed", "50"}});
            prev->Slot(Link::Subsequent) = m;
            prev = m.get();
        }
        l.Add(main);
        return l;
    };
    while (ProjectJson::WriteNested(make(n + 1))) ++n;
    return make(n);
}

double Seconds(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void Run(benchmark::State& state, const SerializableInstructionItemList& project) {
    engine::Console::SetEnabled(false);
    const fs::path dir = fs::temp_directory_path() / ("bb_bench_project_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string error;
    auto workspace = ProjectWorkspace::FromProject(project, {}, &error);
    if (!workspace) {
        state.SkipWithError(error.c_str());
        return;
    }
    ProjectTextForm form;
    const std::string sample = ProjectJson::Write(workspace->ToProject(), &form);
    double save = 0, open = 0, plainWrite = 0, plainRead = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const std::string text = ProjectJson::Write(workspace->ToProject());
        resources::FileUtil::WriteFile(dir.string(), "project", text);
        save += Seconds(t0);

        t0 = std::chrono::steady_clock::now();
        const std::string read = resources::FileUtil::ReadFile((dir / "project").string());
        auto parsed = ProjectJson::Read(read);
        auto rebuilt = ProjectWorkspace::FromProject(*parsed.project, {}, &error);
        benchmark::DoNotOptimize(rebuilt.get());
        open += Seconds(t0);

        t0 = std::chrono::steady_clock::now();
        {
            std::ofstream f(dir / "plain", std::ios::binary | std::ios::trunc);
            f.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        plainWrite += Seconds(t0);

        t0 = std::chrono::steady_clock::now();
        {
            std::ifstream f(dir / "plain", std::ios::binary);
            std::string back(text.size(), '\0');
            f.read(back.data(), static_cast<std::streamsize>(back.size()));
            benchmark::DoNotOptimize(back.data());
        }
        plainRead += Seconds(t0);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(sample.size());
    state.counters["flat"] = form == ProjectTextForm::Flat ? 1 : 0;
    state.counters["save_ms"] = save / n * 1e3;
    state.counters["open_ms"] = open / n * 1e3;
    state.counters["save_vs_plain_write"] = save / plainWrite;
    state.counters["open_vs_plain_read"] = open / plainRead;
    fs::remove_all(dir);
}

void BM_SaveOpen1000BlockWorkspace(benchmark::State& state) { Run(state, Workspace1000()); }
void BM_SaveOpenLargestNestedProject(benchmark::State& state) { Run(state, LargestNested()); }

BENCHMARK(BM_SaveOpen1000BlockWorkspace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveOpenLargestNestedProject)->Unit(benchmark::kMillisecond);

}  // namespace
