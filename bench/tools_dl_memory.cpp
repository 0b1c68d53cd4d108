// Memory of `botblocks-dl compile` on a large flat project (100,000 blocks of moves, waits, ifs
// with comparisons and repeat loops, about 33 MB of text), as a ratio to the file's size: the
// peak resident memory of the compiling process less that of the same program compiling a
// project of three blocks (the baseline, measured in the same run), so what the program costs
// whatever it compiles is left out. A compile that held the
// text, a tree of it and every block's editor model took over 8 times the file.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/core/Paths.h"
#include "program/ProjectFormat.h"
#include "support/ProgramBench.h"

extern char** environ;

namespace {
using namespace program;
namespace fs = std::filesystem;

std::string Tool() {
    const char* b = std::getenv("BOTBLOCKS_BUILD_DIR");
    const std::string build = b ? std::string(b) : engine::Paths::ExecutableDir() + "/..";
    return build + "/src/tools/dl/botblocks-dl";
}

using benchsupport::Block;

// A main block with a chain of about `blocks` blocks.
SerializableInstructionItemList Program(int blocks) {
    SerializableInstructionItemList list;
    auto main = Block(1);
    int made = 1;
    benchsupport::AppendMixedChain(main.get(), &made, blocks);
    list.Add(main);
    return list;
}

// Peak resident memory of one compile, in bytes; -1 when it failed.
double PeakOfCompile(const std::string& project, const std::string& output) {
    const std::string tool = Tool();
    std::vector<std::string> args = {tool, "compile", project, "-o", output};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    struct rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return static_cast<double>(usage.ru_maxrss) * 1024.0;  // kilobytes on Linux
}

void BM_DlCompileMemoryPerFileByte(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("bbbench-dl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string big = (dir / "Big").string(), small = (dir / "Small").string();
    // Made by a child process: a child's peak counts the memory its parent had when it started.
    const int blocks = static_cast<int>(state.range(0));
    const pid_t maker = ::fork();
    if (maker == 0) {
        std::ofstream(big, std::ios::binary) << ProjectJson::WriteFlat(Program(blocks));
        std::ofstream(small, std::ios::binary) << ProjectJson::WriteFlat(Program(3));
        ::_exit(0);
    }
    int made = -1;
    if (maker < 0 || ::waitpid(maker, &made, 0) != maker || !WIFEXITED(made) || WEXITSTATUS(made) != 0) {
        state.SkipWithError("cannot make the projects");
        return;
    }
    const double fileBytes = static_cast<double>(fs::file_size(big));
    double peak = 0, base = 0;
    for (auto _ : state) {
        base = PeakOfCompile(small, (dir / "small.bin").string());
        peak = PeakOfCompile(big, (dir / "big.bin").string());
        if (peak < 0 || base < 0) {
            state.SkipWithError("botblocks-dl compile failed");
            break;
        }
    }
    state.counters["file_MB"] = fileBytes / 1e6;
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["baseline_MB"] = base / 1e6;
    state.counters["memory_to_file"] = (peak - base) / fileBytes;
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_DlCompileMemoryPerFileByte)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
