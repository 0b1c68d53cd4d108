#pragma once
// Single-instance services.
//
// SingletonMono<T>       a component; the engine (or AddComponent) creates it and it fills its
//                        slot as the first thing it does; a second live instance throws
//                        "<Class> must be singleton!" and the slot keeps the first. instance()
//                        never creates. The slot empties when the service is destroyed.
// SingletonMonoNewGO<T>  like SingletonMono, but instance() creates the scene object
//                        "_<Class>" with a T on it when the slot is empty.
// SingletonPersistent<T> a plain object made by instance() with its default constructor.
// PXSingleInstance<T>    a plain object with Init, Update, UnInit, made by Instance().
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/engine/core/TypeName.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"

namespace shell {

template <typename T>
class SingletonMono : public engine::Component {
public:
    static T* instance() { return static_cast<T*>(_instance); }

protected:
    SingletonMono() {
        if (_instance && !_instance->IsDestroyed())
            throw std::runtime_error(engine::ClassNameOf<T>() + " must be singleton!");
        _instance = this;  // the base pointer: T is not fully built yet
    }
    ~SingletonMono() override {
        if (_instance == this) _instance = nullptr;
    }
    void OnDestroyedInternal() override {
        if (_instance == this) _instance = nullptr;
    }

private:
    static inline SingletonMono* _instance = nullptr;
};

template <typename T>
class SingletonMonoNewGO : public SingletonMono<T> {
public:
    static T* instance() {
        if (T* t = SingletonMono<T>::instance()) return t;
        std::string name = "_";
        name += engine::ClassNameOf<T>();  // appended: "_" + string trips a GCC 12 false warning
        auto* go = engine::GameObject::Create(name);
        return go->template AddComponent<T>();
    }
};

template <typename T>
class SingletonPersistent {
public:
    static T* instance() {
        if (!Slot()) Slot() = std::make_unique<T>();
        return Slot().get();
    }
    // Empties the slot (tests, shutdown).
    static void DestroyInstance() { Slot().reset(); }
    static bool HasInstance() { return static_cast<bool>(Slot()); }

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> slot;
        return slot;
    }
};

template <typename T>
class PXSingleInstance {
public:
    virtual ~PXSingleInstance() = default;
    static T* Instance() {
        if (!Slot()) Slot() = std::make_unique<T>();
        return Slot().get();
    }
    static void DestroyInstance() { Slot().reset(); }
    static bool HasInstance() { return static_cast<bool>(Slot()); }

    virtual void Init() {}
    virtual void Update() {}
    virtual void UnInit() {}

private:
    static std::unique_ptr<T>& Slot() {
        static std::unique_ptr<T> slot;
        return slot;
    }
};

}  // namespace shell
