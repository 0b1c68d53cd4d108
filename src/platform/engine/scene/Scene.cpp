/*
 * Keeps the tree of root objects and runs component callbacks phase by phase for the frame loop. A
 * component is registered in the full list and in the call lists its mask asks for; activation
 * then runs Awake and OnEnable and queues it for Start, which must have run before the per-frame
 * callbacks reach it. Destruction blanks a component's entries by its stored slot indices, and the
 * end of the frame closes the gaps. Torn-down objects stay owned by _released, to be freed in
 * portions by later frames.
 */
#include "platform/engine/scene/Scene.h"

#include <algorithm>

#include "platform/engine/core/Console.h"
#include "platform/engine/time/FrameLoop.h"

namespace engine {

namespace {
// A std::exception ends only this callback: it is logged with the component's name and the caller
// goes on. Flags set before the call stay set, so a failed Awake or Start is not tried again.
template <typename Fn>
void Guarded(const char* what, Component* c, Fn fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Console::Error(std::string(what) + " of " + c->name() + " failed: " + e.what());
    }
}
}  // namespace

Scene& Scene::Current() {
    static Scene scene;
    // The main loop runs the scene's part of every frame from here on.
    static const bool registered = [] {
        FrameLoop::Main().SetScene({.start = [] { scene.RunStart(); },
                                    .update = [] { scene.RunUpdate(); },
                                    .fixedUpdate = [] { scene.RunFixedUpdate(); },
                                    .lateUpdate = [] { scene.RunLateUpdate(); },
                                    .endOfFrame = [] { scene.ProcessDestroyed(); }});
        return true;
    }();
    (void)registered;
    return scene;
}

void Scene::Reset() {
    // Walks a copy, because DestroyObjectNow takes each root out of _roots through DetachRoot.
    auto roots = _roots;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) DestroyObjectNow(it->get());
    _roots.clear();
    _components.clear();
    for (auto& v : _calls) v.clear();
    _startQueue.clear();
    _pendingObjects.clear();
    _pendingComponents.clear();
    ReleaseDestroyed();
}

void Scene::ReleaseDestroyed() { Release(_released.size()); }

// With 10000 entries waiting and a count of 4096, end is 4096, then 8192, then 10000 on successive
// calls; the last one empties the vector and puts the index back to 0. Entries are reset in place,
// so nothing is shifted.
void Scene::Release(size_t count) {
    // A destructor may free more (what it held), never queue: the end is read once.
    const size_t end = std::min(_released.size(), _releasedFrom + count);
    for (; _releasedFrom < end; ++_releasedFrom) _released[_releasedFrom].reset();
    if (_releasedFrom == _released.size()) {
        _released.clear();
        _releasedFrom = 0;
    }
}

GameObject* Scene::Find(const std::string& nameOrPath) const {
    if (nameOrPath.find('/') != std::string::npos) {
        // "menu/ok" looks for roots called menu and asks each for "ok"; if the first such root has
        // no match, the next one of that name is tried.
        auto slash = nameOrPath.find('/');
        std::string first = nameOrPath.substr(0, slash);
        for (auto& r : _roots)
            if (r->name() == first && !r->IsDestroyed())
                if (auto* g = r->Find(nameOrPath.substr(slash + 1))) return g;
        return nullptr;
    }
    std::vector<GameObject*> stack;
    // Pushed in reverse so that the first root, and below it the first child, is popped first. A
    // destroyed object is skipped together with everything under it.
    for (auto it = _roots.rbegin(); it != _roots.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        if (g->IsDestroyed()) continue;
        if (g->name() == nameOrPath) return g;
        for (auto it = g->children().rbegin(); it != g->children().rend(); ++it) stack.push_back(it->get());
    }
    return nullptr;
}

void Scene::AddRoot(std::shared_ptr<GameObject> go) {
    go->_inScene = true;
    _roots.push_back(std::move(go));
}

std::shared_ptr<GameObject> Scene::DetachRoot(GameObject* go) {
    for (auto it = _roots.begin(); it != _roots.end(); ++it)
        if (it->get() == go) {
            auto keep = *it;
            _roots.erase(it);
            return keep;
        }
    return nullptr;
}

