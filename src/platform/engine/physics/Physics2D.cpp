#include "platform/engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/LayoutGroup.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_boxIds{1};

using Pair = std::pair<uint64_t, uint64_t>;

// A box's sensor: its polygon (in metres, with Box2D's skin taken off), where it stands and its
// proxy in the tree of fattened bounds.
struct Sensor {
    b2PolygonShape shape;
    b2Transform xf;
    int proxy = b2_nullNode;
};

// A physics space: the element and, once per step, the inverse of its localToWorld.
struct Space {
    WeakRef<RectTransform> rt;
    Matrix2D worldToSpace;
    uint64_t mark = 0;  // the step worldToSpace belongs to
};

struct World {
    b2DynamicTree tree;
    std::map<uint64_t, BoxCollider2D*> boxes;
    std::set<Pair> touching;
    std::map<uint64_t, std::set<uint64_t>> partners;  // the touching set by box
    // Elements changed since the last step: only the boxes below them are re-read. `placed` had
    // placement-only changes (their walks stop at spaces), `moved` any other change.
    std::vector<WeakRef<RectTransform>> moved, placed;
    std::vector<Space> spaces;  // by space number - 1
    std::vector<uint64_t> added;  // boxes new or resized since the last step
    uint64_t stepMark = 1;
    size_t lastRead = 0;
    bool allMoved = true;  // re-read every box (first step)
    uint64_t hook = 0;
};

void AddStepHook(World& w) { w.hook = FrameLoop::Main().AddHook(LoopPhase::PhysicsStep, [] { Physics2D::Step(); }); }

World& W() {
    static World w;
    // A loop reset drops the step hook; boxes still in the world get it back.
    static const bool listening = [] {
        FrameLoop::Main().AddResetListener([] {
            w.hook = 0;
            if (!w.boxes.empty()) AddStepHook(w);
        });
        return true;
    }();
    (void)listening;
    return w;
}

Sensor* SensorOf(void*& slot) {
    if (!slot) slot = new Sensor();
    return static_cast<Sensor*>(slot);
}

enum class Report { Enter, Stay, Exit };

// `live` says whether the report still holds (a handler may switch a box off meanwhile).
template <typename Live>
void Deliver(BoxCollider2D* self, BoxCollider2D* other, Report kind, Live&& live) {
    GameObject* go = self->gameObject();
    if (!go || self->IsDestroyed()) return;
    WeakRef<BoxCollider2D> keepOther(other);
    auto comps = go->components();
    for (auto& c : comps) {
        if (c->IsDestroyed() || !c->enabled() || !keepOther || !live()) continue;
        auto* h = GameObject::As<ITriggerHandler2D>(c.get());
        if (!h) continue;
        switch (kind) {
            case Report::Enter: h->OnTriggerEnter2D(other); break;
            case Report::Stay: h->OnTriggerStay2D(other); break;
            case Report::Exit: h->OnTriggerExit2D(other); break;
        }
    }
}

void DeliverPair(const Pair& p, Report kind) {
    auto& w = W();
    auto a = w.boxes.find(p.first);
    auto b = w.boxes.find(p.second);
    if (a == w.boxes.end() || b == w.boxes.end()) return;
    WeakRef<BoxCollider2D> ra(a->second), rb(b->second);
    if (!ra || !rb) return;
    // A box switched off during a contact report has told its partner of the separation at once;
    // a separation is told to both in any case.
    auto live = [&w, &p, kind] {
        return kind == Report::Exit || (w.boxes.count(p.first) && w.boxes.count(p.second) && w.touching.count(p));
    };
    Deliver(ra.get(), rb.get(), kind, live);
    if (ra && rb) Deliver(rb.get(), ra.get(), kind, live);
}

}  // namespace

// ---- BoxCollider2D ----

BoxCollider2D::BoxCollider2D() : _id(g_boxIds++) {}

void BoxCollider2D::OnEnable() { Physics2D::Add(this); }

void BoxCollider2D::SetSize(Vector2 s) {
    if (_size == s) return;
    _size = s;
    if (W().boxes.count(_id)) W().added.push_back(_id);
}

void BoxCollider2D::SetCenter(Vector2 c) {
    if (_center == c) return;
    _center = c;
    if (W().boxes.count(_id)) W().added.push_back(_id);
}
void BoxCollider2D::OnDisable() { Physics2D::Remove(this); }

void BoxCollider2D::Transfer(PrefabArchive& a) {
    a.Field("size", _size);
    a.Field("center", _center);
    a.Field("isTrigger", isTrigger);
    if (a.IsLoading() && W().boxes.count(_id)) W().added.push_back(_id);
}

