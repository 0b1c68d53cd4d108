// One UI frame on the software renderer at 1280x800: layout, trigger contacts (one physics
// step) and drawing, with 2,000 elements (rounded panels, pictures, texts) and 1,000 trigger
// boxes. "frame_share" is the frame time as a share of a 16.7 ms frame (60 fps).
// The Moving variant shifts the whole tree each frame, so every rect and box is recomputed.
// "vs_every_element" compares the frame with the same frames drawn the way every frame used to
// be drawn (every element anew, no skipping, no culling), measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/physics/Physics2D.h"
#include "platform/engine/render/RenderCache.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Sprite.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace {
using namespace engine;

class Counter : public Component, public ITriggerHandler2D {
public:
    unsigned UpdateMask() const override { return 0; }
    int n = 0;
    void OnTriggerStay2D(BoxCollider2D*) override { ++n; }
};

void BM_UiFrame(benchmark::State& state) {
    const bool moving = state.range(0) != 0;
    const bool cached = state.range(1) != 0;  // each block a RenderCache boundary
    Scene::Current().Reset();
    auto& loop = FrameLoop::Main();
    loop.Reset();
    auto renderer = Renderer::CreateOffscreen(1280, 800);
    auto* cam = GameObject::Create("cam")->AddComponent<Camera>();
    auto* root = RectTransform::Create("canvas");
    auto* canvas = root->gameObject()->AddComponent<Canvas>();
    canvas->worldCamera = cam;
    auto* content = RectTransform::Create("content", root);
    content->SetAnchors({0, 0}, {1, 1});
    content->SetSizeDelta({0, 0});
    std::vector<uint32_t> px(16 * 16, 0xFF8040FF);
    auto sprite = Sprite::FromPixels(16, 16, px);
    sprite->SetBorder({4, 4, 4, 4});
    const char* words[] = {"前进", "Move", "转弯 Turn", "等待 1 秒", "重复", "if 如果", "灯光 Light", "声音"};
    int elements = 0, boxes = 0;
    for (int i = 0; elements < 2000; ++i) {
        // A block: rounded panel with a label and a picture; 40 columns x 17 rows.
        auto* block = RectTransform::Create("block", content);
        block->SetAnchors({0, 1}, {0, 1});
        block->SetPivot({0, 1});
        block->SetAnchoredPosition({8.f + (i % 20) * 63.f, -8.f - (i / 20) * 46.f});
        block->SetSizeDelta({60, 40});
        auto* img = block->gameObject()->AddComponent<Image>();
        img->cornerRadius = 8;
        img->SetColor(Color(0.2f + (i % 5) * 0.15f, 0.6f, 0.9f, 1));
        if (cached) block->gameObject()->AddComponent<RenderCache>();
        ++elements;
        auto* label = RectTransform::Create("label", block);
        label->SetAnchors({0, 0}, {1, 1});
        label->SetSizeDelta({-4, -4});
        label->gameObject()->AddComponent<Text>()->SetText(words[i % 8]);
        label->GetComponent<Text>()->SetFontSize(12);
        ++elements;
        if (elements < 2000) {
            auto* pic = RectTransform::Create("pic", block);
            pic->SetSizeDelta({12, 12});
            auto* pi = pic->gameObject()->AddComponent<Image>();
            pi->sprite = sprite;
            pi->type = Image::Type::Sliced;
            ++elements;
        }
        for (int k = 0; k < 2 && boxes < 1000; ++k, ++boxes) {
            auto* area = RectTransform::Create("area", block);
            area->SetAnchoredPosition({k == 0 ? -25.f : 25.f, -18});
            area->SetSizeDelta({30, 10});
            area->gameObject()->AddComponent<BoxCollider2D>()->SetSize({30, 10});
            area->gameObject()->AddComponent<Counter>();
        }
    }
    loop.Step(0.02);
    renderer->Render();
    float dx = 0;
    auto frame = [&] {
        if (moving) content->SetAnchoredPosition({dx = dx > 0 ? 0.f : 1.f, 0});
        loop.Step(0.02);  // layout for contacts + one physics step
        renderer->Render();
    };
    auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) frame();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
                      std::max<double>(1, static_cast<double>(state.iterations()));
    const int drawCalls = renderer->lastStats().drawCalls;
    renderer->SetOptions({false, false, false, false, false});
    constexpr int kBaseline = 20;
    t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kBaseline; ++i) frame();
    const double baseMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kBaseline;
    state.counters["every_element_ms"] = baseMs;
    state.counters["every_element_draw_calls"] = renderer->lastStats().drawCalls;
    state.counters["vs_every_element"] = baseMs > 0 ? ms / baseMs : 0;
    state.counters["elements"] = elements;
    state.counters["boxes"] = static_cast<double>(Physics2D::BoxCount());
    state.counters["touching_pairs"] = static_cast<double>(Physics2D::TouchingPairCount());
    state.counters["frame_share"] = benchmark::Counter(static_cast<double>(state.iterations()) * 0.0167,
                                                        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["draw_calls"] = drawCalls;
    Scene::Current().Reset();
    loop.Reset();
}
BENCHMARK(BM_UiFrame)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->ArgNames({"moving", "cached"})
    ->Unit(benchmark::kMillisecond);
}  // namespace