void Scene::Register(Component* c) {
    // The slots let destruction find the entries without a search. Bit k of the mask selects list
    // k: a mask of 5 puts the component into lists 0 and 2.
    c->_sceneSlot = _components.size();
    _components.push_back(c);
    const unsigned mask = c->UpdateMask();
    for (int k = 0; k < 3; ++k)
        if (mask & (1u << k)) {
            c->_callSlot[k] = _calls[k].size();
            _calls[k].push_back(c);
        }
    if (c->gameObject()->activeInHierarchy()) ActivateComponent(c);
}

void Scene::ActivateComponent(Component* c) {
    if (c->_destroyed) return;
    if (!c->_awoken) {
        c->_awoken = true;
        Guarded("Awake", c, [&] { c->Awake(); });
        // Awake may have destroyed the component or switched its object off; then OnEnable must
        // not follow.
        if (c->_destroyed || !c->gameObject()->activeInHierarchy()) return;
    }
    if (c->_enabled && !c->_enabledCalled) {
        c->_enabledCalled = true;
        Guarded("OnEnable", c, [&] { c->OnEnable(); });
        // Start runs once per component, so enabling it again queues nothing if it has started or
        // is still waiting.
        if (!c->_started && !c->_startQueued) {
            c->_startQueued = true;
            c->_startSlot = _startQueue.size();
            _startQueue.push_back(c);
        }
    }
}

void Scene::DeactivateComponent(Component* c) {
    if (c->_enabledCalled) {
        c->_enabledCalled = false;
        Guarded("OnDisable", c, [&] { c->OnDisable(); });
    }
}

void Scene::RunStart() {
    if (!_startQueue.empty()) {
        // Swapped out first: a Start that activates other components fills the new _startQueue,
        // and those wait for the next RunStart.
        std::vector<Component*> queue;
        queue.swap(_startQueue);
        for (Component* c : queue) {
            if (!c) continue;  // destroyed while queued
            c->_startQueued = false;
            c->_startSlot = Component::kNoSlot;
            if (c->_destroyed || c->_started) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again when activated
            c->_started = true;
            Guarded("Start", c, [&] { c->Start(); });
        }
    }
    std::vector<std::function<void()>> after;
    after.swap(_afterStart);
    for (auto& fn : after) fn();
}

template <typename Fn>
void Scene::ForEachActive(unsigned flag, Fn fn) {
    const int k = flag == Component::kUpdate ? 0 : flag == Component::kFixedUpdate ? 1 : 2;
    auto& list = _calls[k];
    const size_t n = list.size();  // components added now start next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c || c->_destroyed || !c->_started || !c->_enabled) continue;
        if (!(c->UpdateMask() & flag)) continue;
        if (!c->gameObject()->activeInHierarchy()) continue;
        fn(c);
    }
}

void Scene::RunUpdate() {
    ForEachActive(Component::kUpdate, [](Component* c) { Guarded("Update", c, [&] { c->Update(); }); });
}
void Scene::RunFixedUpdate() {
    ForEachActive(Component::kFixedUpdate, [](Component* c) { Guarded("FixedUpdate", c, [&] { c->FixedUpdate(); }); });
}
void Scene::RunLateUpdate() {
    ForEachActive(Component::kLateUpdate, [](Component* c) { Guarded("LateUpdate", c, [&] { c->LateUpdate(); }); });
}

