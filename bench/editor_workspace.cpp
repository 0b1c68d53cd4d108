// The editor screen with a program of N placed blocks (stacks of 10 move blocks under the block
// root, most of them off screen), one UI frame per iteration on the hand-driven loop: the
// screen's own per-frame work (connection indicator, palette, scroll view) and, with drawing, the
// software renderer at 1280x800. Then the same while the empty workspace is dragged (scrolled).
// Arguments: placed blocks (0 = the baseline of the same run), drawing (0/1), scrolling (0/1).
// Time per iteration is the frame time in microseconds; it should not grow with the blocks.
//
// BM_EditorSession: a generated program of N blocks (500 .. 20,000) in five top-level stacks
// (a 50-block stack to drag, a stack of up to 1,000 blocks to delete, the rest in three), made
// of statement blocks with an option list and a number (move, turn), waits on a sensor, repeat
// loops and if/else nested up to four deep with a comparison of a sensor reporter and a number
// in the condition. Each iteration opens the project into the real screen and measures, in
// milliseconds: open to the first drawn frame (the iteration's time), a 60-step drag of the
// 50-block stack with injected pointer input (median, p95 and longest frame, the pointer-down
// frame included), the drop that snaps it into a sequence (release frame), deleting the
// 1,000-block stack (its frame), zoom to fit (its frame); and the heap bytes per block the open
// project holds. Counters are medians over the iterations; "*_per_block_vs_500" is the cost per
// block against the 500-block session of the same run (1 = linear growth).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/EditorBench.h"
#include "download/ScratchDownloadController.h"
#include "editor/EditorComponents.h"
#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/AdsorbCollider.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "editor/workspace/WorkspaceViewport.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/Console.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/physics/Physics2D.h"
#include "platform/engine/render/RenderLimits.h"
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

// The editor screen opened on a fresh scene at 1280x800, connected, labels in English.
editor::workspace::ScratchProgrammingView* OpenScreen() {
    benchsupport::FindResources("Scratch/ui/scratch_programming_view.json");
    benchsupport::PrivateDataDir();
    editor::RegisterEditorComponents();
    Console::SetEnabled(false);
    Scene::Current().Reset();
    auto& loop = FrameLoop::Main();
    loop.Reset();
    Input::Reset();
    EventSystem::Current().Reset();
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
    return go ? go->GetComponent<editor::workspace::ScratchProgrammingView>() : nullptr;
}

void BM_EditorScreenFrame(benchmark::State& state) {
    const int placed = static_cast<int>(state.range(0));
    const bool draw = state.range(1) != 0;
    const bool scroll = state.range(2) != 0;
    auto* view = OpenScreen();
    auto renderer = Renderer::CreateOffscreen(1280, 800);
    auto& loop = FrameLoop::Main();
    if (!view) {
        state.SkipWithError("the editor screen cannot be opened");
        return;
    }
    view->LoadProject(benchsupport::StacksOfMoveBlocks(placed));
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

// ---- the session: a generated program of the peers' shape ----

using Item = program::SerializableInstructionItemPtr;
using Link = program::Instruction::Link;
using editor::blocks::InstructionItemBase;

// A small deterministic generator (xorshift64*), so every run opens the same program.
struct Random {
    uint64_t s = 0x9E3779B97F4A7C15ull;
    double operator()() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return static_cast<double>((s * 0x2545F4914F6CDD1Dull) >> 11) / 9007199254740992.0;
    }
    int Below(int n) { return static_cast<int>((*this)() * n); }
};

Item Block(int32_t code, std::initializer_list<std::pair<const char*, std::string>> data = {}) {
    auto b = std::make_shared<program::SerializableInstructionItem>();
    b->instructionItemType = code;
    for (const auto& [k, v] : data) b->AddData(k, v);
    return b;
}

