// ParseBytes per received frame (decoded and published, or handed to a script hook) and
// MessageController.Receive from several threads at once.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/engine/core/Console.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/MessageItem.h"
#include "protocol/Messages.h"
#include "shell/Facade.h"

namespace {
using namespace protocol;

// Shared by all benchmarks here. The Facade component is added before Facade::Instance() is used,
// and the memory store is set before any component exists, so that settings stay out of the real
// store.
struct Services {
    Services() {
        engine::Console::SetEnabled(false);
        engine::PlayerPrefs::SetStore(std::make_shared<engine::MemorySettingsStore>());
        auto* go = engine::GameObject::Create("services");
        go->AddComponent<shell::Facade>();
        go->AddComponent<MessageConf>();
        mc = go->AddComponent<MessageController>();
        shell::Facade::Instance()->RegisterObserver(
            "CeridaHeartbeatResponse", shell::NotifyHandler([this](const shell::INotificationPtr&) {
                ++published;
                return true;
            }));
        // The pair 161, 1 matches bytes 5 and 6 of the frame in BM_ParseBytesScriptPair, which is
        // meant to end in luaReceive.
        mc->AddMessageType(161, 1);
        mc->luaReceive = [this](int, int, int, const Bytes&) { ++scripted; };
    }
    MessageController* mc = nullptr;
    int64_t published = 0;
    int64_t scripted = 0;
};

Services& S() {
    static Services s;
    return s;
}

// EncodeBody gives only the body. Raw passes those bytes on through dataBytes, so that MessageItem
// can put the framing for 160, 6 around them.
Bytes HeartbeatFrame() {
    auto r = std::make_shared<CeridaHeartbeatResponse>();
    r->STM32Version = {1, 2, 3, 4};
    r->audioCNVersion = 66;
    struct Raw : MessageBase {
        Bytes b;
        void Parse2Bytes() override { dataBytes = b; }
    };
    auto m = std::make_shared<Raw>();
    m->b = r->EncodeBody();
    return MessageItem(m, 160, 6).messageItemBytes;
}

void BM_ParseBytesPublished(benchmark::State& state) {
    auto& s = S();
    Bytes frame = HeartbeatFrame();
    for (auto _ : state) s.mc->ParseBytes(frame);
    state.SetItemsProcessed(state.iterations());
    // A running total: Services outlives a single run, and the library may call this function
    // several times while it looks for an iteration count, so the figure can exceed this run's
    // iterations.
    state.counters["published"] = static_cast<double>(s.published);
}
BENCHMARK(BM_ParseBytesPublished);

void BM_ParseBytesScriptPair(benchmark::State& state) {
    auto& s = S();
    Bytes frame(20, 0);
    frame[0] = 0xAA;
    frame[1] = 0x55;
    // 16 is the frame's 20 bytes less 4. Bytes not set here stay zero.
    frame[3] = 16;
    frame[5] = 161;
    frame[6] = 1;
    for (auto _ : state) s.mc->ParseBytes(frame);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseBytesScriptPair);

// Receive under contention: every thread hands in 20-byte frames; the first thread drops the
// queue now and then so that it stays small.
void BM_ReceiveContended(benchmark::State& state) {
    // Several threads may get here at once; the initialization of a function-local static is
    // thread-safe, so just one of them builds the services.
    auto& s = S();
    Bytes frame = HeartbeatFrame();
    int64_t n = 0;
    for (auto _ : state) {
        s.mc->Receive(frame);
        // Only thread 0 advances n, and the mask lets every 1,024th of its rounds through: n =
        // 1024, 2048 and so on.
        if (state.thread_index() == 0 && (++n & 1023) == 0) s.mc->ClearReceiveQueue();
    }
    state.SetItemsProcessed(state.iterations());
    // All threads meet at the end of the timed loop, so no Receive of this run can come after this
    // last clearing.
    if (state.thread_index() == 0) s.mc->ClearReceiveQueue();
}
BENCHMARK(BM_ReceiveContended)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

}  // namespace
