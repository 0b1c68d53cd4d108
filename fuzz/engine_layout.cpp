// links: botblocks_engine
// View and block layouts come with hot updates: any bytes must be refused or build a tree
// without crashing, and a built tree must copy and save again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/core/Console.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/scene/Scene.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Console::SetEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string err;
    auto p = engine::Prefab::Parse(std::string_view(reinterpret_cast<const char*>(data), size), &err);
    if (p) {
        engine::GameObject* go = p->Instantiate();
        if (!go) __builtin_trap();
        engine::Prefab::Copy(go);
        auto again = engine::Prefab::Parse(engine::Prefab::FromLive(go)->ToJson(), &err);
        if (!again) __builtin_trap();
    }
    engine::Scene::Current().Reset();
    return 0;
}