// A sequence of `budget` blocks at a nesting depth: move and turn blocks (an option list and a
// number), "wait until" a sensor, repeat loops (1 + body) and if/else (the block, a comparison and
// its sensor reporter, + both mouths) nested at most four deep. Answers its first block.
Item Sequence(Random& r, int budget, int depth) {
    Item first, last;
    auto append = [&](const Item& b) {
        if (last) last->Slot(Link::Subsequent) = b;
        else first = b;
        last = b;
    };
    while (budget > 0) {
        const double x = r();
        if (depth < 4 && budget >= 5 && x < 0.10) {
            const int inner = std::min(budget - 3, 2 + r.Below(11));
            const int a = 1 + r.Below(inner - 1);
            auto b = Block(4002);
            auto cmp = Block(5005, {{"Operand2", std::to_string(30 + r.Below(50))}});
            cmp->Slot(Link::Operand1) = Block(3004, {{"DirectionIndex", "0"}});
            b->Slot(Link::Condition) = cmp;
            b->Slot(Link::IfTrue) = Sequence(r, a, depth + 1);
            b->Slot(Link::IfFalse) = Sequence(r, inner - a, depth + 1);
            append(b);
            budget -= 3 + inner;
        } else if (depth < 4 && budget >= 3 && x < 0.22) {
            const int inner = std::min(budget - 1, 2 + r.Below(9));
            auto b = Block(4006, {{"RepeatTimes", std::to_string(2 + r.Below(9))}});
            b->Slot(Link::Loop) = Sequence(r, inner, depth + 1);
            append(b);
            budget -= 1 + inner;
        } else if (budget >= 2 && x < 0.36) {
            auto b = Block(4004);
            b->Slot(Link::Condition) = Block(3002, {{"DirectionIndex", std::to_string(r.Below(2))}});
            append(b);
            budget -= 2;
        } else if (x < 0.72) {
            append(Block(1001, {{"MoveDirectionIndex", std::to_string(r.Below(2))}, {"MoveSpeed", std::to_string(10 + r.Below(90))}}));
            budget -= 1;
        } else {
            append(Block(1002, {{"RotateDirectionIndex", std::to_string(r.Below(2))}, {"RotateSpeed", std::to_string(15 * (1 + r.Below(12)))}}));
            budget -= 1;
        }
    }
    return first;
}

int Count(const Item& b) {
    int n = 0;
    for (const program::SerializableInstructionItem* at = b.get(); at; at = at->Slot(Link::Subsequent).get()) {
        ++n;
        for (int i = 0; i < program::Instruction::LINK_COUNT; ++i)
            if (i != static_cast<int>(Link::Subsequent) && at->slots[static_cast<size_t>(i)]) n += Count(at->slots[static_cast<size_t>(i)]);
    }
    return n;
}

constexpr int MAX_REFINE_FRAMES = 600;
constexpr int DRAG_STACK = 0, HEAD_STACK = 1, DELETE_STACK = 4;
constexpr float STACK_LEFT = 280, STACK_SPACING = 560, STACK_TOP = -20;  // right of the category column

// Five stacks side by side: the 50-block stack to drag, three stacks of the rest (the first under
// the head block) and the stack to delete (72% of the rest, at most 1,000 blocks).
program::SerializableInstructionItemList SessionProgram(int blocks, int* made) {
    Random r;
    const int del = std::min(1000, static_cast<int>(0.72 * (blocks - 50) + 0.5));
    const int rest = blocks - 50 - del;
    const int third = (rest + 2) / 3;
    const int sizes[5] = {50, third, third, rest - 2 * third, del};
    program::SerializableInstructionItemList list;
    *made = 0;
    for (int i = 0; i < 5; ++i) {
        Item top = i == HEAD_STACK ? Block(1) : Sequence(r, sizes[i], 0);
        if (i == HEAD_STACK) top->Slot(Link::Subsequent) = Sequence(r, sizes[i] - 1, 0);
        top->x = STACK_LEFT + static_cast<float>(i) * STACK_SPACING;
        top->y = STACK_TOP;
        *made += Count(top);
        list.Add(top);
    }
    return list;
}

size_t HeapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())) - 1));
    return v[i];
}

InstructionItemBase* TopAt(RectTransform* root, float x) {
    for (const auto& ch : root->gameObject()->children())
        if (auto* b = ch->GetComponent<InstructionItemBase>(); b && !ch->IsDestroyPending())
            if (std::abs(b->rectTransform()->anchoredPosition().x - x) < 1) return b;
    return nullptr;
}

