#include "platform/engine/scene/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/Scene.h"

namespace engine {

GameObject::~GameObject() = default;

namespace {
uint64_t g_drawSeq = 1;
}

uint64_t GameObject::DrawSequence() { return g_drawSeq; }
void GameObject::DrawSequenceBump() { ++g_drawSeq; }

void GameObject::MarkDrawDirtyFrom(GameObject* origin) {
    // Inside a subtree being torn down: the topmost object going marks its parent once.
    if (_destroyPending && _parent && _parent->_destroyPending) return;
    const uint64_t v = ++g_drawSeq;
    if (origin) origin->_selfDrawVersion = v;
    // Once the walk has passed an excluded subtree, layers above keep their content.
    bool excluded = false;
    for (const GameObject* g = origin; g && g != this; g = g->_parent) excluded = excluded || g->_drawExcluded;
    const uint64_t reads = s_versionReads;
    for (GameObject* g = this; g; g = g->_parent) {
        excluded = excluded || g->_drawExcluded;
        // Raised since the last read (and so, by the walk that raised it, every ancestor).
        if (g->_drawRaisedAt == reads && (excluded || g->_layerRaisedAt == reads)) break;
        g->_drawVersion = v;
        g->_drawRaisedAt = reads;
        if (!excluded) {
            g->_layerVersion = v;
            g->_layerRaisedAt = reads;
        }
    }
}

void GameObject::SetDrawExcluded(bool excluded) {
    if (_drawExcluded == excluded) return;
    if (excluded && onVacated) onVacated(this);  // its picture leaves the layer
    _drawExcluded = false;
    MarkDrawDirty();  // the layer above gains or loses this subtree
    _drawExcluded = excluded;
}

GameObject* GameObject::Create(const std::string& name, GameObject* parent) {
    auto go = std::make_shared<GameObject>(name);
    GameObject* raw = go.get();
    if (parent && !parent->IsDestroyed()) {
        go->_parent = parent;
        go->_inScene = true;
        go->_layer = parent->_layer;
        parent->_children.push_back(std::move(go));
        raw->UpdateActiveInHierarchy();
        parent->MarkDrawDirty();
        parent->NotifyChildrenChanged();
    } else {
        Scene::Current().AddRoot(std::move(go));
    }
    return raw;
}

void GameObject::Destroy(GameObject* go) {
    if (!go || go->_destroyed || go->_destroyPending) return;
    go->_destroyPending = true;
    Scene::Current()._pendingObjects.push_back(std::static_pointer_cast<GameObject>(go->shared_from_this()));
}

void GameObject::Destroy(Component* c) {
    if (!c || c->_destroyed || c->_destroyPending) return;
    c->_destroyPending = true;
    Scene::Current()._pendingComponents.push_back(std::static_pointer_cast<Component>(c->shared_from_this()));
}

void GameObject::DestroyImmediate(GameObject* go) {
    if (!go || go->_destroyed) return;
    auto keep = std::static_pointer_cast<GameObject>(go->shared_from_this());
    Scene::Current().DestroyObjectNow(go);
}

void GameObject::SetLayer(int layer) {
    if (_layer == layer) return;
    _layer = layer;
    MarkDrawDirty();
}

void GameObject::SetLayerRecursively(int layer) {
    SetLayer(layer);
    for (auto& c : _children) c->SetLayerRecursively(layer);
}

bool GameObject::IsGone(const Component* c) { return c->IsDestroyed(); }

void GameObject::Attach(std::shared_ptr<Component> c) {
    if (_destroyed) throw std::logic_error("AddComponent on a destroyed object: " + _name);
    c->_gameObject = this;
    Component* raw = c.get();
    _components.push_back(std::move(c));
    MarkDrawDirty();
    Scene::Current().Register(raw);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) return;
    _activeSelf = active;
    MarkDrawDirty();
    UpdateActiveInHierarchy();
}

