#pragma once
// GameObject: a node of the scene with a name, an active flag, a layer, children and components.
// The scene owns every object; pointers returned here stay valid until the end of the frame in
// which the object is destroyed. Keep a WeakRef to hold on to one for longer.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/engine/core/Object.h"

namespace engine {

class Component;
class Scene;

class GameObject : public Object {
public:
    // Creates an object under `parent` (or as a root of the current scene).
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr);
    // Destroys the object (and its children) at the end of the current frame.
    static void Destroy(GameObject* go);
    static void Destroy(Component* c);
    // Destroys at once (tests and teardown).
    static void DestroyImmediate(GameObject* go);

    explicit GameObject(std::string name) : _name(std::move(name)) {}
    ~GameObject() override;

    const std::string& name() const { return _name; }
    void SetName(std::string n) { _name = std::move(n); }
    int layer() const { return _layer; }
    void SetLayer(int layer) { _layer = layer; }
    // Sets the layer of this object and every descendant.
    void SetLayerRecursively(int layer);

    bool activeSelf() const { return _activeSelf; }
    bool activeInHierarchy() const { return _activeInHierarchy && !_destroyed; }
    void SetActive(bool active);
    bool IsDestroyed() const { return _destroyed; }
    bool IsDestroyPending() const { return _destroyPending || _destroyed; }

    GameObject* parent() const { return _parent; }
    void SetParent(GameObject* parent);
    size_t childCount() const { return _children.size(); }
    GameObject* GetChild(size_t index) const { return index < _children.size() ? _children[index].get() : nullptr; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return _children; }
    size_t GetSiblingIndex() const;
    void SetSiblingIndex(size_t index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Finds a descendant by a slash-separated path of names ("Panel/OkButton").
    GameObject* Find(const std::string& path) const;
    // Path of names from the root, slash separated.
    std::string Path() const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }

    template <typename T>
    T* GetComponent() const {
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsGone(c.get())) out.push_back(t);
        return out;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : _children)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <typename T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->_parent)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }

    const std::vector<std::shared_ptr<Component>>& components() const { return _components; }

private:
    friend class Scene;
    friend class Component;
    std::string _name;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyed = false;
    bool _destroyPending = false;
    bool _inScene = false;
    GameObject* _parent = nullptr;
    std::vector<std::shared_ptr<GameObject>> _children;
    std::vector<std::shared_ptr<Component>> _components;

    void Attach(std::shared_ptr<Component> c);
    // Tells this object's components that its children changed (not while it is being torn down).
    void NotifyChildrenChanged();
    void UpdateActiveInHierarchy();
    static bool IsGone(const Component* c);

    template <typename T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : _children) ch->CollectInChildren<T>(out, includeInactive);
    }
};

}  // namespace engine
