#pragma once
// GameObject: a node of the scene with a name, an active flag, a layer, children and components.
// The scene owns every object; pointers returned here stay valid until the end of the frame in
// which the object is destroyed. Keep a WeakRef to hold on to one for longer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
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
    void SetLayer(int layer);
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
            if (auto* t = As<T>(c.get()); t && !IsGone(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : _components)
            if (auto* t = As<T>(c.get()); t && !IsGone(c.get())) out.push_back(t);
        return out;
    }
    // `c` as a T, or null: dynamic_cast, answered from a table of the types already asked. A cast
    // compares type names for each type it passes, and lookups over every block's components made
    // it a large share of opening, dropping and zooming. Where a T sits within an object is the
    // same for every object of one dynamic type (no virtual bases), so the table keeps, per
    // dynamic type, whether it is a T and at which offset.
    template <typename T, typename C>
    static T* As(C* c) {
        if (!c) return nullptr;
        if constexpr (std::is_same_v<std::remove_cv_t<T>, C>) {
            return c;
        } else {
            struct Slot {
                const std::type_info* type = nullptr;
                std::ptrdiff_t offset = 0;
                bool is = false;
            };
            // Two places a type may sit in (a renderer's scan asks every T of every placed type:
            // with one place, two types sharing it cast again each time they alternate).
            static thread_local Slot slots[128];
            const std::type_info* type = &typeid(*c);
            const auto key = static_cast<uint64_t>(reinterpret_cast<std::uintptr_t>(type)) * 0x9E3779B97F4A7C15ull;
            const size_t i = static_cast<size_t>(key >> 57) & ~size_t{1};
            Slot* s = slots[i].type == type ? &slots[i] : slots[i + 1].type == type ? &slots[i + 1] : nullptr;
            if (!s) {
                // The first place's type moves to the second (the second's goes); the new one takes the first.
                slots[i + 1] = slots[i];
                s = &slots[i];
                T* t = dynamic_cast<T*>(c);
                s->type = type;
                s->is = t != nullptr;
                s->offset = t ? reinterpret_cast<const char*>(t) - reinterpret_cast<const char*>(c) : 0;
            }
            if (!s->is) return nullptr;
            return static_cast<T*>(static_cast<void*>(reinterpret_cast<char*>(c) + s->offset));
        }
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

    // ---- drawing versions (the renderer's dirty flags) ----
    // Something this object or a descendant draws changed (a graphic, a rect, the active flag,
    // children, components). Bumps the version of this object and of every ancestor: O(depth).
    void MarkDrawDirty() { MarkDrawDirtyFrom(this); }
    // The same for a change of `origin` (this object or a descendant) that shows in this
    // object's subtree, e.g. a child that moved marks its parent.
    void MarkDrawDirtyFrom(GameObject* origin);
    // Version of everything drawn in this subtree; grows with every change inside.
    uint64_t drawVersion() const {
        ++s_versionReads;
        return _drawVersion;
    }
    // Version of the last change that started here (its whole area is to be redrawn).
    uint64_t selfDrawVersion() const { return _selfDrawVersion; }
    // Like drawVersion, but blind to changes inside descendants excluded from a layer.
    uint64_t layerVersion() const {
        ++s_versionReads;
        return _layerVersion;
    }
    // A subtree excluded from the layer it sits in (drawn on top from its own caches).
    bool drawExcluded() const { return _drawExcluded; }
    void SetDrawExcluded(bool excluded);
    // Grows with every change anywhere; a frame may skip drawing while it stands still.
    static uint64_t DrawSequence();
    // A change outside any object's subtree (a root moved): the next frame draws again.
    static void DrawSequenceBump();
    // Called when an object's subtree leaves what it was drawn in: before it moves to another
    // parent, is excluded from its layer, or is destroyed (renderers redraw where it was).
    static void (*onVacated)(GameObject*);
    // Called after SetParent moved an object (physics re-reads the boxes below it).
    static void (*onReparented)(GameObject*);
    // Called first, for the rect transforms (the moved subtree is laid out anew).
    static void (*onReparentedLayout)(GameObject*);
    // Counts SetParent calls: what depends on an object's ancestors (a widget's interaction
    // groups) is looked at again only when it changed.
    static uint64_t HierarchyVersion() { return s_hierarchyVersion; }

    // Marks of a walk over the tree (one walk at a time, on the frame-loop thread): Reach is true
    // the first time the walk with `mark` comes to this object.
    static uint32_t NewWalkMark() { return ++s_walkMarks; }
    bool Reach(uint32_t mark) {
        if (_walkMark == mark) return false;
        _walkMark = mark;
        return true;
    }
    // Boxes of the physics world on this object (the world keeps the count): a walk for boxes
    // passes over the components of every other object.
    int boxCount() const { return _boxCount; }
    // The object's layout element (its RectTransform sets itself here once awake), so that walks
    // over thousands of objects need no component search each.
    Component* layoutElement() const { return _layoutElement; }
    void SetLayoutElement(Component* c) { _layoutElement = c; }

private:
    bool Holds(const GameObject* g) const;
    friend class Physics2D;
    static inline uint32_t s_walkMarks = 0;
    static inline uint64_t s_hierarchyVersion = 0;
    friend class Scene;
    friend class Component;
    std::string _name;
    int _layer = 0;
    bool _activeSelf = true;
    bool _activeInHierarchy = true;
    bool _destroyed = false;
    bool _destroyPending = false;
    bool _inScene = false;
    bool _drawExcluded = false;
    uint16_t _boxCount = 0;
    uint32_t _walkMark = 0;
    Component* _layoutElement = nullptr;
    // Physics spaces (Physics2D::SetSpace): this object's space number when it is one (0: not),
    // and the space it lies in (0: none) as resolved in the step with walk mark `_spaceMark`.
    uint32_t _spaceId = 0;
    uint32_t _spaceMark = 0;
    uint32_t _spaceOf = 0;
    uint64_t _drawVersion = 0;
    uint64_t _selfDrawVersion = 0;
    uint64_t _layerVersion = 0;
    // The read count when the versions were last raised: while nothing has read any version
    // since, raising them again tells no one anything (a deep tree built or laid out climbs
    // to the first ancestor already raised, not to the root).
    uint64_t _drawRaisedAt = ~0ull;
    uint64_t _layerRaisedAt = ~0ull;
    static inline uint64_t s_versionReads = 0;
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
        for (auto& c : _components)
            if (auto* t = As<T>(c.get()); t && !IsGone(c.get())) out.push_back(t);
        for (auto& ch : _children) ch->CollectInChildren<T>(out, includeInactive);
    }
};

}  // namespace engine
