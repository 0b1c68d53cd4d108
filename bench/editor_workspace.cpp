// The editor screen with a program of N placed blocks (stacks of 10 move blocks under the block
// root, most of them off screen), one UI frame per iteration on the hand-driven loop: the
// screen's own per-frame work (connection indicator, palette, scroll view) and, with drawing, the
// software renderer at 1280x800. Then the same while the empty workspace is dragged (scrolled).
// Arguments: placed blocks (0 = the baseline of the same run), drawing (0/1), scrolling (0/1).
// Time per iteration is the frame time in microseconds; it should not grow with the blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "download/ScratchDownloadController.h"
#include "editor/EditorComponents.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "resources/ResMgr.h"
#include "shell/Facade.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace {
using namespace engine;

void FindResources() {
    if (std::getenv("BOTBLOCKS_RESOURCES")) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::path p = fs::canonical("/proc/self/exe", ec).parent_path(); !p.empty() && p != p.root_path(); p = p.parent_path())
        if (fs::exists(p / "resources/Scratch/ui/scratch_programming_view.json")) {
            setenv("BOTBLOCKS_RESOURCES", (p / "resources").c_str(), 1);
            return;
        }
}

program::SerializableInstructionItemList Program(int placed) {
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

void BM_EditorScreenFrame(benchmark::State& state) {
    const int placed = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;
    const bool scroll = state.range(2) != 0;
    FindResources();
    editor::RegisterEditorComponents();
    Console::SetEnabled(false);
    Scene::Current().Reset();
    auto& loop = FrameLoop::Main();
    loop.Reset();
    Input::Reset();
    EventSystem::Current().Reset();
    auto renderer = Renderer::CreateOffscreen(1280, 800);
    Screen::SetSize(1280, 800);
    auto* services = GameObject::Create("services");
    services->AddComponent<shell::Facade>();
    services->AddComponent<resources::ResMgr>();
    services->AddComponent<ui::LocalizationController>()->SetLanguage("English");
    services->AddComponent<host::RecvDataManager>()->SetIsConnected(true);
    services->AddComponent<program::ScratchProgrammingProxy>();
    services->AddComponent<program::ScratchProgrammingController>();
    services->AddComponent<download::ScratchDownloadController>();
    ui::UIManager::CreateUIRoot();
    GameObject* go = ui::UIManager::instance()->OpenView(editor::workspace::ScratchProgrammingView::PATH);
    auto* view = go ? go->GetComponent<editor::workspace::ScratchProgrammingView>() : nullptr;
    if (!view) {
        state.SkipWithError("the editor screen cannot be opened");
        return;
    }
    view->LoadProject(Program(placed));
    for (int i = 0; i < 3; ++i) loop.Step(1.0 / 60);  // Start for every block

    Vector2 p{900, 150};  // the empty workspace, right of the program
    if (scroll) {
        Input::InjectPointerDown(p);
        loop.Step(1.0 / 60);
    }
    int frame = 0;
    for (auto _ : state) {
        if (scroll) {
            p.y += ((frame / 30) % 2 == 0) ? 6.f : -6.f;
            Input::InjectPointerMove(p);
        }
        ++frame;
        loop.Step(1.0 / 60);
        if (draw) renderer->Render();
    }
    if (scroll) Input::InjectPointerUp(p);
    loop.Step(1.0 / 60);
    Scene::Current().Reset();
    loop.Reset();
}

BENCHMARK(BM_EditorScreenFrame)
    ->ArgNames({"placed", "draw", "scroll"})
    ->Args({0, 0, 0})
    ->Args({2000, 0, 0})
    ->Args({0, 1, 0})
    ->Args({2000, 1, 0})
    ->Args({0, 0, 1})
    ->Args({2000, 0, 1})
    ->Iterations(120)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
