// A stand-in for the block editor's workspace on the software renderer at 1280x800: blocks of
// the editor's shape (rounded body with outline, label, one or two fields, four snap boxes),
// in stacks of ten, each block a RenderCache boundary, the workspace a RenderLayer.
//
//   BM_Drag      one stack excluded from the layer and moved every frame (zoom 1 and 0.35),
//                with the hit test a pointer move makes and a step of the frame loop;
//   BM_Scroll    the whole workspace moved every frame (the layer is redrawn from the caches);
//   BM_Contacts  one physics step with a stack moving among every other block's snap boxes.
//
// Every figure is also given as a ratio to a baseline measured in the same run: "vs_full" is
// the frame against drawing every element anew (all savings off), "per_block_ns" the frame
// time divided by the block count (flat for dragging from 500 to 20,000 blocks).
// Targets: dragging <= 1 ms a frame, scrolling <= 4 ms, contacts <= 0.5 ms a step.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>

#include "platform/engine/input/EventSystem.h"
#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/physics/Physics2D.h"
#include "platform/engine/render/RenderCache.h"
#include "platform/engine/render/RenderLayer.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace {
using namespace engine;

constexpr float kBlockW = 170, kBlockH = 40, kStackGap = 40;

// Bytes in use on the heap.
size_t HeapBytes() { return mallinfo2().uordblks; }

struct Workspace {
    std::unique_ptr<Renderer> renderer;
    RectTransform* view = nullptr;     // the masked workspace area with the layer
    RectTransform* content = nullptr;  // scrolled and zoomed
    RenderLayer* layer = nullptr;
    std::vector<RectTransform*> stacks;
    int blocks = 0;
    size_t builtBytes = 0;

