// Undo history of a large program: 5,000 blocks (50 stacks of 100 moves) and 100 edits, as the
// workspace records them (project text written after each edit, then Record). Nine in ten edits
// change one block (a speed or a stack's position); every tenth adds a block, which renumbers the
// blocks after it in the flat text. Reported:
//   history_vs_text   bytes held by the history (newest text + 100 steps) / one project text
//                     (whole snapshots would be about 101);
//   record_vs_write   time of one Record / time of writing the project text it compares;
//   undo_vs_write     time of one Undo (text rebuilt, restore not counted) / writing the text.
#include <benchmark/benchmark.h>

#include <chrono>

#include "editor/workspace/EditHistory.h"
#include "editor/workspace/IEditHistoryHost.h"
#include "program/ProjectFormat.h"

namespace {
using namespace program;

struct Host : editor::workspace::IEditHistoryHost {
    std::string text;
    std::string CaptureProjectText() override { return text; }
    void RestoreProjectText(const std::string& t) override { text = t; }
};

SerializableInstructionItemPtr Move(int speed) {
    auto b = std::make_shared<SerializableInstructionItem>();
    b->instructionItemType = 1001;
    b->AddData("MoveDirectionIndex", "0");
    b->AddData("MoveSpeed", std::to_string(speed));
    return b;
}

SerializableInstructionItemList Program() {
    SerializableInstructionItemList list;
    for (int s = 0; s < 50; ++s) {
        auto head = Move(50);
        head->x = static_cast<float>(s * 240);
        head->y = -40;
        SerializableInstructionItem* prev = head.get();
        for (int i = 1; i < 100; ++i) {
            prev->Slot(Instruction::Link::Subsequent) = Move(10 + i % 50);
            prev = prev->Slot(Instruction::Link::Subsequent).get();
        }
        list.Add(head);
    }
    return list;
}

SerializableInstructionItem* Nth(SerializableInstructionItem* head, int n) {
    for (int i = 0; i < n && head->Slot(Instruction::Link::Subsequent); ++i) head = head->Slot(Instruction::Link::Subsequent).get();
    return head;
}

void BM_History5000Blocks100Steps(benchmark::State& state) {
    using clock = std::chrono::steady_clock;
    double record = 0, write = 0, undo = 0, ratio = 0;
    int64_t records = 0, writes = 0, undos = 0;
    for (auto _ : state) {
        SerializableInstructionItemList project = Program();
        Host host;
        host.text = ProjectJson::Write(project);
        const size_t textBytes = host.text.size();
        editor::workspace::EditHistory history(host);
        for (int step = 0; step < 100; ++step) {
            auto* stack = project.serializableInstructionItemList[static_cast<size_t>(step * 7 % 50)].get();
            if (step % 10 == 9) Nth(stack, 99)->Slot(Instruction::Link::Subsequent) = Move(33);
            else if (step % 2 == 0) Nth(stack, step % 100)->AddData("MoveSpeed", std::to_string(step % 60));
            else stack->x += 16;
            auto t0 = clock::now();
            host.text = ProjectJson::Write(project);
            auto t1 = clock::now();
            history.Record();
            auto t2 = clock::now();
            write += std::chrono::duration<double>(t1 - t0).count();
            record += std::chrono::duration<double>(t2 - t1).count();
            ++writes;
            ++records;
        }
        ratio = static_cast<double>(history.MemoryBytes()) / static_cast<double>(textBytes);
        for (int step = 0; step < 100; ++step) {
            auto t0 = clock::now();
            history.Undo();
            undo += std::chrono::duration<double>(clock::now() - t0).count();
            ++undos;
        }
        benchmark::DoNotOptimize(host.text);
        state.counters["text_bytes"] = static_cast<double>(textBytes);
    }
    const double w = write / static_cast<double>(writes);
    state.counters["history_vs_text"] = ratio;
    state.counters["record_vs_write"] = record / static_cast<double>(records) / w;
    state.counters["undo_vs_write"] = undo / static_cast<double>(undos) / w;
}

}  // namespace

BENCHMARK(BM_History5000Blocks100Steps)->Unit(benchmark::kMillisecond)->Iterations(1);
