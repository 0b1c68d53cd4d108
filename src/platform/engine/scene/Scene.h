#pragma once
// Scene: owns the root objects and drives the components' lifecycle for the frame loop.
// There is one current scene; Reset destroys everything at once (tests, shutdown).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Object;
class GameObject;
class Component;

class Scene {
public:
    static Scene& Current();

    // Destroys every object immediately, calling OnDisable/OnDestroy.
    void Reset();
    // Frees at once what destroyed objects and components still hold (see ProcessDestroyed).
    void ReleaseDestroyed();
    size_t DestroyedNotReleased() const { return _released.size() - _releasedFrom; }
    // Destroyed objects and components freed per frame: their teardown (OnDisable, OnDestroy,
    // leaving the tree) happens in the frame of Destroy; their memory is given back over the
    // next frames, oldest first, so deleting thousands of blocks does not stall one frame.
    static constexpr size_t RELEASE_PER_FRAME = 4096;

    const std::vector<std::shared_ptr<GameObject>>& roots() const { return _roots; }
    // First object with this name anywhere (depth first), or a slash path from a root.
    GameObject* Find(const std::string& nameOrPath) const;
    template <typename T>
    T* FindObjectOfType() const;

    size_t ComponentCount() const { return _components.size(); }

    // Runs once when the components waiting for Start this frame have all started (work that
    // is cheaper done once for all of them than once each).
    void CallAfterStart(std::function<void()> fn) { _afterStart.push_back(std::move(fn)); }

    // Called by the frame loop.
    void RunStart();
    void RunUpdate();
    void RunFixedUpdate();
    void RunLateUpdate();
    void ProcessDestroyed();

private:
    friend class GameObject;
    friend class Component;
    std::vector<std::shared_ptr<GameObject>> _roots;
    std::vector<Component*> _components;  // every live component, in order added
    // Those that want Update, FixedUpdate, LateUpdate, in order added: a frame costs per
    // component that has something to do, not per component placed.
    std::vector<Component*> _calls[3];
    std::vector<Component*> _startQueue;
    std::vector<std::function<void()>> _afterStart;
    // Weak: a pending object may be freed with its parent before its own turn comes.
    std::vector<std::weak_ptr<GameObject>> _pendingObjects;
    std::vector<std::weak_ptr<Component>> _pendingComponents;
    bool _compact = false;
    // Torn down, waiting to be freed (oldest first, from _releasedFrom).
    std::vector<std::shared_ptr<Object>> _released;
    size_t _releasedFrom = 0;
    void Release(size_t count);

    void AddRoot(std::shared_ptr<GameObject> go);
    std::shared_ptr<GameObject> DetachRoot(GameObject* go);
    void Register(Component* c);
    void ActivateComponent(Component* c);
    void DeactivateComponent(Component* c);
    void DestroyObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    template <typename Fn>
    void ForEachActive(unsigned flag, Fn fn);
};

}  // namespace engine

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"

namespace engine {
template <typename T>
T* Scene::FindObjectOfType() const {
    for (auto& r : _roots)
        if (auto* t = r->GetComponentInChildren<T>()) return t;
    return nullptr;
}
}  // namespace engine
