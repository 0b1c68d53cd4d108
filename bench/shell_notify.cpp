// NotifyObservers with 100 handlers on one name (and a name with none), the cost of every
// decoded robot reply and view notification.
#include <benchmark/benchmark.h>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "shell/Facade.h"
#include "shell/Notification.h"

namespace {
// Times delivery through a Facade that each benchmark creates in a freshly reset scene. One case
// registers member functions of Handler objects and sends one prepared notification again and
// again; the other sends a name that nothing was registered for. The scene is reset again at the
// end, so observers do not outlive the handlers they point to.
struct Handler {
    int hits = 0;
    bool On(const shell::INotificationPtr&) {
        ++hits;
        return true;
    }
};

void BM_NotifyObservers(benchmark::State& state) {
    engine::Scene::Current().Reset();
    auto* bus = engine::GameObject::Create("Facade")->AddComponent<shell::Facade>();
    const int count = static_cast<int>(state.range(0));
    // Gets its full size here and must not grow later: observers hold the addresses of its
    // elements.
    std::vector<Handler> handlers(static_cast<size_t>(count));
    for (auto& h : handlers) bus->RegisterObserver("HeartbeatResponse", shell::NotifyHandler::Member(&h, &Handler::On));
    for (int i = 0; i < 50; ++i) bus->RegisterObserver("other" + std::to_string(i), shell::NotifyHandler::Member(&handlers[0], &Handler::On));
    auto note = shell::Notification::Create("HeartbeatResponse");
    for (auto _ : state) bus->NotifyObservers(note);
    // Items are handler calls: with an argument of 100, 1,000 iterations count as 100,000.
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["handlers"] = count;
    engine::Scene::Current().Reset();
}
BENCHMARK(BM_NotifyObservers)->Arg(100)->Arg(1);

void BM_SendNotificationWithoutHandlers(benchmark::State& state) {
    engine::Scene::Current().Reset();
    auto* bus = engine::GameObject::Create("Facade")->AddComponent<shell::Facade>();
    for (auto _ : state) bus->SendNotification("QueryFlashSizeResponse");
    engine::Scene::Current().Reset();
}
BENCHMARK(BM_SendNotificationWithoutHandlers);
}  // namespace