void Scene::ProcessDestroyed() {
    // Comes before this frame's teardown, so what is destroyed below keeps its memory until a
    // later release.
    Release(RELEASE_PER_FRAME);  // what earlier frames tore down
    // Destroy may be called from OnDestroy: loop until nothing is pending.
    while (!_pendingComponents.empty() || !_pendingObjects.empty()) {
        std::vector<std::weak_ptr<Component>> comps;
        comps.swap(_pendingComponents);
        for (auto& w : comps)
            if (auto c = w.lock()) DestroyComponentNow(c.get());
        std::vector<std::weak_ptr<GameObject>> objs;
        objs.swap(_pendingObjects);
        for (auto& w : objs)
            if (auto g = w.lock()) DestroyObjectNow(g.get());
    }
    // Gaps are closed here, outside the update loops, and slots are renumbered because entries
    // move: [A, null, C] becomes [A, C] and C's slot goes from 2 to 1.
    if (_compact) {
        _components.erase(std::remove(_components.begin(), _components.end(), nullptr), _components.end());
        for (size_t i = 0; i < _components.size(); ++i) _components[i]->_sceneSlot = i;
        for (int k = 0; k < 3; ++k) {
            auto& v = _calls[k];
            v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
            for (size_t i = 0; i < v.size(); ++i) v[i]->_callSlot[k] = i;
        }
        _compact = false;
    }
}

void Scene::DestroyComponentNow(Component* c) {
    if (c->_destroyed) return;
    GameObject* go = c->gameObject();
    std::shared_ptr<Component> keep;
    if (go) {
        // Keeps the component alive after it leaves its object's list, as the code below still
        // uses it.
        for (auto& sp : go->_components)
            if (sp.get() == c) keep = sp;
    }
    DeactivateComponent(c);
    FrameLoop::Main().StopRoutinesOf(c);
    // From here on a second call returns at the top. OnDisable has run by now; OnDestroy follows
    // only if Awake was reached.
    c->_destroyed = true;
    if (c->_awoken) Guarded("OnDestroy", c, [&] { c->OnDestroy(); });
    c->OnDestroyedInternal();
    // Blanked, not erased, so other slots and a running ForEachActive keep their positions. The
    // comparison with c catches a slot that no longer refers to it, as when its list was cleared.
    if (c->_sceneSlot < _components.size() && _components[c->_sceneSlot] == c) {
        _components[c->_sceneSlot] = nullptr;
        _compact = true;
    }
    for (int k = 0; k < 3; ++k)
        if (c->_callSlot[k] < _calls[k].size() && _calls[k][c->_callSlot[k]] == c) _calls[k][c->_callSlot[k]] = nullptr;
    if (c->_startSlot < _startQueue.size() && _startQueue[c->_startSlot] == c) _startQueue[c->_startSlot] = nullptr;
    if (go) {
        go->MarkDrawDirty();
        auto& v = go->_components;
        v.erase(std::remove_if(v.begin(), v.end(), [&](auto& sp) { return sp.get() == c; }), v.end());
    }
    if (keep) _released.push_back(std::move(keep));
}

void Scene::DestroyObjectNow(GameObject* go) {
    if (go->_destroyed) return;
    // Where the top of a subtree going was drawn, told while its parts are still there.
    const bool vacated = GameObject::onVacated && go->_parent && !go->_parent->_destroyPending;
    if (vacated) GameObject::onVacated(go);
    go->_destroyPending = true;  // being torn down: its children leaving tell it nothing
    // Children first, last child first; then this object's components.
    auto children = go->_children;
    // Copies are walked here and for the components, since each one destroyed removes itself from
    // this object's own list.
    for (auto it = children.rbegin(); it != children.rend(); ++it) DestroyObjectNow(it->get());
    auto comps = go->_components;
    for (auto it = comps.rbegin(); it != comps.rend(); ++it) DestroyComponentNow(it->get());
    go->_destroyed = true;
    std::shared_ptr<GameObject> keep;
    if (go->_parent) {
        // A parent going too marks its own. Else the parent's picture changed where this one
        // was: renderers heard of that area (above), and everything above counts as changed.
        if (!go->_parent->_destroyPending) {
            if (vacated)
                go->_parent->MarkDrawDirtyFrom(go);
            else
                go->_parent->MarkDrawDirty();
        }
        auto& sib = go->_parent->_children;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (it->get() == go) {
                keep = *it;
                sib.erase(it);
                break;
            }
        GameObject* parent = go->_parent;
        go->_parent = nullptr;
        parent->NotifyChildrenChanged();
    } else {
        keep = DetachRoot(go);
    }
    go->_children.clear();
    // Pushed after its children and components, so oldest-first release reaches those before it.
    if (keep) _released.push_back(std::move(keep));
}

}  // namespace engine
