#pragma once
// ComponentRegistry: component classes by the name layouts use ("Image", "OpenProjectView").
//
// Register a class once before a layout names it, either by calling
//   engine::ComponentRegistry::Register<MyView>("MyView");
// at start, or with BB_REGISTER_COMPONENT(MyView) at namespace scope in the class's header (an
// inline variable: it registers as soon as any linked file includes the header; a registration
// in a .cpp of a static library may be dropped by the linker when nothing else uses that file).
// A class with `void Transfer(PrefabArchive&)` gets its fields loaded, saved and copied.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"

namespace engine {

class ComponentRegistry {
public:
    struct Entry {
        std::string name;
        std::type_index type = typeid(void);
        std::function<Component*(GameObject*)> add;
        std::function<void(Component*, PrefabArchive&)> transfer;  // may be empty
    };

    template <typename T>
    static bool Register(const std::string& name) {
        Entry e;
        e.name = name;
        e.type = typeid(T);
        e.add = [](GameObject* go) -> Component* { return go->AddComponent<T>(); };
        if constexpr (requires(T& t, PrefabArchive& a) { t.Transfer(a); })
            e.transfer = [](Component* c, PrefabArchive& a) { static_cast<T*>(c)->Transfer(a); };
        Add(std::move(e));
        return true;
    }

    static const Entry* Find(const std::string& name);
    static const Entry* Find(const std::type_info& type);
    static std::vector<std::string> Names();

private:
    static void Add(Entry e);
};

}  // namespace engine

#define BB_REGISTER_COMPONENT(T) \
    inline const bool bb_component_registered_##T = ::engine::ComponentRegistry::Register<T>(#T)
