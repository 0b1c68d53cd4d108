/*
 * Maps component names and C++ types to entries that add a component to an object and pass its
 * fields through an archive. A lookup by type first finds the name and then the entry, so the
 * entry is stored once. Every lookup registers the built-in components first, and one mutex guards
 * both maps.
 */
#include "platform/engine/prefab/ComponentRegistry.h"

#include <map>
#include <mutex>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/prefab/Widgets.h"

namespace engine {

namespace {
struct Registry {
    // Recursive because RegisterBuiltins holds it while each Register call locks it again in Add.
    std::recursive_mutex mutex;
    std::map<std::string, ComponentRegistry::Entry> byName;
    std::map<std::type_index, std::string> byType;
    bool builtinsDone = false;
};

// Built on first use, so registrations that run during static initialisation find it ready
// whatever the order of files.
Registry& R() {
    static Registry r;
    return r;
}

// Runs at the first lookup, so a class registered earlier under one of these names is replaced by
// the built-in.
void RegisterBuiltins() {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    if (r.builtinsDone) return;
    r.builtinsDone = true;
    ComponentRegistry::Register<Camera>("Camera");
    ComponentRegistry::Register<Canvas>("Canvas");
    ComponentRegistry::Register<CanvasScaler>("CanvasScaler");
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup");
    ComponentRegistry::Register<RectMask2D>("RectMask2D");
    ComponentRegistry::Register<Mask>("Mask");
    ComponentRegistry::Register<Shadow>("Shadow");
    ComponentRegistry::Register<Outline>("Outline");
    ComponentRegistry::Register<Image>("Image");
    ComponentRegistry::Register<Text>("Text");
    ComponentRegistry::Register<BoxCollider2D>("BoxCollider2D");
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    RegisterWidgetComponents();
}
}  // namespace

void ComponentRegistry::Add(Entry e) {
    auto& r = R();
    std::lock_guard lock(r.mutex);
    r.byType[e.type] = e.name;
    // Comes last because the move empties e; the type map still needs its name.
    r.byName[e.name] = std::move(e);
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::string& name) {
    RegisterBuiltins();
    auto& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(name);
    // Map nodes do not move, so the pointer outlives later additions, though registering the same
    // name again overwrites the entry behind it.
    return it == r.byName.end() ? nullptr : &it->second;
}

const ComponentRegistry::Entry* ComponentRegistry::Find(const std::type_info& type) {
    RegisterBuiltins();
    auto& r = R();
    std::lock_guard lock(r.mutex);
    auto it = r.byType.find(std::type_index(type));
    if (it == r.byType.end()) return nullptr;
    auto e = r.byName.find(it->second);
    return e == r.byName.end() ? nullptr : &e->second;
}

std::vector<std::string> ComponentRegistry::Names() {
    RegisterBuiltins();
    auto& r = R();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> out;
    // The names come out sorted, in the map's key order.
    for (auto& [k, v] : r.byName) out.push_back(k);
    return out;
}

}  // namespace engine
