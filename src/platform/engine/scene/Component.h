#pragma once
// Component: behaviour attached to a GameObject.
//
// Lifecycle, driven by the scene and the frame loop:
//   Awake      once, when added to an object that is active in the hierarchy (else at the
//              first activation);
//   OnEnable   after Awake and whenever it becomes active and enabled again;
//   Start      once, before its first Update: in the next frame's Update phase, or, for a
//              component made during a frame, after that frame's LateUpdate (before drawing);
//   Update / FixedUpdate / LateUpdate  each frame / physics step while active and enabled;
//   OnDisable  when it stops being active and enabled;
//   OnDestroy  when it is destroyed (at the end of the frame of Destroy).
//   OnTransformChildrenChanged  when a direct child is added or removed.
// Routines started with StartCoroutine belong to the component: they stop when it is destroyed
// or its object is deactivated.
#include <string>
#include <vector>

#include "platform/engine/core/Object.h"
#include "platform/engine/time/Routine.h"

namespace engine {

class GameObject;
class Scene;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return _gameObject; }
    const std::string& name() const;

    bool enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;
    bool IsDestroyed() const { return _destroyed; }

    RoutineHandle StartCoroutine(Routine routine);
    void StopCoroutine(RoutineHandle handle);
    void StopAllCoroutines();

    template <typename T>
    T* GetComponent() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The object's list of direct children changed: a child was created under it, moved to or
    // from it, or destroyed. Called at once, on every component of the object.
    virtual void OnTransformChildrenChanged() {}

    // Which per-frame calls this component wants; the scene skips the others.
    // Default: all. Override to return a smaller set for large numbers of components.
    enum UpdateFlags : unsigned { kUpdate = 1, kFixedUpdate = 2, kLateUpdate = 4, kAll = 7 };
    virtual unsigned UpdateMask() const { return kAll; }

protected:
    // Runs after OnDestroy, for bases that must release something whatever subclasses do.
    virtual void OnDestroyedInternal() {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* _gameObject = nullptr;
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _startQueued = false;
    bool _enabledCalled = false;  // OnEnable called without a matching OnDisable
    bool _destroyed = false;
    bool _destroyPending = false;
    // Places in the scene's lists (all components, per-frame calls, start queue).
    static constexpr size_t kNoSlot = static_cast<size_t>(-1);
    size_t _sceneSlot = kNoSlot;
    size_t _callSlot[3] = {kNoSlot, kNoSlot, kNoSlot};
    size_t _startSlot = kNoSlot;

    void RefreshEnabledState();
};

}  // namespace engine

#include "platform/engine/scene/GameObject.h"

namespace engine {
template <typename T>
T* Component::GetComponent() const {
    return _gameObject ? _gameObject->template GetComponent<T>() : nullptr;
}
}  // namespace engine
