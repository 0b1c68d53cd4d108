/*
 * Computes the rectangle and world matrix of UI elements lazily from anchors, pivot, size and
 * parent. Setters go through Touch, which raises the local version and marks elements stale;
 * getters go through Validate, which lays out the stale ancestors from the top down and then the
 * element. Staleness is recorded in two ways: a dirty flag on each element, and an epoch on layout
 * spaces that outdates everything inside without visiting it. Read the cached fields only after
 * Validate.
 */
#include "platform/engine/ui/RectTransform.h"

#include <vector>

#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"

namespace engine {

namespace {
// One sequence serves all elements, so no two layouts share a version number. It is incremented
// before use, which leaves 0 free to mean never laid out.
uint64_t g_versionSeq = 1;
uint64_t g_recomputes = 0;
constexpr int kUiLayer = 5;
}  // namespace

// Uses its own stack instead of recursion, so deep trees cannot exhaust the call stack. Objects
// without a rect are passed through, because elements further down may still depend on one above.
void RectTransform::MarkDirtyBelow(GameObject* top) {
    if (!top) return;
    std::vector<GameObject*> stack{top};
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        if (auto* rt = Of(go)) {
            if (rt->_dirty) continue;  // and so is everything below it
            rt->_dirty = true;
        }
        for (auto& ch : go->children()) stack.push_back(ch.get());
    }
}

RectTransform* RectTransform::Create(const std::string& name, GameObject* parent) {
    GameObject* go = GameObject::Create(name, parent);
    if (!parent) go->SetLayer(kUiLayer);
    return go->AddComponent<RectTransform>();
}

RectTransform* RectTransform::Create(const std::string& name, RectTransform* parent) {
    return Create(name, parent ? parent->gameObject() : nullptr);
}

RectTransform* RectTransform::Of(const GameObject* go) {
    if (!go) return nullptr;
    // The cast holds because Awake registers a RectTransform as the layout element; the component
    // lookup covers objects whose Awake has not run yet.
    if (auto* e = go->layoutElement()) return static_cast<RectTransform*>(e);
    return go->GetComponent<RectTransform>();
}

void RectTransform::Awake() {
    if (GameObject* go = gameObject(); go && !go->layoutElement()) go->SetLayoutElement(this);
    Touch();
}

void RectTransform::OnDestroy() {
    if (GameObject* go = gameObject(); go && go->layoutElement() == this) go->SetLayoutElement(nullptr);
}

void (*RectTransform::onTouched)(RectTransform*, bool) = nullptr;

uint64_t RectTransform::RecomputeCount() { return g_recomputes; }

// Every change to a layout input has to end here, or the cached rect and matrix stay in use. The
// version is raised even when the element is already dirty, since ValidateChain compares it to
// decide whether to recompute.
void RectTransform::Touch(bool placementOnly) {
    _localVersion = ++g_versionSeq;
    // An element moved to another parent is laid out anew, and so is everything below it.
    GameObject::onReparentedLayout = &MarkDirtyBelow;
    if (placementOnly && _layoutSpace) {
        // Everything below stands as it was inside the space: a new epoch makes its world
        // matrices stale without a walk over them (a zoomed workspace holds every block).
        ++_spaceEpoch;
        // Only the space itself is flagged. Elements inside keep a clear flag and find out in
        // Fresh that their recorded epoch no longer matches.
        _dirty = true;
    } else if (!_dirty) {
        MarkDirtyBelow(gameObject());
    }
    if (GameObject* go = gameObject()) {
        // A move, turn or scale leaves the element's own drawing as it is (caches keep it) and
        // changes its parent's; a new size or anchors change both.
        if (!placementOnly)
            go->MarkDrawDirty();
        else if (go->parent())
            go->parent()->MarkDrawDirtyFrom(go);
        else
            GameObject::DrawSequenceBump();
    }
    // Called last, with the stale marks already set, so a hook that reads the rect gets the new
    // layout.
    if (onTouched) onTouched(this, placementOnly);
}

// The early return on an equal value lets layout groups reapply the same placement each frame
// without making anything stale.
#define BB_RT_SETTER(Name, field, Type, placement) \
    void RectTransform::Name(Type v) {             \
        if (field == v) return;                    \
        field = v;                                 \
        Touch(placement);                          \
    }