    void Build(int count, float zoom, bool withBoxes) {
        Scene::Current().Reset();
        FrameLoop::Main().Reset();
        renderer = Renderer::CreateOffscreen(1280, 800);
        auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
        auto* root = RectTransform::Create("canvas");
        root->gameObject()->AddComponent<Canvas>()->worldCamera = cam;
        size_t before = HeapBytes();
        view = RectTransform::Create("workspace", root);
        view->SetAnchors({0, 0}, {1, 1});
        view->SetSizeDelta({0, 0});
        view->gameObject()->AddComponent<Image>()->SetColor(Color(0.93f, 0.94f, 0.96f, 1));
        view->gameObject()->AddComponent<RectMask2D>();
        layer = view->gameObject()->AddComponent<RenderLayer>();
        content = RectTransform::Create("content", view);
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({100, 100});
        content->SetLocalScale({zoom, zoom, 1});
        const char* words[] = {"move 前进", "turn 转弯", "wait 等待", "repeat 重复", "light 灯光", "sound 声音", "if 如果", "motor"};
        const int stacksCount = (count + 9) / 10;
        const int columns = std::max(1, static_cast<int>(std::sqrt(stacksCount * 2.0)));
        for (int s = 0; s < stacksCount; ++s) {
            auto* stack = RectTransform::Create("stack", content);
            stack->SetAnchors({0, 1}, {0, 1});
            stack->SetPivot({0, 1});
            stack->SetAnchoredPosition({20.f + (s % columns) * (kBlockW + kStackGap), -20.f - (s / columns) * (10 * kBlockH + kStackGap)});
            stack->SetSizeDelta({kBlockW, 10 * kBlockH});
            stacks.push_back(stack);
            for (int b = 0; b < 10 && blocks < count; ++b, ++blocks) {
                auto* block = RectTransform::Create("block", stack);
                block->SetAnchors({0, 1}, {0, 1});
                block->SetPivot({0, 1});
                block->SetAnchoredPosition({0, -b * kBlockH});
                block->SetSizeDelta({kBlockW, kBlockH});
                auto* body = block->gameObject()->AddComponent<Image>();
                body->cornerRadius = 8;
                body->SetColor(Color(0.2f + (blocks % 5) * 0.12f, 0.55f, 0.9f, 1));
                auto* ol = block->gameObject()->AddComponent<Outline>();
                ol->effectColor = Color(0.1f, 0.2f, 0.4f, 1);
                ol->width = 2;
                block->gameObject()->AddComponent<RenderCache>();
                auto* label = RectTransform::Create("label", block);
                label->SetAnchors({0, 0}, {1, 1});
                label->SetSizeDelta({-80, -4});
                label->SetAnchoredPosition({-36, 0});
                auto* t = label->gameObject()->AddComponent<Text>();
                t->SetText(words[blocks % 8]);
                t->SetFontSize(15);
                t->SetColor(Color(1, 1, 1, 1));
                t->SetAlignment(TextAnchor::MiddleLeft);
                const int fields = 1 + blocks % 2;
                for (int f = 0; f < fields; ++f) {
                    auto* field = RectTransform::Create("field", block);
                    field->SetAnchors({1, 0.5f}, {1, 0.5f});
                    field->SetAnchoredPosition({-22.f - f * 36, 0});
                    field->SetSizeDelta({32, 24});
                    auto* fi = field->gameObject()->AddComponent<Image>();
                    fi->cornerRadius = 12;
                    fi->SetColor(Color(1, 1, 1, 1));
                    auto* value = RectTransform::Create("value", field);
                    value->SetAnchors({0, 0}, {1, 1});
                    value->SetSizeDelta({0, 0});
                    auto* vt = value->gameObject()->AddComponent<Text>();
                    vt->SetText(std::to_string(blocks % 100));
                    vt->SetFontSize(13);
                    vt->SetAlignment(TextAnchor::MiddleCenter);
                }
                if (!withBoxes) continue;
                // Snap areas: top, bottom, left, right edges, inset so that resting blocks
                // do not touch.
                const Vector2 pos[4] = {{0, kBlockH / 2 - 4}, {0, -kBlockH / 2 + 4}, {-kBlockW / 2 + 6, 0}, {kBlockW / 2 - 6, 0}};
                const Vector2 size[4] = {{60, 4}, {60, 4}, {4, 20}, {4, 20}};
                for (int k = 0; k < 4; ++k) {
                    auto* area = RectTransform::Create("snap", block);
                    area->SetAnchoredPosition(pos[k]);
                    area->SetSizeDelta(size[k]);
                    area->gameObject()->AddComponent<BoxCollider2D>()->SetSize(size[k]);
                }
            }
        }
        builtBytes = HeapBytes() - before;
        FrameLoop::Main().Step(0.02);
        renderer->Render();
    }

    // Milliseconds a frame of `frames` frames with every saving off.
    double FullDrawingMs(const std::function<void(int)>& change, int frames) {
        auto saved = renderer->options();
        renderer->SetOptions({false, false, false, false, false});
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            change(i);
            renderer->Render();
        }
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
        renderer->SetOptions(saved);
        renderer->Invalidate();
        renderer->Render();
        return ms;
    }

    void Tear() {
        Scene::Current().Reset();
        FrameLoop::Main().Reset();
        renderer.reset();
    }
};

void Report(benchmark::State& state, double perFrameMs, double fullMs, int blocks) {
    state.counters["blocks"] = blocks;
    state.counters["frame_ms"] = perFrameMs;
    state.counters["full_drawing_ms"] = fullMs;
    state.counters["vs_full"] = fullMs > 0 ? perFrameMs / fullMs : 0;
    state.counters["per_block_ns"] = perFrameMs * 1e6 / blocks;
}

double Measure(benchmark::State& state, const std::function<void(int)>& frame) {
    int i = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) frame(i++);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / std::max(1, i);
}