// ---- Physics2D ----

namespace {

void QueueMoved(RectTransform* rt, bool placementOnly) {
    auto& w = W();
    if (w.boxes.empty()) return;
    const uint64_t placed = w.stepMark * 2, fully = placed + 1;
    if (rt->movedMark == fully || (rt->movedMark == placed && placementOnly)) return;
    // Queued as placed and now changed otherwise: it is queued again (full walks come first).
    rt->movedMark = placementOnly ? placed : fully;
    (placementOnly ? w.placed : w.moved).emplace_back(rt);
}

// A reparented element may have changed space: everything below it is read and resolved again.
void QueueReparented(GameObject* go) {
    if (auto* rt = RectTransform::Of(go)) QueueMoved(rt, false);
}

// The inverse of a space's localToWorld, computed once per step.
const Matrix2D* SpaceTransform(uint32_t id) {
    auto& w = W();
    if (!id || id > w.spaces.size()) return nullptr;
    Space& sp = w.spaces[id - 1];
    RectTransform* rt = sp.rt.get();
    if (!rt) return nullptr;
    if (sp.mark != w.stepMark) {
        sp.worldToSpace = rt->localToWorld().Inverse();
        sp.mark = w.stepMark;
    }
    return &sp.worldToSpace;
}

}  // namespace

// The space `go` lies in (the nearest space at or above it; 0: none), memoised on every object on
// the way up for the step's mark, so that resolving every box of a deep stack stays linear.
uint32_t Physics2D::SpaceOf(GameObject* go, uint32_t mark) {
    static std::vector<GameObject*> path;
    path.clear();
    uint32_t space = 0;
    for (GameObject* g = go; g; g = g->parent()) {
        if (g->_spaceMark == mark) {
            space = g->_spaceOf;
            break;
        }
        path.push_back(g);
        if (g->_spaceId) {
            space = g->_spaceId;
            break;
        }
    }
    for (GameObject* g : path) {
        g->_spaceMark = mark;
        g->_spaceOf = space;
    }
    return space;
}

void Physics2D::SetSpace(RectTransform* rt, bool on) {
    GameObject* go = rt ? rt->gameObject() : nullptr;
    if (!go || (go->_spaceId != 0) == on) return;
    auto& w = W();
    if (on) {
        w.spaces.emplace_back().rt = WeakRef<RectTransform>(rt);
        go->_spaceId = static_cast<uint32_t>(w.spaces.size());
    } else {
        w.spaces[go->_spaceId - 1].rt = WeakRef<RectTransform>();
        go->_spaceId = 0;
    }
    QueueMoved(rt, false);  // the boxes below change coordinates
}

// Moves a box's sensor to its element, in the coordinates of its space (0: the world); true when
// it changed.
bool Physics2D::Follow(BoxCollider2D* box, uint32_t spaceId) {
    auto& w = W();
    constexpr float ppm = PIXELS_PER_METER;
    auto* rt = RectTransform::Of(box->gameObject());
    Matrix2D m = rt ? rt->localToWorld() : Matrix2D{};
    if (const Matrix2D* toSpace = SpaceTransform(spaceId); toSpace && rt) m = *toSpace * m;
    Vector2 c = m.Apply(box->_center);
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    Vector2 half{std::fabs(box->_size.x) * sx / 2, std::fabs(box->_size.y) * sy / 2};
    float angle = std::atan2(m.b, m.a);
    Sensor* sn = SensorOf(box->_body);
    const bool fresh = sn->proxy == b2_nullNode;
    const bool newSpace = spaceId != box->_space;
    if (!fresh && !newSpace && half == box->_halfExtents && c == box->_bodyPos && angle == box->_bodyAngle) return false;
    if (fresh || half != box->_halfExtents) {
        // Box2D adds a skin of b2_polygonRadius around polygons; take it off the box.
        float hx = std::max(half.x / ppm - b2_polygonRadius, 0.001f);
        float hy = std::max(half.y / ppm - b2_polygonRadius, 0.001f);
        sn->shape.SetAsBox(hx, hy);
        box->_halfExtents = half;
    }
    b2Vec2 pos(c.x / ppm, c.y / ppm);
    b2Vec2 shift = fresh || newSpace ? b2Vec2(0, 0) : pos - sn->xf.p;
    // The tree stretches a moved box's margin along its motion (b2_aabbMultiplier times); a
    // jump (a stack dropped in above it, a zoom outside any space) is no motion to predict:
    // stretched by it, every box would meet every other. Distances are in space units.
    if (shift.LengthSquared() > 4 * (sn->shape.m_radius + half.x / ppm + half.y / ppm) * (sn->shape.m_radius + half.x / ppm + half.y / ppm))
        shift.SetZero();
    sn->xf.Set(pos, angle);
    box->_bodyPos = c;
    box->_bodyAngle = angle;
    box->_space = spaceId;
    b2AABB aabb;
    sn->shape.ComputeAABB(&aabb, sn->xf, 0);
    if (fresh)
        sn->proxy = w.tree.CreateProxy(aabb, reinterpret_cast<void*>(static_cast<uintptr_t>(box->_id)));
    else
        w.tree.MoveProxy(sn->proxy, aabb, shift);
    return true;
}

