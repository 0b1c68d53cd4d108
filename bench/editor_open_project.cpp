// Opening a saved project into the editor: every block is made from its kind's template through
// the catalogue (InstructionTypeItemStorage::MakeBlock: copy, saved values, slot blocks) and
// started in one frame, then the workspace is cleared. The baseline of the same run instantiates
// the same block layouts straight from their files. Arguments: blocks, via catalogue (0 = the
// baseline). The counter "us_per_block" is the time per block; it should stay flat as the
// project grows and near the baseline's.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "support/EditorBench.h"
#include "editor/EditorComponents.h"
#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/palette/InstructionTypeItemStorage.h"
#include "editor/workspace/StandInWorkspace.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/ProjectFormat.h"

namespace {
using namespace engine;
using editor::palette::InstructionTypeItemStorage;
using Link = program::Instruction::Link;

// Stacks of ten statement blocks of several kinds, each with saved values.
program::SerializableInstructionItemList Project(int blocks) {
    // Each entry pairs a block type code with one saved name and value. The five are used in turn,
    // so a full stack of ten holds each kind twice.
    const std::pair<int32_t, std::pair<const char*, const char*>> kinds[] = {
        {1001, {"MoveSpeed", "40"}}, {1002, {"RotateSpeed", "20"}}, {2006, {"ColorIndex", "3"}},
        {4003, {"WaitTime", "0.5"}}, {2002, {"TypeIndex", "2"}}};
    program::SerializableInstructionItemList project;
    program::SerializableInstructionItemPtr tail;
    for (int i = 0; i < blocks; ++i) {
        auto item = std::make_shared<program::SerializableInstructionItem>();
        const auto& [code, kv] = kinds[i % 5];
        item->instructionItemType = code;
        item->AddData(kv.first, kv.second);
        // Only the first block of a stack gets a position and an entry in the list; the other nine
        // are reached through their Subsequent links. Index 0 takes this branch, so `tail` is set
        // before the else branch needs it.
        if (i % 10 == 0) {
            // The grid has 25 stacks to a row, and 250 blocks make a row. Block 260 heads stack
            // 26, so it lands in column 1 of row 1, at x = 620 and y = -720.
            item->x = 100.f + static_cast<float>((i / 10) % 25) * 520.f;
            item->y = -20.f - static_cast<float>(i / 250) * 700.f;
            project.Add(item);
        } else {
            tail->Slot(Link::Subsequent) = item;
        }
        tail = item;
    }
    return project;
}

// The baseline's way to make a block: instantiate its layout, apply the saved values, then recurse
// so that the next block hangs under this one's Subsequent anchor. Other slots are not followed,
// which is enough for what Project() builds. The recursion goes as deep as the stack is long, here
// ten.
editor::blocks::InstructionItemBase* Direct(const program::SerializableInstructionItem& item, GameObject* parent) {
    // Kept for the whole process, so a layout is loaded at the first block of its kind and reused
    // by later runs. That loading falls inside the timed part: in the registered order, the first
    // iteration of the 100-block baseline bears it for all five kinds.
    static std::map<int32_t, std::shared_ptr<Prefab>> prefabs;
    auto& prefab = prefabs[item.instructionItemType];
    if (!prefab) {
        std::string err;
        prefab = Prefab::Load(std::string(InstructionTypeItemStorage::BLOCK_LAYOUT_FOLDER) + InstructionTypeItemStorage::LayoutOf(item.instructionItemType), &err);
    }
    GameObject* go = prefab->Instantiate(parent);
    go->GetComponent<editor::drag::InstructionItemDrag>()->instructionItemType = editor::blocks::InstructionItemInitType::Instance;
    auto* block = go->GetComponent<editor::blocks::InstructionItemBase>();
    block->SetSerializableInstructionItemData(item.serializableInstructionItemData);
    if (const auto& next = item.Slot(Link::Subsequent)) Direct(*next, block->Anchor(Link::Subsequent)->gameObject());
    go->GetComponent<RectTransform>()->SetAnchoredPosition({item.x, item.y});
    return block;
}

void BM_OpenProject(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    const bool catalogue = state.range(1) != 0;
    benchsupport::FindResources();
    benchsupport::PrivateDataDir();
    editor::RegisterEditorComponents();
    Console::SetEnabled(false);
    // The scene, loop, input and event system are shared by all runs in the process, so they are
    // reset before anything is built.
    Scene::Current().Reset();
    auto& loop = FrameLoop::Main();
    loop.Reset();
    Input::Reset();
    EventSystem::Current().Reset();
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    auto* canvasRt = RectTransform::Create("canvas");
    canvasRt->gameObject()->AddComponent<Canvas>()->worldCamera = cam;
    auto* view = RectTransform::Create("workspace", canvasRt);
    view->SetAnchors({0, 0}, {1, 1});
    view->SetSizeDelta({0, 0});
    auto* root = RectTransform::Create("blockRoot", view);
    root->SetAnchors({0, 0}, {1, 1});
    root->SetPivot({0, 1});
    root->SetSizeDelta({0, 0});
    auto* ws = view->gameObject()->AddComponent<editor::workspace::StandInWorkspace>();
    ws->blockRootRect = root;
    ws->camera = cam;
    // Created in baseline runs too, so both variants start from the same scene.
    auto* storage = GameObject::Create("catalogue")->AddComponent<InstructionTypeItemStorage>();
    const auto project = Project(blocks);
    // Gives the objects made so far a frame before timing begins, so that their start-up is not
    // charged to the first iteration.
    loop.Step(1.0 / 60);

    for (auto _ : state) {
        if (catalogue)
            storage->MakeBlocks(project, root);
        else
            for (const auto& item : project.serializableInstructionItemList) Direct(*item, root->gameObject());
        loop.Step(1.0 / 60);  // Start for every block
        // Clearing is left out of the measurement, but must finish before the next iteration, or
        // its frame would also carry the old blocks.
        state.PauseTiming();
        // Destroying the top objects is enough for the baseline, whose followers are their
        // descendants. The loop walks the live child list, so it relies on Destroy leaving that
        // list alone until the step below.
        for (const auto& child : root->gameObject()->children()) GameObject::Destroy(child.get());
        loop.Step(1.0 / 60);
        state.ResumeTiming();
    }
    // The library multiplies the block count by the iterations, divides by the measured time and
    // inverts the result, giving seconds per block. For 1,000 blocks, 5 iterations and 0.25 s that
    // is 5000 / 0.25 = 20,000 blocks per second, inverted to 0.00005 s, or 50 microseconds.
    state.counters["us_per_block"] =
        benchmark::Counter(static_cast<double>(blocks), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    Scene::Current().Reset();
    loop.Reset();
}

// Each size runs as baseline and then through the catalogue, so neighbouring results compare
// directly. UseRealTime makes the counter above use wall time instead of CPU time.
BENCHMARK(BM_OpenProject)
    ->ArgNames({"blocks", "catalogue"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
