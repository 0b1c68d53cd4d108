#pragma once
// Shared set-up of the editor benchmarks: where the resources are, and the workspace of stacks
// of move blocks that several of them open.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "program/ProjectFormat.h"

namespace benchsupport {

// BOTBLOCKS_RESOURCES, else the source tree's resources/ found above the program's own directory
// (the first that holds `probe`, a path inside resources/).
inline void FindResources(const char* probe = "ui/scratch/blocks/move_item.json") {
    if (std::getenv("BOTBLOCKS_RESOURCES")) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::path p = fs::canonical("/proc/self/exe", ec).parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "resources" / probe)) {
            setenv("BOTBLOCKS_RESOURCES", (p / "resources").c_str(), 1);
            return;
        }
}

// BOTBLOCKS_DATA_DIR, unless set, becomes a fresh folder of this run (removed at exit): the
// benchmarks read no downloaded resources, settings or autosaves of the user's, and write none.
inline void PrivateDataDir() {
    if (std::getenv("BOTBLOCKS_DATA_DIR")) return;
    static char dir[] = "/tmp/botblocks-bench-XXXXXX";  // no destructor: still there at exit
    if (!mkdtemp(dir)) return;
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    });
    setenv("BOTBLOCKS_DATA_DIR", dir, 1);
}

// Profiling one phase of a benchmark: with BENCH_PERF_PHASE=<name> and BENCH_PERF_CTL=<fifo>
// (perf record --control=fifo:<fifo> -D -1), the sampling is on only while that phase runs.
class PerfPhase {
public:
    explicit PerfPhase(const char* name) {
        const char* want = std::getenv("BENCH_PERF_PHASE");
        const char* fifo = std::getenv("BENCH_PERF_CTL");
        if (!want || !fifo || std::strcmp(want, name) != 0) return;
        _ctl = std::fopen(fifo, "w");
        if (_ctl) Say("enable\n");
    }
    ~PerfPhase() {
        if (!_ctl) return;
        Say("disable\n");
        std::fclose(_ctl);
    }
    PerfPhase(const PerfPhase&) = delete;
    PerfPhase& operator=(const PerfPhase&) = delete;

private:
    void Say(const char* s) {
        std::fputs(s, _ctl);
        std::fflush(_ctl);
    }
    std::FILE* _ctl = nullptr;
};

// The head block and `placed` move blocks in stacks of ten, seven stacks to a row, most of them
// off screen.
inline program::SerializableInstructionItemList StacksOfMoveBlocks(int placed) {
    program::SerializableInstructionItemList list;
    auto head = std::make_shared<program::SerializableInstructionItem>();
    head->instructionItemType = 1;
    head->x = 240;
    head->y = -120;
    list.Add(head);
    for (int s = 0; s < placed / 10; ++s) {
        program::SerializableInstructionItemPtr first, last;
        for (int i = 0; i < 10; ++i) {
            auto b = std::make_shared<program::SerializableInstructionItem>();
            b->instructionItemType = 1001;
            if (!first) {
                first = b;
                b->x = 200.f + static_cast<float>(s % 7) * 520.f;
                b->y = -300.f - static_cast<float>(s / 7) * 700.f;
            } else {
                last->Slot(program::Instruction::Link::Subsequent) = b;
            }
            last = b;
        }
        list.Add(first);
    }
    return list;
}

}  // namespace benchsupport