void Physics2D::Add(BoxCollider2D* box) {
    auto& w = W();
    if (w.boxes.empty()) {
        RectTransform::onTouched = &QueueMoved;
        GameObject::onReparented = &QueueReparented;
    }
    if (w.boxes.emplace(box->_id, box).second)
        if (GameObject* go = box->gameObject()) ++go->_boxCount;
    w.added.push_back(box->_id);
    box->_halfExtents = {-1, -1};
    if (!w.hook) AddStepHook(w);
}

void Physics2D::Remove(BoxCollider2D* box) {
    auto& w = W();
    if (!w.boxes.erase(box->_id)) return;
    if (GameObject* go = box->gameObject(); go && go->_boxCount) --go->_boxCount;
    if (auto* sn = static_cast<Sensor*>(box->_body)) {
        if (sn->proxy != b2_nullNode) w.tree.DestroyProxy(sn->proxy);
        delete sn;
    }
    box->_body = nullptr;
    // Its touching pairs, from its partners (ascending, as the touching set lists them).
    std::vector<uint64_t> gone;
    if (auto it = w.partners.find(box->_id); it != w.partners.end()) {
        gone.assign(it->second.begin(), it->second.end());
        for (uint64_t other : it->second)
            if (auto o = w.partners.find(other); o != w.partners.end()) o->second.erase(box->_id);
        w.partners.erase(it);
    }
    for (uint64_t other : gone) w.touching.erase(box->_id < other ? Pair{box->_id, other} : Pair{other, box->_id});
    // The boxes it touched hear of the separation now, while it still exists.
    for (uint64_t other : gone) {
        auto it = w.boxes.find(other);
        if (it != w.boxes.end()) Deliver(it->second, box, Report::Exit, [] { return true; });
    }
    if (w.boxes.empty()) {
        if (w.hook) FrameLoop::Main().RemoveHook(w.hook);
        w.hook = 0;
        w.touching.clear();
        w.moved.clear();
        w.placed.clear();
        w.added.clear();
        w.partners.clear();
        w.allMoved = true;
    }
}