// The last argument is Touch's placementOnly. The pivot passes false although it looks like
// placement, because the rect starts at -pivot * size and children are laid out against that rect.
BB_RT_SETTER(SetAnchorMin, _anchorMin, Vector2, false)
BB_RT_SETTER(SetAnchorMax, _anchorMax, Vector2, false)
BB_RT_SETTER(SetPivot, _pivot, Vector2, false)
BB_RT_SETTER(SetAnchoredPosition, _anchoredPosition, Vector2, true)
BB_RT_SETTER(SetSizeDelta, _sizeDelta, Vector2, false)
BB_RT_SETTER(SetLocalScale, _localScale, Vector3, true)
BB_RT_SETTER(SetLocalRotation, _localRotation, float, true)
BB_RT_SETTER(SetLocalZ, _localZ, float, true)
#undef BB_RT_SETTER

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    SetAnchorMin(min);
    SetAnchorMax(max);
}

void RectTransform::SetDriven(bool driven, Vector2 size, Vector3 position, float scale) {
    if (_driven == driven && _drivenSize == size && _drivenPosition == position && _drivenScale == scale) return;
    _driven = driven;
    _drivenSize = size;
    _drivenPosition = position;
    _drivenScale = scale;
    Touch();
}

// The cached result is tied to the direct parent. When no rect was found the search runs again on
// each call, so one added above later is picked up.
RectTransform* RectTransform::FindParentRect() {
    GameObject* go = gameObject();
    GameObject* p = go ? go->parent() : nullptr;
    if (p != _cachedParentGo || !_cachedParent) {
        _cachedParentGo = p;
        _cachedParent = nullptr;
        for (GameObject* g = p; g && !_cachedParent; g = g->parent()) _cachedParent = Of(g);
    }
    return _cachedParent;
}

RectTransform* RectTransform::parentRect() { return FindParentRect(); }

void RectTransform::SetLayoutSpace(bool on) {
    if (_layoutSpace == on) return;
    _layoutSpace = on;
    ++_spaceEpoch;
    if (!_dirty) MarkDirtyBelow(gameObject());  // the elements below find their space anew
}

bool RectTransform::Fresh() const {
    // A world version of 0 means the element was never laid out. The loop below checks nested
    // spaces too, so moving an outer space also outdates elements of an inner one.
    if (_dirty || _worldVersion == 0) return false;
    // Valid for the epochs of the spaces it lies in, as they were when it was laid out.
    for (const RectTransform* r = this; r->_space; r = r->_space)
        if (r->_seenSpaceEpoch != r->_space->_spaceEpoch) return false;
    return true;
}

void RectTransform::Validate() {
    if (Fresh()) return;
    // The elements above that are not valid, nearest first; then each laid out from the top
    // down, its parent already valid (no recursion as deep as the stack).
    std::vector<RectTransform*> chain{this};
    // A driven element ignores its parent, so the climb ends there.
    for (RectTransform* r = this; !r->_driven;) {
        r = r->FindParentRect();
        if (!r || r->Fresh()) break;
        chain.push_back(r);
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->ValidateChain();
        (*it)->_dirty = false;
    }
}

// Lays out this element alone and relies on Validate having finished its parent first.
void RectTransform::ValidateChain() {
    RectTransform* parent = _driven ? nullptr : FindParentRect();
    // The nearest space is the parent itself if it is one, otherwise whatever space the parent
    // lies in.
    _space = parent ? (parent->_layoutSpace ? parent : parent->_space) : nullptr;
    _seenSpaceEpoch = _space ? _space->_spaceEpoch : 0;
    uint64_t pv = 0;
    if (parent) pv = parent->version();
    // A dirty mark does not prove a change. If the local version, parent version and parent all
    // match, the old world version stays, and children comparing against it can skip their work as
    // well.
    if (_cachedLocalVersion == _localVersion && _cachedParentVersion == pv && _worldVersion != 0 &&
        parent == _validatedParent)
        return;
    _validatedParent = parent;
    ++g_recomputes;
    _cachedLocalVersion = _localVersion;
    _cachedParentVersion = pv;
    Matrix2D parentWorld;
    if (_driven) {
        _parentMin = {};
        _parentSize = {};
        _rect = Rect(-_pivot.x * _drivenSize.x, -_pivot.y * _drivenSize.y, _drivenSize.x, _drivenSize.y);
        _localPosition = _drivenPosition;
        _world = Matrix2D::TRS(_drivenPosition, 0, {_drivenScale, _drivenScale});
    } else {
        Rect pr = parent ? parent->_rect : Rect{};
        _parentMin = pr.position();
        _parentSize = pr.size();
        // Parent width 200 with anchors 0 to 1 and sizeDelta -20 gives width 180; with pivot 0.5
        // the rect runs from -90 to 90.
        Vector2 sz = Vector2::Scale(_parentSize, _anchorMax - _anchorMin) + _sizeDelta;
        _rect = Rect(-_pivot.x * sz.x, -_pivot.y * sz.y, sz.x, sz.y);
        Vector2 ref = _parentMin + Vector2::Scale(_parentSize, Vector2::Lerp(_anchorMin, _anchorMax, _pivot));
        Vector2 lp = ref + _anchoredPosition;
        _localPosition = {lp.x, lp.y, _localZ};
        if (parent) parentWorld = parent->_world;
        _world = parentWorld * Matrix2D::TRS(_localPosition, _localRotation, {_localScale.x, _localScale.y});
    }
    _worldVersion = ++g_versionSeq;
    // A space laid out anew (it moved, or a space around it did) moves what lies in it.
    if (_layoutSpace) ++_spaceEpoch;
}

