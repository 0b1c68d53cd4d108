/*
 * Keeps a component's enabled flag and passes its consequences on: activation to the current
 * Scene, coroutines to the main FrameLoop, with the component as their owner.
 */
#include "platform/engine/scene/Component.h"

#include "platform/engine/scene/Scene.h"
#include "platform/engine/time/FrameLoop.h"

namespace engine {

Component::~Component() = default;

const std::string& Component::name() const {
    static const std::string none;
    return _gameObject ? _gameObject->name() : none;
}

bool Component::isActiveAndEnabled() const {
    return _enabled && !_destroyed && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_gameObject) _gameObject->MarkDrawDirty();
    RefreshEnabledState();
}

void Component::RefreshEnabledState() {
    // Under an inactive object only the flag changes; GameObject::UpdateActiveInHierarchy goes
    // through the components once the object becomes active.
    if (!_gameObject || _destroyed || !_gameObject->activeInHierarchy()) return;
    Scene& scene = Scene::Current();
    if (_enabled)
        scene.ActivateComponent(this);
    else
        scene.DeactivateComponent(this);
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    // An active object is enough: a disabled component on it can still start routines, while one
    // on an inactive object gets an empty handle.
    if (!isActiveAndEnabled() && !(_gameObject && _gameObject->activeInHierarchy())) return {};
    return FrameLoop::Main().StartRoutine(std::move(routine), this);
}

void Component::StopCoroutine(RoutineHandle handle) { FrameLoop::Main().StopRoutine(handle); }
void Component::StopAllCoroutines() { FrameLoop::Main().StopRoutinesOf(this); }

}  // namespace engine