void Physics2D::Step() {
    auto& w = W();
    if (w.boxes.empty()) return;
    // Boxes on screen canvases follow the screen size (a new size queues every box below).
    Canvas::UpdateRootCanvases();
    LayoutGroup::ApplyAll();
    // 1. Re-read the boxes below the elements that changed, each once, with the space each lies in.
    const uint32_t walk = GameObject::NewWalkMark();  // also marks the spaces resolved in this step
    std::vector<std::pair<BoxCollider2D*, uint32_t>> found;
    auto take = [&](BoxCollider2D* b, uint32_t space) {
        if (b->IsDestroyed() || b->_stepMark == w.stepMark) return;
        b->_stepMark = w.stepMark;
        found.emplace_back(b, space);
    };
    if (w.allMoved) {
        for (auto& [id, box] : w.boxes)
            if (GameObject* go = box->gameObject()) take(box, SpaceOf(go, walk));
    } else {
        // Each subtree once: a moved element below another moved one has been walked with it
        // (in a long stack every block below a change moved). A placement-only change moves
        // nothing inside a space, so its walk stops at spaces; the other walks go through them
        // and run first, so that a placement walk's marks never cut one short.
        std::vector<std::pair<GameObject*, uint32_t>> stack;  // object, the space above it
        auto walkFrom = [&](std::vector<WeakRef<RectTransform>>& list, bool placementOnly) {
            for (auto& ref : list) {
                RectTransform* rt = ref.get();
                if (!rt || !rt->gameObject()) continue;
                GameObject* top = rt->gameObject();
                if (placementOnly && top->_spaceId) continue;
                stack.emplace_back(top, top->parent() ? SpaceOf(top->parent(), walk) : 0);
                while (!stack.empty()) {
                    auto [go, above] = stack.back();
                    stack.pop_back();
                    if (!go->Reach(walk)) continue;
                    const uint32_t space = go->_spaceId ? go->_spaceId : above;
                    if (go->_boxCount)
                        for (auto& c : go->components())
                            if (auto* b = GameObject::As<BoxCollider2D>(c.get())) take(b, space);
                    for (auto& ch : go->children())
                        if (!placementOnly || !ch->_spaceId) stack.emplace_back(ch.get(), space);
                }
            }
        };
        walkFrom(w.moved, false);
        walkFrom(w.placed, true);
        for (uint64_t id : w.added) {
            auto it = w.boxes.find(id);
            if (it != w.boxes.end())
                if (GameObject* go = it->second->gameObject()) take(it->second, SpaceOf(go, walk));
        }
    }
    w.moved.clear();
    w.placed.clear();
    w.added.clear();
    w.allMoved = false;
    w.lastRead = 0;
    std::vector<BoxCollider2D*> changed;
    for (auto [b, space] : found) {
        if (!w.boxes.count(b->_id)) continue;
        ++w.lastRead;
        if (Follow(b, space)) changed.push_back(b);
    }
    ++w.stepMark;
    // 2. The partners of each box that changed, from the tree; every other pair stands.
    std::map<Pair, bool> now;  // pairs with a changed box: touching after this step
    for (BoxCollider2D* a : changed) {
        auto* sa = static_cast<Sensor*>(a->_body);
        b2AABB aabb;
        sa->shape.ComputeAABB(&aabb, sa->xf, 0);
        struct Query {
            World* w;
            BoxCollider2D* a;
            Sensor* sa;
            std::map<Pair, bool>* now;
            bool QueryCallback(int proxy) {
                uint64_t other = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(w->tree.GetUserData(proxy)));
                if (other == a->_id) return true;
                auto it = w->boxes.find(other);
                if (it == w->boxes.end() || it->second->_space != a->_space) return true;
                auto* sb = static_cast<Sensor*>(it->second->_body);
                if (b2TestOverlap(&sa->shape, 0, &sb->shape, 0, sa->xf, sb->xf))
                    (*now)[a->_id < other ? Pair{a->_id, other} : Pair{other, a->_id}] = true;
                return true;
            }
        } q{&w, a, sa, &now};
        w.tree.Query(&q, aabb);
        if (auto it = w.partners.find(a->_id); it != w.partners.end())
            for (uint64_t other : it->second) now.emplace(a->_id < other ? Pair{a->_id, other} : Pair{other, a->_id}, false);
    }
    std::vector<Pair> enter, stay, exit;
    for (auto& [p, on] : now) {
        bool was = w.touching.count(p) != 0;
        if (on && !was) enter.push_back(p);
        if (!on && was) exit.push_back(p);
    }
    for (const Pair& p : exit) {
        w.touching.erase(p);
        w.partners[p.first].erase(p.second);
        w.partners[p.second].erase(p.first);
    }
    for (const Pair& p : w.touching) stay.push_back(p);  // ascending, without the new ones
    for (const Pair& p : enter) {
        w.touching.insert(p);
        w.partners[p.first].insert(p.second);
        w.partners[p.second].insert(p.first);
    }
    for (auto& p : enter) DeliverPair(p, Report::Enter);
    for (auto& p : stay) DeliverPair(p, Report::Stay);
    for (auto& p : exit) DeliverPair(p, Report::Exit);
}

size_t Physics2D::BoxCount() { return W().boxes.size(); }
size_t Physics2D::TouchingPairCount() { return W().touching.size(); }
size_t Physics2D::LastStepReadCount() { return W().lastRead; }

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Vector2 world) {
    std::vector<BoxCollider2D*> out;
    auto& w = W();
    // The point in each space, as the space stands now.
    std::vector<std::optional<Vector2>> inSpace(w.spaces.size());
    for (auto it = w.boxes.rbegin(); it != w.boxes.rend(); ++it) {
        BoxCollider2D* box = it->second;
        auto* sn = static_cast<Sensor*>(box->_body);
        if (!sn || sn->proxy == b2_nullNode) continue;
        Vector2 q = world;
        if (box->_space) {
            auto& slot = inSpace[box->_space - 1];
            if (!slot) {
                RectTransform* rt = w.spaces[box->_space - 1].rt.get();
                if (!rt) continue;
                slot = rt->InverseTransformPoint({world.x, world.y, 0});
            }
            q = *slot;
        }
        if (sn->shape.TestPoint(sn->xf, b2Vec2(q.x / PIXELS_PER_METER, q.y / PIXELS_PER_METER))) out.push_back(box);
    }
    return out;
}

}  // namespace engine