Vector2 TopLeft(InstructionItemBase* b) {
    Vector3 c[4];
    b->rectTransform()->GetWorldCorners(c);
    return {c[1].x, c[1].y};
}

// The middle of the left edge of a block's snap area ("Previous", "Subsequent"), in world units.
Vector2 AreaCentre(InstructionItemBase* b, const char* name) {
    Vector3 c[4];
    GameObject* area = b->gameObject()->Find(name);
    (area ? area->GetComponent<RectTransform>() : b->rectTransform())->GetWorldCorners(c);
    return {c[0].x, (c[0].y + c[2].y) / 2};
}

// With BENCH_PICTURES set to a folder: the frame after a phase, as "<phase>_<blocks>.png".
void Picture(Renderer& renderer, const char* phase, int blocks) {
    const char* dir = std::getenv("BENCH_PICTURES");
    if (!dir || !*dir) return;
    std::string error;
    const std::string path = std::string(dir) + "/" + phase + "_" + std::to_string(blocks) + ".png";
    if (!renderer.Screenshot(path, &error)) std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
}

struct Session {
    double open = 0, dragMedian = 0, dragP95 = 0, dragMax = 0, drop = 0, del = 0, fit = 0, bytesPerBlock = 0;
    double boxes = 0, touching = 0;  // snap areas, and pairs of them touching at rest
    double fitBuilds = 0;            // block pictures drawn anew in the zoom-to-fit frame
    double fitDeferred = 0;          // and shown approximately (over the frame's build budget)
    double openComplete = 0, fitComplete = 0;  // until every block in view is drawn properly
    double fitRefineFrames = 0, fitWorstRefine = 0;
    double dropPatched = 0, deletePatched = 0;  // the workspace layer drawn again only where it changed
    double madeAtOpen = 0;                      // blocks made at open (the rest kept until near the view)
    bool snapped = false, deleted = false, fitted = false;
};

std::map<int, Session> g_sessions;  // medians by size, for the growth counters

