// Compiling a generated program of 10,000 blocks (actions, sensors, waits, operators, ifs,
// if-elses and repeat loops nested three deep) into download records. Reported as records per
// second and as the ratio of one compile to copying the same number of bytes (memcpy).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "download/ScratchDownloadController.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"

namespace {
using namespace program;

// Builds the same program on each run, because the seed starts at a fixed value and each choice is
// drawn from Next(). `blocks` counts what has been made so far across nested calls; `budget` is
// the count at which ChainOf stops adding.
struct Generator {
    int blocks = 0;
    int budget = 0;
    unsigned seed = 12345;

    // A linear congruential step that relies on unsigned arithmetic wrapping. The result is bits
    // 16 to 30 of the new seed, so 0 to 32767. The first call turns 12345 into 3554416254 and
    // answers 21468, whose last digit 8 makes the first block a RotateInstruction.
    unsigned Next() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    }

    // Makes a condition as two counted blocks, a sensor feeding the first operand of a comparison.
    // The budget is not checked here: an if made as block 10,000 ends the count at 10,002.
    InstructionPtr Reporter() {
        ++blocks;
        auto c = Instruction::Create<CompareLessThanInstruction>();
        ++blocks;
        auto s = Instruction::Create<ObstaclesDistanceInstruction>();
        s->direction = static_cast<int>(Next() % 2);
        c->operand1Instruction = s;
        c->operandB = 20;
        return c;
    }

    // A chain of about `count` blocks; `depth` limits the nesting of containers.
    InstructionPtr ChainOf(int count, int depth) {
        // Both stay null when the budget is already spent, so a container made near the end can
        // have an empty body.
        InstructionPtr first, last;
        for (int n = 0; n < count && blocks < budget; ++n) {
            InstructionPtr b;
            const unsigned k = Next() % 10;
            ++blocks;
            // At depth 0 the values 0 to 2 fall through to the movement branch, so about half of
            // the innermost blocks are movements instead of a fifth.
            if (depth > 0 && k == 0) {
                auto r = Instruction::Create<RepeatTimesInstruction>();
                r->times = 3;
                r->loopInstruction = ChainOf(4, depth - 1);
                b = r;
            } else if (depth > 0 && k == 1) {
                auto i = Instruction::Create<IfInstruction>();
                i->ifConditionInstruction = Reporter();
                i->ifTrueInstruction = ChainOf(3, depth - 1);
                b = i;
            } else if (depth > 0 && k == 2) {
                auto i = Instruction::Create<IfElseInstruction>();
                i->ifConditionInstruction = Reporter();
                // The true branch is filled before the false one; both draw from the one seed, so
                // swapping them would change the program.
                i->ifTrueInstruction = ChainOf(2, depth - 1);
                i->ifFalseInstruction = ChainOf(2, depth - 1);
                b = i;
            } else if (k <= 4) {
                auto m = Instruction::Create<MovementInstuction>();
                m->speed = 50;
                b = m;
            } else if (k == 5) {
                auto w = Instruction::Create<WaitTimeInstruction>();
                w->waitTime = 0.5f;
                b = w;
            } else if (k == 6) {
                b = Instruction::Create<GyroInstruction>();
            } else if (k == 7) {
                auto s = Instruction::Create<Q012SpeakerInstruction>();
                s->fileName = "dongwu_p2";
                b = s;
            } else {
                b = Instruction::Create<RotateInstruction>();
            }
            if (last) last->subsequentInstruction = b;
            if (!first) first = b;
            last = b;
        }
        return first;
    }
};

void BM_Compile10000Blocks(benchmark::State& state) {
    engine::Console::SetEnabled(false);
    engine::Scene::Current().Reset();
    auto* controller = engine::GameObject::Create("download")->AddComponent<download::ScratchDownloadController>();

    auto main = Instruction::Create<MainProgramInstruction>();
    Generator g;
    g.budget = 10000;
    InstructionPtr tail = main;
    // Each pass adds at least one block, so the loop ends. `tail` carries over between passes, so
    // the walk covers just the chain added last, not the whole program.
    while (g.blocks < g.budget) {
        auto chain = g.ChainOf(50, 3);
        while (tail->subsequentInstruction) tail = tail->subsequentInstruction;
        tail->subsequentInstruction = chain;
    }
    // This untimed compile gives the record count that sizes the memcpy baseline and feeds the
    // counters.
    const size_t records = controller->GetScratchDownloadCommandList("Bench", main.get()).size();
    const size_t bytes = records * download::ScratchDownloadCommand::COMMAND_BYTES_LENGTH;

    // Baseline: copying the same number of bytes.
    std::vector<uint8_t> src(bytes, 0x5A), dst(bytes);
    const int copies = 2000;
    auto c0 = std::chrono::steady_clock::now();
    for (int i = 0; i < copies; ++i) {
        std::memcpy(dst.data(), src.data(), bytes);
        // Without these two calls the compiler could drop copies whose result is not read.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    const double copySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - c0).count() / copies;

    double compileSeconds = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        const auto& list = controller->GetScratchDownloadCommandList("Bench", main.get());
        benchmark::DoNotOptimize(list.data());
        compileSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    // The library derives its items per second from CPU time by default, while records_per_s below
    // uses the wall time summed in the loop, so the two can differ.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(records));
    state.counters["blocks"] = g.blocks;
    state.counters["records"] = static_cast<double>(records);
    state.counters["records_per_s"] = static_cast<double>(records) * static_cast<double>(state.iterations()) / compileSeconds;
    // Mean seconds per compile over mean seconds per copy: 2 ms against 0.1 ms gives 20.
    state.counters["ratio_to_memcpy"] = (compileSeconds / static_cast<double>(state.iterations())) / copySeconds;
    engine::Scene::Current().Reset();
}
BENCHMARK(BM_Compile10000Blocks)->Unit(benchmark::kMillisecond);

}  // namespace