void BM_Drag(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const float zoom = state.range(1) / 100.f;
    Workspace ws;
    ws.Build(count, zoom, false);
    // The stack under the finger: the first one, drawn above the layer from its caches.
    RectTransform* stack = ws.stacks.front();
    ws.layer->SetExcluded(stack->gameObject(), true);
    stack->gameObject()->SetAsLastSibling();
    ws.renderer->Render();
    // A finger moves by fractions of a pixel.
    auto move = [&](int i) { stack->SetAnchoredPosition({40.f + (i % 200) * 3.3f, -30.f - (i % 100) * 2.7f}); };
    size_t hits = 0;
    double ms = Measure(state, [&](int i) {
        move(i);
        hits += EventSystem::Current().RaycastAll({300.f + (i % 200) * 3.f, 500.f - (i % 100) * 2.f}).size();
        FrameLoop::Main().Step(1.0 / 60);
        ws.renderer->Render();
    });
    benchmark::DoNotOptimize(hits);
    auto stats = ws.renderer->lastStats();
    size_t cachedBlocks = 0;
    for (auto* s : ws.stacks)
        for (auto& b : s->gameObject()->children())
            if (b->GetComponent<RenderCache>()->rebuildCount() > 0) ++cachedBlocks;
    state.counters["cached_blocks"] = static_cast<double>(cachedBlocks);
    // Texture memory of the block caches (the layer taken off).
    state.counters["texture_bytes_per_cached_block"] =
        cachedBlocks ? static_cast<double>(stats.cachedPixels - stats.layerPixels) * 4 / cachedBlocks : 0;
    state.counters["layer_bytes"] = static_cast<double>(stats.layerPixels) * 4;
    state.counters["scene_bytes_per_block"] = static_cast<double>(ws.builtBytes) / count;
    state.counters["layer_builds_last_frame"] = stats.layerBuilds;
    double full = ws.FullDrawingMs(move, count > 5000 ? 2 : 5);
    Report(state, ms, full, count);
    ws.Tear();
}
BENCHMARK(BM_Drag)
    ->Args({500, 100})
    ->Args({5000, 100})
    ->Args({20000, 100})
    ->Args({500, 35})
    ->Args({5000, 35})
    ->Args({20000, 35})
    ->ArgNames({"blocks", "zoom_pct"})
    ->Unit(benchmark::kMillisecond);

void BM_Scroll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const float zoom = state.range(1) / 100.f;
    Workspace ws;
    ws.Build(count, zoom, false);
    auto scroll = [&](int i) { ws.content->SetAnchoredPosition({-static_cast<float>(i % 300) * 2.f, static_cast<float>(i % 300) * 3.f}); };
    double ms = Measure(state, [&](int i) {
        scroll(i);
        ws.renderer->Render();
    });
    double full = ws.FullDrawingMs(scroll, 3);
    Report(state, ms, full, count);
    ws.Tear();
}
BENCHMARK(BM_Scroll)->Args({5000, 100})->Args({5000, 35})->ArgNames({"blocks", "zoom_pct"})->Unit(benchmark::kMillisecond);

void BM_Contacts(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Workspace ws;
    ws.Build(count, 1, true);
    RectTransform* stack = ws.stacks.front();
    // Settle: resting boxes fall asleep.
    for (int i = 0; i < 40; ++i) Physics2D::Step();
    auto move = [&](int i) { stack->SetAnchoredPosition({20.f + (i % 400) * 1.5f, -20.f - (i % 300) * 1.f}); };
    double ms = Measure(state, [&](int i) {
        move(i);
        Physics2D::Step();
    });
    state.counters["boxes"] = static_cast<double>(Physics2D::BoxCount());
    state.counters["boxes_read_last_step"] = static_cast<double>(Physics2D::LastStepReadCount());
    state.counters["step_ms"] = ms;
    ws.Tear();
}
BENCHMARK(BM_Contacts)->Arg(5000)->ArgNames({"blocks"})->Unit(benchmark::kMillisecond);

}  // namespace
