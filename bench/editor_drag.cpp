// Dragging a stack of 50 blocks across a workspace that holds 5,000 placed blocks (500 stacks of
// 10 move blocks, most of them off screen, as on a real long program), one UI frame per
// iteration on the hand-driven loop: the pointer moves, the stack follows, its snap areas meet
// the placed blocks' areas, and with drawing the software renderer draws the frame at 1280x800.
// Arguments: placed blocks (0 = the baseline of the same run), drawing (0/1), moving (1 = the
// finger moves every frame; 0 = it rests on the held stack, the cost of a still frame). Time per
// iteration is the frame time in microseconds. Labels are in English: without a language pack
// each block shows its text keys and is about five times as wide, past what a cache holds.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "support/EditorBench.h"
#include "editor/EditorComponents.h"
#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/InstructionItemDrag.h"
#include "editor/workspace/StandInWorkspace.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "ui/LocalizationController.h"

namespace {
using namespace engine;
using editor::blocks::InstructionItemBase;

InstructionItemBase* Make(const Prefab& prefab, GameObject* parent, float x, float y) {
    GameObject* go = prefab.Instantiate(parent);
    go->GetComponent<editor::drag::InstructionItemDrag>()->instructionItemType = editor::blocks::InstructionItemInitType::Instance;
    go->GetComponent<RectTransform>()->SetAnchoredPosition({x, -y});
    return go->GetComponent<InstructionItemBase>();
}

// A chain of `count` blocks under `parent` at (x, y); answers its first block.
InstructionItemBase* Stack(const Prefab& prefab, GameObject* parent, float x, float y, int count) {
    InstructionItemBase* first = Make(prefab, parent, x, y);
    InstructionItemBase* last = first;
    for (int i = 1; i < count; ++i) {
        InstructionItemBase* next = Make(prefab, parent, 0, 0);
        last->SetSubsequentInstructionItem(next);
        last = next;
    }
    return first;
}

void BM_DragStackOverWorkspace(benchmark::State& state) {
    const int placed = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;
    const bool moving = state.range(2) != 0;
    benchsupport::FindResources();
    benchsupport::PrivateDataDir();
    editor::RegisterEditorComponents();
    Console::SetEnabled(false);  // logging is off unless switched on, as in the app
    Scene::Current().Reset();
    auto& loop = FrameLoop::Main();
    loop.Reset();
    Input::Reset();
    EventSystem::Current().Reset();
    auto renderer = Renderer::CreateOffscreen(1280, 800);
    // Labels in English, as a child sees them (without a pack the keys are shown and each block
    // is about five times as wide).
    GameObject::Create("services")->AddComponent<ui::LocalizationController>()->SetLanguage("English");
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    auto* canvasRt = RectTransform::Create("canvas");
    canvasRt->gameObject()->AddComponent<Canvas>()->worldCamera = cam;
    auto* view = RectTransform::Create("workspace", canvasRt);
    view->SetAnchors({0, 0}, {1, 1});
    view->SetSizeDelta({0, 0});
    view->gameObject()->AddComponent<Image>()->SetColor(Color(0.96f, 0.97f, 0.98f, 1));
    auto* root = RectTransform::Create("blockRoot", view);
    root->SetAnchors({0, 0}, {1, 1});
    root->SetPivot({0, 1});
    root->SetSizeDelta({0, 0});
    auto* bin = RectTransform::Create("deleteArea", view);
    bin->SetAnchors({0, 0}, {0, 1});
    bin->SetSizeDelta({80, 0});
    auto* ws = view->gameObject()->AddComponent<editor::workspace::StandInWorkspace>();
    ws->blockRootRect = root;
    ws->deleteAreaRect = bin;
    ws->camera = cam;
    bin->gameObject()->SetActive(false);

    std::string err;
    auto prefab = Prefab::Load("ui/scratch/blocks/move_item", &err);
    if (!prefab) {
        state.SkipWithError(("no block layout: " + err).c_str());
        return;
    }
    for (int s = 0; s < placed / 10; ++s)
        Stack(*prefab, root->gameObject(), 100.f + static_cast<float>(s % 25) * 520.f, 20.f + static_cast<float>(s / 25) * 700.f, 10);
    InstructionItemBase* dragged = Stack(*prefab, root->gameObject(), 700, 40, 50);
    loop.Step(1.0 / 60);  // Start for every block

    // Grab the stack's first block and start the drag.
    Vector3 c[4];
    dragged->rectTransform()->GetWorldCorners(c);
    Vector2 p{c[1].x + 20, c[1].y - 20};
    Input::InjectPointerDown(p);
    loop.Step(1.0 / 60);
    p.y -= 20;
    Input::InjectPointerMove(p);
    loop.Step(1.0 / 60);

    int frame = 0;
    for (auto _ : state) {
        // Back and forth over 60 frames, 6 px a frame.
        if (moving) {
            p.x += ((frame / 30) % 2 == 0) ? -6.f : 6.f;
            Input::InjectPointerMove(p);
        }
        ++frame;
        loop.Step(1.0 / 60);
        if (draw) renderer->Render();
    }
    Input::InjectPointerUp(p);
    loop.Step(1.0 / 60);
    Scene::Current().Reset();
    loop.Reset();
}

BENCHMARK(BM_DragStackOverWorkspace)
    ->ArgNames({"placed", "draw", "moving"})
    ->Args({0, 0, 1})
    ->Args({5000, 0, 1})
    ->Args({0, 1, 1})
    ->Args({5000, 1, 1})
    ->Args({5000, 0, 0})
    ->Iterations(120)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