void GameObject::UpdateActiveInHierarchy() {
    bool now = _activeSelf && (!_parent || _parent->_activeInHierarchy);
    bool was = _activeInHierarchy;
    // Every object's state follows its parent's from the moment it is made, so below an object
    // whose state stands nothing changes (a block moved within an active stack walked the
    // thousands of objects below it).
    if (was == now) return;
    _activeInHierarchy = now;
    if (_inScene) {
        Scene& scene = Scene::Current();
        auto comps = _components;
        for (auto& c : comps) {
            if (now) {
                scene.ActivateComponent(c.get());
            } else {
                scene.DeactivateComponent(c.get());
                c->StopAllCoroutines();
            }
        }
    }
    auto children = _children;
    for (auto& ch : children) ch->UpdateActiveInHierarchy();
}

// Whether `g` lies below this object: climbing from `g` to its root and searching this object's
// subtree go step by step together, and whichever ends first answers. A block put into a deep
// stack has a small subtree; a large stack dropped near the top has few ancestors above the
// target; climbing alone cost the stack's depth for every block opened into it.
bool GameObject::Holds(const GameObject* g) const {
    const GameObject* up = g;
    std::vector<const GameObject*> down;
    for (auto& ch : _children) down.push_back(ch.get());
    while (up && !down.empty()) {
        if (up == this) return true;
        up = up->_parent;
        const GameObject* d = down.back();
        down.pop_back();
        if (d == g) return true;
        for (auto& ch : d->_children) down.push_back(ch.get());
    }
    return false;  // reached the root without passing here, or searched all below without finding g
}

void GameObject::SetParent(GameObject* parent) {
    if (parent == _parent || parent == this) return;
    if (parent && !_children.empty() && Holds(parent)) throw std::logic_error("SetParent would make a cycle: " + _name);
    ++s_hierarchyVersion;
    if (onVacated) onVacated(this);
    if (_parent) _parent->MarkDrawDirtyFrom(this);
    std::shared_ptr<GameObject> self;
    if (_parent) {
        auto& sib = _parent->_children;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (it->get() == this) {
                self = *it;
                sib.erase(it);
                break;
            }
    } else {
        self = Scene::Current().DetachRoot(this);
    }
    if (!self) self = std::static_pointer_cast<GameObject>(shared_from_this());
    GameObject* old = _parent;
    _parent = parent;
    if (parent) {
        parent->_children.push_back(std::move(self));
    } else {
        Scene::Current().AddRoot(std::move(self));
    }
    // New ancestors: the walk goes up them even when this object was raised since the last read.
    _drawRaisedAt = _layerRaisedAt = ~0ull;
    MarkDrawDirty();
    if (onReparentedLayout) onReparentedLayout(this);
    if (onReparented) onReparented(this);
    UpdateActiveInHierarchy();
    if (old) old->NotifyChildrenChanged();
    if (parent) parent->NotifyChildrenChanged();
}

void GameObject::NotifyChildrenChanged() {
    if (_destroyed || _destroyPending) return;
    auto comps = _components;
    for (auto& c : comps)
        if (!c->IsDestroyed()) c->OnTransformChildrenChanged();
}

void (*GameObject::onReparented)(GameObject*) = nullptr;
void (*GameObject::onReparentedLayout)(GameObject*) = nullptr;
void (*GameObject::onVacated)(GameObject*) = nullptr;

size_t GameObject::GetSiblingIndex() const {
    const auto& sib = _parent ? _parent->_children : Scene::Current().roots();
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i].get() == this) return i;
    return 0;
}

void GameObject::SetSiblingIndex(size_t index) {
    auto& sib = _parent ? _parent->_children : Scene::Current()._roots;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
    if (it == sib.end()) return;
    const size_t at = static_cast<size_t>(it - sib.begin());
    if (std::min(index, sib.size() - 1) == at) return;  // already there: nothing to draw again
    auto self = *it;
    sib.erase(it);
    index = std::min(index, sib.size());
    sib.insert(sib.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
    MarkDrawDirty();
}

void GameObject::SetAsLastSibling() { SetSiblingIndex(static_cast<size_t>(-1)); }
void GameObject::SetAsFirstSibling() { SetSiblingIndex(0); }

GameObject* GameObject::Find(const std::string& path) const {
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& c : _children) {
        if (c->_destroyed || c->_name != first) continue;
        if (slash == std::string::npos) return c.get();
        if (auto* g = c->Find(path.substr(slash + 1))) return g;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    return _parent ? _parent->Path() + "/" + _name : _name;
}

}  // namespace engine
