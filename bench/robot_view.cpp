// The robot view (arena) alone, while the virtual robot moves: one frame is the frame loop's step
// (the view reads the robot and touches what changed) plus drawing, on the software renderer at
// 700x560. The robot drives back and forth from a download file (forever: move, wait 1 s, move
// back, wait 1 s), so its transform and readings change every frame. Worlds: the shipped maze,
// and the maze with 1,000 extra obstacles (the per-frame work must not grow with them; only the
// drawing of the extra elements does).
//   BM_Baseline      the same screen with the view's panel empty (no arena): the reference.
//   BM_ArenaFrame    step + draw; "us_per_frame", and "vs_baseline" as a ratio (same run).
//   BM_ArenaUpdate   the step alone (the view's own work), with no drawing.
// The target beside a 1,000-block workspace is at most 1 ms a frame for the arena's redraw.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "app/virtualrobot/RobotView.h"
#include "app/virtualrobot/VirtualRobotService.h"
#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "program/ControlInstructions.h"
#include "shell/DebugUtil.h"

namespace {
using namespace engine;
using app::virtualrobot::RobotView;
using app::virtualrobot::VirtualRobotService;

double gBaselineUs = 0;

struct Screen {
    std::unique_ptr<Renderer> renderer;
    VirtualRobotService* service = nullptr;
};

Screen MakeScreen(bool withView, int extraObstacles) {
    setenv("BOTBLOCKS_RESOURCES", BOTBLOCKS_BENCH_RESOURCES, 0);
    shell::DebugUtil::SetEnabled(false);
    Scene::Current().Reset();
    FrameLoop::Main().Reset();
    Screen s;
    s.renderer = Renderer::CreateOffscreen(700, 560);
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    auto* root = RectTransform::Create("canvas");
    root->gameObject()->AddComponent<Canvas>()->worldCamera = cam;
    auto* compiler = GameObject::Create("download")->AddComponent<download::ScratchDownloadController>();
    s.service = GameObject::Create("VirtualRobotService")->AddComponent<VirtualRobotService>();
    s.service->ChooseWorld("maze");
    sim::SimWorld world = s.service->world();
    for (int i = 0; i < extraObstacles; ++i)  // small posts along the top, clear of the robot's line
        world.obstacles.push_back({-140.0 + (i % 100) * 2.8, 75.0 + (i / 100) * 1.5, 0.5, 0, 0});
    s.service->UseWorld(world, "maze");
    if (withView) {
        std::string err;
        auto prefab = Prefab::Load(RobotView::PATH, &err);
        if (!prefab) {
            fprintf(stderr, "robot view layout: %s\n", err.c_str());
            std::abort();
        }
        prefab->Instantiate(root->gameObject());
    } else {
        auto* panel = RectTransform::Create("panel", root);
        panel->SetSizeDelta({640, 520});
        panel->gameObject()->AddComponent<Image>()->cornerRadius = 20;
    }
    using namespace bbtest::tree;
    auto forever = bbtest::tree::Make<program::RepeatInstruction>();
    forever->loopInstruction = Chain({Move(0, 20), Wait(1), Move(1, 20), Wait(1)});
    auto main = Program({forever});
    s.service->RunFile(compiler->GetCompiledInstructionBytes("Program", main.get()));
    for (int i = 0; i < 3; ++i) FrameLoop::Main().Step(0.02);
    s.renderer->Render();
    return s;
}

void Finish(benchmark::State& state, std::chrono::steady_clock::duration spent) {
    const double us = state.iterations() ? std::chrono::duration<double, std::micro>(spent).count() / double(state.iterations()) : 0;
    state.counters["us_per_frame"] = us;
    if (gBaselineUs > 0) state.counters["vs_baseline"] = us / gBaselineUs;
    Scene::Current().Reset();
    FrameLoop::Main().Reset();
}

void BM_Baseline(benchmark::State& state) {
    auto s = MakeScreen(false, 0);
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FrameLoop::Main().Step(0.02);
        s.renderer->Render();
    }
    auto spent = std::chrono::steady_clock::now() - t0;
    gBaselineUs = state.iterations() ? std::chrono::duration<double, std::micro>(spent).count() / double(state.iterations()) : 0;
    Finish(state, spent);
}

void BM_ArenaFrame(benchmark::State& state) {
    auto s = MakeScreen(true, int(state.range(0)));
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FrameLoop::Main().Step(0.02);
        s.renderer->Render();
    }
    Finish(state, std::chrono::steady_clock::now() - t0);
}

void BM_ArenaUpdate(benchmark::State& state) {
    auto s = MakeScreen(true, int(state.range(0)));
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) FrameLoop::Main().Step(0.02);
    Finish(state, std::chrono::steady_clock::now() - t0);
}

BENCHMARK(BM_Baseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaFrame)->Arg(0)->Arg(1000)->ArgNames({"extra_obstacles"})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArenaUpdate)->Arg(0)->Arg(1000)->ArgNames({"extra_obstacles"})->Unit(benchmark::kMicrosecond);
}  // namespace