uint64_t RectTransform::version() {
    Validate();
    return _worldVersion;
}

Rect RectTransform::rect() {
    Validate();
    return _rect;
}

Vector3 RectTransform::localPosition() {
    Validate();
    return _localPosition;
}

// Solves the layout formula for the anchored position, which needs current parent values, hence
// the Validate. With parent min -100, both anchors at 0 and p.x -70, the anchored x becomes 30. A
// driven element ignores the call.
void RectTransform::SetLocalPosition(Vector3 p) {
    Validate();
    if (_driven) return;
    Vector2 ref = _parentMin + Vector2::Scale(_parentSize, Vector2::Lerp(_anchorMin, _anchorMax, _pivot));
    SetAnchoredPosition(Vector2(p.x, p.y) - ref);
    SetLocalZ(p.z);
}

const Matrix2D& RectTransform::localToWorld() {
    Validate();
    return _world;
}

Vector3 RectTransform::position() {
    const Matrix2D& m = localToWorld();
    return {m.tx, m.ty, m.tz};
}

void RectTransform::SetPosition(Vector3 world) {
    RectTransform* parent = FindParentRect();
    Vector3 local = world;
    if (parent) {
        Matrix2D inv = parent->localToWorld().Inverse();
        Vector2 l = inv.Apply(world.xy());
        local = {l.x, l.y, world.z + inv.tz};
    }
    SetLocalPosition(local);
}

Vector3 RectTransform::TransformPoint(Vector2 local) {
    const Matrix2D& m = localToWorld();
    Vector2 p = m.Apply(local);
    return {p.x, p.y, m.tz};
}

Vector2 RectTransform::InverseTransformPoint(Vector3 world) { return localToWorld().Inverse().Apply(world.xy()); }

// Takes the lengths of the matrix's two axis pairs, so a mirrored element still reports positive
// scales.
Vector2 RectTransform::lossyScale() {
    const Matrix2D& m = localToWorld();
    return {std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

void RectTransform::GetWorldCorners(Vector3 out[4]) {
    Rect r = rect();
    out[0] = TransformPoint({r.xMin(), r.yMin()});
    out[1] = TransformPoint({r.xMin(), r.yMax()});
    out[2] = TransformPoint({r.xMax(), r.yMax()});
    out[3] = TransformPoint({r.xMax(), r.yMin()});
}

// A rotated element gets the enclosing upright box: a 100 by 100 square turned by 45 degrees at
// scale 1 covers about 141 by 141.
Rect RectTransform::worldRect() {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

// Removes the part of the size that the anchors already supply. With parent width 200 and anchors
// 0 to 1, a size of 150 needs sizeDelta -50; with coinciding anchors sizeDelta equals the size.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Validate();
    int i = static_cast<int>(axis);
    Vector2 sd = _sizeDelta;
    float parentSize = i == 0 ? _parentSize.x : _parentSize.y;
    float span = i == 0 ? (_anchorMax.x - _anchorMin.x) : (_anchorMax.y - _anchorMin.y);
    (i == 0 ? sd.x : sd.y) = size - parentSize * span;
    SetSizeDelta(sd);
}

void RectTransform::SetSize(Vector2 size) {
    SetSizeWithCurrentAnchors(Axis::Horizontal, size.x);
    SetSizeWithCurrentAnchors(Axis::Vertical, size.y);
}

void RectTransform::Transfer(PrefabArchive& a) {
    a.Field("anchorMin", _anchorMin);
    a.Field("anchorMax", _anchorMax);
    a.Field("pivot", _pivot);
    a.Field("anchoredPosition", _anchoredPosition);
    a.Field("sizeDelta", _sizeDelta);
    a.Field("localScale", _localScale);
    a.Field("localRotation", _localRotation);
    a.Field("localZ", _localZ);
    // Loading writes the fields directly and bypasses the setters, so the cached layout has to be
    // outdated here.
    if (a.IsLoading()) Touch();
}

}  // namespace engine