void BM_EditorSession(benchmark::State& state) {
    const int requested = static_cast<int>(state.range(0));
    auto* view = OpenScreen();
    auto renderer = Renderer::CreateOffscreen(1280, 800);
    auto& loop = FrameLoop::Main();
    if (!view || !view->instructionRoot || !view->instructionsViewport) {
        state.SkipWithError("the editor screen cannot be opened");
        return;
    }
    // The app's frame budget for drawing block pictures anew.
    auto options = renderer->options();
    options.buildBudgetMs = RenderLimits::INTERACTIVE_BUILD_BUDGET_MS;
    renderer->SetOptions(options);
    auto* viewport = view->instructionsViewport->AddComponent<editor::workspace::WorkspaceViewport>();
    viewport->content = view->instructionRoot;
    RectTransform* root = view->instructionRoot;
    auto frame = [&] {
        const auto t0 = std::chrono::steady_clock::now();
        loop.Step(1.0 / 60);
        renderer->Render();
        return Ms(std::chrono::steady_clock::now() - t0);
    };
    for (int i = 0; i < 3; ++i) frame();
    const Vector2 home = root->anchoredPosition(), contentHome = view->mainContent->anchoredPosition();
    const Vector3 scale = root->localScale();
    int blocks = 0;
    const auto project = SessionProgram(requested, &blocks);
    const program::SerializableInstructionItem* dragTop = project.serializableInstructionItemList[DRAG_STACK].get();
    const float dragX = dragTop->x, headX = project.serializableInstructionItemList[HEAD_STACK]->x,
                deleteX = project.serializableInstructionItemList[DELETE_STACK]->x;

    // An empty workspace at zoom 1, scrolled home, with the head block only; answers the heap then.
    auto emptyWorkspace = [&] {
        root->SetLocalScale(scale);
        root->SetAnchoredPosition(home);
        view->mainContent->SetAnchoredPosition(contentHome);
        view->LoadProject({});
        for (int i = 0; i < 3; ++i) frame();
        Scene::Current().ReleaseDestroyed();  // the last program's blocks, freed over frames
        return HeapInUse();
    };
    // Whether every block in view is still to be made or drawn properly.
    auto unsettled = [&] { return renderer->Refining() || view->HasDeferredBlocksNearView(); };

    std::vector<Session> runs;
    for (auto _ : state) {
        Session s;
        const size_t heap0 = emptyWorkspace();

        const auto t0 = std::chrono::steady_clock::now();
        {
            benchsupport::PerfPhase phase("open");
            view->LoadProject(project);
            loop.Step(1.0 / 60);
            renderer->Render();
        }
        s.open = Ms(std::chrono::steady_clock::now() - t0);
        state.SetIterationTime(s.open / 1000);
        // Frames until every block in view is made and drawn properly.
        for (int i = 0; i < MAX_REFINE_FRAMES && unsettled(); ++i) frame();
        s.openComplete = Ms(std::chrono::steady_clock::now() - t0);
        s.bytesPerBlock = (static_cast<double>(HeapInUse()) - static_cast<double>(heap0)) / blocks;
        s.madeAtOpen = static_cast<double>(blocks) - static_cast<double>(view->deferredBlockCount());
        Picture(*renderer, "open", requested);
        frame();
        s.boxes = static_cast<double>(Physics2D::BoxCount());
        s.touching = static_cast<double>(Physics2D::TouchingPairCount());

        // Drag the 50-block stack by its first block onto the third block of the head's stack.
        InstructionItemBase* dragged = TopAt(root, dragX);
        InstructionItemBase* head = TopAt(root, headX);
        InstructionItemBase* target = head ? head->subsequentInstructionItem() : nullptr;
        if (target) target = target->subsequentInstructionItem();
        if (!dragged || !target) {
            state.SkipWithError("the generated stacks are not on the workspace");
            break;
        }
        const Vector2 grab = TopLeft(dragged) + Vector2{16, -20};
        const Vector2 end = grab + (AreaCentre(target, "Subsequent") - AreaCentre(dragged, "Previous")) + Vector2{2, -2};
        std::vector<double> frames;
        Input::InjectPointerDown(grab);
        {
            benchsupport::PerfPhase phase("dragstart");
            frames.push_back(frame());
        }
        {
            benchsupport::PerfPhase phase("drag");
            for (int i = 1; i <= 60; ++i) {
                const float t = static_cast<float>(i) / 60;
                Input::InjectPointerMove(grab + (end - grab) * t);
                frames.push_back(frame());
            }
        }
        s.dragMedian = Median(frames);
        s.dragP95 = Quantile(frames, 0.95);
        s.dragMax = *std::max_element(frames.begin(), frames.end());
        Input::InjectPointerUp(end);
        {
            benchsupport::PerfPhase phase("drop");
            s.drop = frame();
        }
        s.dropPatched = renderer->lastStats().layerPatches;
        s.snapped = target->subsequentInstructionItem() == dragged;
        frame();

        // Delete the 1,000-block stack as the bin does.
        InstructionItemBase* doomed = TopAt(root, deleteX);
        if (doomed) {
            const auto t1 = std::chrono::steady_clock::now();
            {
                benchsupport::PerfPhase phase("delete");
                doomed->OnDragIntoRubbishBin();
                loop.Step(1.0 / 60);
                renderer->Render();
            }
            s.del = Ms(std::chrono::steady_clock::now() - t1);
            s.deletePatched = renderer->lastStats().layerPatches;
            s.deleted = TopAt(root, deleteX) == nullptr;
        }
        frame();

        const auto t2 = std::chrono::steady_clock::now();
        {
            benchsupport::PerfPhase phase("fit");
            s.fitted = viewport->ZoomToFit();
            loop.Step(1.0 / 60);
            renderer->Render();
        }
        s.fit = Ms(std::chrono::steady_clock::now() - t2);
        s.fitBuilds = renderer->lastStats().cacheBuilds;
        s.fitDeferred = renderer->lastStats().deferredBuilds;
        int refine = 0;
        {
            benchsupport::PerfPhase phase("fitrefine");
            for (; refine < MAX_REFINE_FRAMES && unsettled(); ++refine)
                s.fitWorstRefine = std::max(s.fitWorstRefine, frame());
        }
        s.fitComplete = Ms(std::chrono::steady_clock::now() - t2);
        s.fitRefineFrames = refine;
        Picture(*renderer, "fit", requested);
        frame();
        runs.push_back(s);
    }
    if (runs.empty()) return;
    state.counters["fit_zoom"] = viewport->zoom();
    // Once more, with every block made (as a run or a download makes them): its cost and memory.
    {
        const size_t heap0 = emptyWorkspace();
        view->LoadProject(project);
        frame();
        const auto t0 = std::chrono::steady_clock::now();
        {
            benchsupport::PerfPhase phase("makeall");
            view->MakeAllDeferredBlocks();
        }
        state.counters["make_all_ms"] = Ms(std::chrono::steady_clock::now() - t0);
        frame();
        state.counters["heap_bytes_per_block_all_made"] = (static_cast<double>(HeapInUse()) - static_cast<double>(heap0)) / blocks;
        // And kept again, as the workspace does a part a frame once quiet after the run: the
        // frames until it is done (the quiet ones first), the longest of them, and the memory then.
        double worst = 0;
        int frames = 0;
        {
            benchsupport::PerfPhase phase("keepagain");
            for (; frames < 2000 && view->keepingAgain(); ++frames) worst = std::max(worst, frame());
        }
        state.counters["keep_again_frames"] = frames;
        state.counters["keep_again_worst_ms"] = worst;
        for (int i = 0; i < 3; ++i) frame();
        Scene::Current().ReleaseDestroyed();
        state.counters["heap_bytes_per_block_kept_again"] = (static_cast<double>(HeapInUse()) - static_cast<double>(heap0)) / blocks;
    }
    auto med = [&](double Session::*f) {
        std::vector<double> v;
        for (const auto& r : runs) v.push_back(r.*f);
        return Median(v);
    };
    // Each counter: the median over the iterations.
    static const std::pair<const char*, double Session::*> counters[] = {
        {"open_ms", &Session::open},
        {"open_complete_ms", &Session::openComplete},
        {"drag_median_ms", &Session::dragMedian},
        {"drag_p95_ms", &Session::dragP95},
        {"drag_max_ms", &Session::dragMax},
        {"drop_ms", &Session::drop},
        {"drop_layer_patched", &Session::dropPatched},
        {"delete_ms", &Session::del},
        {"delete_layer_patched", &Session::deletePatched},
        {"fit_ms", &Session::fit},
        {"fit_cache_builds", &Session::fitBuilds},
        {"fit_deferred", &Session::fitDeferred},
        {"fit_complete_ms", &Session::fitComplete},
        {"fit_refine_frames", &Session::fitRefineFrames},
        {"fit_refine_worst_ms", &Session::fitWorstRefine},
        {"heap_bytes_per_block", &Session::bytesPerBlock},
        {"made_at_open", &Session::madeAtOpen},
        {"snap_areas", &Session::boxes},
        {"touching_at_rest", &Session::touching},
    };
    Session m;
    for (const auto& [name, f] : counters) {
        m.*f = med(f);
        state.counters[name] = m.*f;
    }
    state.counters["blocks"] = blocks;
    std::string failed;
    for (const auto& r : runs) {
        if (!r.snapped && failed.find("snap") == std::string::npos) failed += " the drop did not snap;";
        if (!r.deleted && failed.find("delete") == std::string::npos) failed += " the stack was not deleted;";
        if (!r.fitted && failed.find("fit") == std::string::npos) failed += " zoom to fit did nothing;";
    }
    if (!failed.empty()) {
        for (const auto& [k, v] : state.counters) failed += " " + k + "=" + std::to_string(v.value);
        state.SkipWithError(failed.c_str());
    }
    g_sessions[blocks] = m;
    if (auto base = g_sessions.begin(); base->first < blocks) {
        const double n = static_cast<double>(blocks) / base->first;
        state.counters["open_per_block_vs_500"] = m.open / base->second.open / n;
        state.counters["heap_per_block_vs_500"] = m.bytesPerBlock / base->second.bytesPerBlock;
    }
    Input::Reset();
    Scene::Current().Reset();
    loop.Reset();
}

BENCHMARK(BM_EditorSession)
    ->ArgName("blocks")
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
