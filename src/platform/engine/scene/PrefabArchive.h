#pragma once
// PrefabArchive: one Transfer(PrefabArchive&) per component class both loads its fields from a
// layout and saves them (for layout files and for copying live trees):
//
//   void Transfer(PrefabArchive& a) {
//       a.Field("sortingOrder", _sortingOrder);
//       a.Field("okButton", okButton);          // Button*: an element of the same tree
//   }
//
// Loading leaves a field untouched when its key is absent. References to other elements are
// resolved after the whole tree exists (before any Awake), so their order does not matter.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

class Sprite;

class PrefabArchive {
public:
    virtual ~PrefabArchive() = default;
    virtual bool IsLoading() const = 0;

    virtual void Field(const char* name, bool& v) = 0;
    virtual void Field(const char* name, int& v) = 0;
    virtual void Field(const char* name, float& v) = 0;
    virtual void Field(const char* name, double& v) = 0;
    virtual void Field(const char* name, std::string& v) = 0;
    virtual void Field(const char* name, Vector2& v) = 0;
    virtual void Field(const char* name, Vector3& v) = 0;
    virtual void Field(const char* name, Color& v) = 0;
    virtual void Field(const char* name, std::vector<std::string>& v) = 0;
    virtual void Field(const char* name, std::vector<int>& v) = 0;
    virtual void Field(const char* name, std::vector<float>& v) = 0;
    // Pictures are stored by resource path ("ui/pictures/ok_button").
    virtual void Field(const char* name, std::shared_ptr<Sprite>& v) = 0;

    template <typename E>
        requires std::is_enum_v<E>
    void Field(const char* name, E& v) {
        int i = static_cast<int>(v);
        Field(name, i);
        v = static_cast<E>(i);
    }

    void Field(const char* name, GameObject*& go) {
        ObjectRef(name, go, [&go](GameObject* g) { go = g; });
    }
    template <typename T>
        requires std::is_base_of_v<Component, T>
    void Field(const char* name, T*& comp) {
        ObjectRef(name, comp ? comp->gameObject() : nullptr,
                  [&comp](GameObject* g) { comp = g ? g->GetComponent<T>() : nullptr; });
    }
    template <typename T>
    void Field(const char* name, WeakRef<T>& ref) {
        GameObject* current = nullptr;
        if constexpr (std::is_same_v<T, GameObject>)
            current = ref.get();
        else
            current = ref ? ref->gameObject() : nullptr;
        ObjectRef(name, current, [&ref](GameObject* g) {
            if constexpr (std::is_same_v<T, GameObject>)
                ref = WeakRef<T>(g);
            else
                ref = WeakRef<T>(g ? g->GetComponent<T>() : nullptr);
        });
    }
    template <typename T>
        requires std::is_base_of_v<Component, T>
    void Field(const char* name, std::vector<T*>& list) {
        std::vector<GameObject*> current;
        for (T* c : list) current.push_back(c ? c->gameObject() : nullptr);
        ObjectRefList(name, current, [&list](const std::vector<GameObject*>& gos) {
            list.clear();
            for (GameObject* g : gos) list.push_back(g ? g->GetComponent<T>() : nullptr);
        });
    }

protected:
    // Saving writes `current`; loading calls `assign` once the tree is complete.
    virtual void ObjectRef(const char* name, GameObject* current, std::function<void(GameObject*)> assign) = 0;
    virtual void ObjectRefList(const char* name, const std::vector<GameObject*>& current,
                               std::function<void(const std::vector<GameObject*>&)> assign) = 0;
};

}  // namespace engine
