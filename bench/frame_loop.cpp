// One frame of the loop with 10,000 updating components and 10,000 pending delayed calls
// (none due): the base cost every later frame-time figure stands on.
#include <benchmark/benchmark.h>

#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"

namespace {
class Counter : public engine::Component {
public:
    int n = 0;
    void Update() override { ++n; }
};

void BM_FrameWithComponentsAndDelays(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto& loop = engine::FrameLoop::Main();
    engine::Scene::Current().Reset();
    loop.Reset();
    for (int i = 0; i < count; ++i) {
        std::string name = "c";
        name += std::to_string(i);
        auto* go = engine::GameObject::Create(name);
        go->AddComponent<Counter>();
        loop.Delay(1e6 + i, [] {});
    }
    loop.Step(0.016);  // Start runs once
    for (auto _ : state) loop.Step(0.016);
    state.counters["components"] = count;
    engine::Scene::Current().Reset();
    loop.Reset();
}
BENCHMARK(BM_FrameWithComponentsAndDelays)->Arg(10000)->Unit(benchmark::kMicrosecond);
}  // namespace
