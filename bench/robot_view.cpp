// The robot view (arena) beside a 1,000-block workspace, while the virtual robot moves: the
// editor screen at 1280x800 holds 1,000 placed blocks (stacks of ten move blocks, most of them off
// screen); the virtual robot plays a download file forever (move, wait 1 s, move back, wait 1 s),
// so the robot's place and readings change every frame. One iteration is one frame: the frame
// loop's step (the screen's and the view's own work) and drawing, on the software renderer.
//   BM_Workspace           the editor screen and the playing robot, no robot panel: the baseline.
//   BM_WorkspaceAndArena   the same with the robot panel open beside the workspace.
// Counters: "us_per_frame", "redrawn_px" (pixels the last frame drew again); for the second, "arena_us_per_frame" (its frame less the baseline's,
// measured in the same run: what the arena's redraw costs) and "vs_baseline" (the ratio of the
// two frames). The target: the arena's redraw costs at most 1 ms a frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include "support/EditorBench.h"
#include "app/virtualrobot/RobotPanel.h"
#include "app/virtualrobot/RobotView.h"
#include "app/virtualrobot/VirtualRobotService.h"
#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "editor/EditorComponents.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "host/RecvDataManager.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"
#include "program/ControlInstructions.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "resources/ResMgr.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace {
using namespace engine;
using app::virtualrobot::RobotPanel;
using app::virtualrobot::VirtualRobotService;

constexpr int PLACED_BLOCKS = 1000;
constexpr double FRAME = 1.0 / 60;
double gBaselineUs = 0;

struct Screen {
    std::unique_ptr<Renderer> renderer;
    VirtualRobotService* service = nullptr;
    RobotPanel* panel = nullptr;
};

// The editor screen with the workspace, the robot playing its file, and (withArena) the panel.
bool MakeScreen(Screen& s, bool withArena, std::string& why) {
    setenv("BOTBLOCKS_RESOURCES", BOTBLOCKS_BENCH_RESOURCES, 0);
    shell::DebugUtil::SetEnabled(false);
    editor::RegisterEditorComponents();
    Scene::Current().Reset();
    FrameLoop::Main().Reset();
    Input::Reset();
    EventSystem::Current().Reset();
    s.renderer = Renderer::CreateOffscreen(1280, 800);
    engine::Screen::SetSize(1280, 800);
    auto* services = GameObject::Create("services");
    services->AddComponent<shell::Facade>();
    services->AddComponent<resources::ResMgr>();
    services->AddComponent<ui::LocalizationController>()->SetLanguage("English");
    services->AddComponent<host::RecvDataManager>()->SetIsConnected(true);
    services->AddComponent<program::ScratchProgrammingProxy>();
    services->AddComponent<program::ScratchProgrammingController>();
    auto* compiler = services->AddComponent<download::ScratchDownloadController>();
    s.service = GameObject::Create("VirtualRobotService")->AddComponent<VirtualRobotService>();
    ui::UIManager::CreateUIRoot();
    GameObject* go = ui::UIManager::instance()->OpenView(editor::workspace::ScratchProgrammingView::PATH);
    auto* view = go ? go->GetComponent<editor::workspace::ScratchProgrammingView>() : nullptr;
    if (!view) return why = "the editor screen cannot be opened", false;
    view->LoadProject(benchsupport::StacksOfMoveBlocks(PLACED_BLOCKS));
    if (!s.service->ChooseWorld("maze", &why)) return false;
    using namespace bbtest::tree;
    auto forever = Make<program::RepeatInstruction>();
    forever->loopInstruction = Chain({Move(0, 20), Wait(1), Move(1, 20), Wait(1)});
    auto main = Program({forever});
    if (!s.service->RunFile(compiler->GetCompiledInstructionBytes("Program", main.get()), &why)) return false;
    if (withArena) {
        s.panel = RobotPanel::OpenView();
        if (!s.panel || !s.panel->robotView()) return why = "the robot panel cannot be opened", false;
    }
    for (int i = 0; i < 30; ++i) FrameLoop::Main().Step(FRAME);  // every block started, every fade over
    s.renderer->Render();
    return true;
}

double Run(benchmark::State& state, bool withArena) {
    Screen s;
    std::string why;
    if (!MakeScreen(s, withArena, why)) {
        state.SkipWithError(why.c_str());
        return 0;
    }
    const double x0 = s.service->RobotNow().x;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        FrameLoop::Main().Step(FRAME);
        s.renderer->Render();
    }
    const auto spent = std::chrono::steady_clock::now() - t0;
    state.counters["redrawn_px"] = double(s.renderer->lastStats().redrawnPixels);  // of the last frame
    if (s.service->RobotNow().x == x0 && state.iterations() > 60) state.SkipWithError("the robot did not move");
    const double us = state.iterations() ? std::chrono::duration<double, std::micro>(spent).count() / double(state.iterations()) : 0;
    state.counters["us_per_frame"] = us;
    Scene::Current().Reset();
    FrameLoop::Main().Reset();
    return us;
}

void BM_Workspace(benchmark::State& state) { gBaselineUs = Run(state, false); }

void BM_WorkspaceAndArena(benchmark::State& state) {
    const double us = Run(state, true);
    if (gBaselineUs > 0) {
        state.counters["arena_us_per_frame"] = us - gBaselineUs;
        state.counters["vs_baseline"] = us / gBaselineUs;
    }
}

BENCHMARK(BM_Workspace)->Iterations(600)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_WorkspaceAndArena)->Iterations(600)->Unit(benchmark::kMicrosecond)->UseRealTime();
}  // namespace
