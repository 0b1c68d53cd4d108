#include "platform/engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/LayoutGroup.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_boxIds{1};

using Pair = std::pair<uint64_t, uint64_t>;

// Box2D reports sensor overlaps starting and ending while it steps; the touching set follows.
class ContactLog : public b2ContactListener {
public:
    std::vector<std::pair<Pair, bool>> events;  // (pair, began) in the order Box2D told them
    bool quiet = false;  // bodies destroyed by Remove, which reports separations itself
    static Pair Of(b2Contact* ct) {
        uint64_t a = ct->GetFixtureA()->GetUserData().pointer, b = ct->GetFixtureB()->GetUserData().pointer;
        return a < b ? Pair{a, b} : Pair{b, a};
    }
    void BeginContact(b2Contact* ct) override {
        if (!quiet) events.emplace_back(Of(ct), true);
    }
    void EndContact(b2Contact* ct) override {
        if (!quiet) events.emplace_back(Of(ct), false);
    }
};

struct World {
    std::unique_ptr<b2World> world;
    ContactLog log;
    std::map<uint64_t, BoxCollider2D*> boxes;
    std::set<Pair> touching;
    // Elements changed since the last step: only the boxes below them are re-read.
    std::vector<WeakRef<RectTransform>> moved;
    std::vector<uint64_t> added;  // boxes new since the last step
    uint64_t stepMark = 1;
    bool allMoved = true;  // re-read every box (first step, screen size changed)
    uint64_t hook = 0;
};

World& W() {
    static World w;
    return w;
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
        auto* h = dynamic_cast<ITriggerHandler2D*>(c.get());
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

void QueueMoved(RectTransform* rt) {
    auto& w = W();
    if (w.boxes.empty() || rt->movedMark == w.stepMark) return;
    rt->movedMark = w.stepMark;
    w.moved.emplace_back(rt);
}

void QueueReparented(GameObject* go) {
    if (auto* rt = go->GetComponent<RectTransform>()) QueueMoved(rt);
}

// Moves a box's body to its element (creating the body and its sensor as needed).
void Follow(uint64_t id, BoxCollider2D* box, b2Body*& body, Vector2& halfExtents, Vector2& bodyPos, float& bodyAngle,
            Rect& bounds) {
    auto& w = W();
    constexpr float ppm = Physics2D::PIXELS_PER_METER;
    auto* rt = box->GetComponent<RectTransform>();
    const Matrix2D m = rt ? rt->localToWorld() : Matrix2D{};
    Vector2 c = m.Apply(box->center());
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    Vector2 half{std::fabs(box->size().x) * sx / 2, std::fabs(box->size().y) * sy / 2};
    float angle = std::atan2(m.b, m.a);
    if (!body) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.gravityScale = 0;
        // Boxes at rest fall asleep; one that moves is woken, so a step costs per moved box.
        def.allowSleep = true;
        def.fixedRotation = true;
        def.position.Set(c.x / ppm, c.y / ppm);
        def.angle = angle;
        def.userData.pointer = static_cast<uintptr_t>(id);
        body = w.world->CreateBody(&def);
        bodyPos = c;
        bodyAngle = angle;
    }
    if (half.x != halfExtents.x || half.y != halfExtents.y) {
        while (b2Fixture* f = body->GetFixtureList()) body->DestroyFixture(f);
        // Box2D adds a skin of b2_polygonRadius around polygons; take it off the box.
        float hx = std::max(half.x / ppm - b2_polygonRadius, 0.001f);
        float hy = std::max(half.y / ppm - b2_polygonRadius, 0.001f);
        b2PolygonShape shape;
        shape.SetAsBox(hx, hy);
        b2FixtureDef fd;
        fd.shape = &shape;
        fd.isSensor = true;
        fd.density = 1;
        fd.userData.pointer = static_cast<uintptr_t>(id);
        body->CreateFixture(&fd);
        halfExtents = half;
        body->SetAwake(true);
    }
    if (c.x != bodyPos.x || c.y != bodyPos.y || angle != bodyAngle) {
        body->SetTransform(b2Vec2(c.x / ppm, c.y / ppm), angle);
        bodyPos = c;
        bodyAngle = angle;
        body->SetAwake(true);
    }
    body->SetLinearVelocity(b2Vec2(0, 0));
    bounds = Rect(c.x - half.x, c.y - half.y, half.x * 2, half.y * 2);
}

}  // namespace

void Physics2D::Add(BoxCollider2D* box) {
    auto& w = W();
    if (!w.world) {
        w.world = std::make_unique<b2World>(b2Vec2(0, 0));
        w.world->SetContactListener(&w.log);
    }
    if (w.boxes.empty()) {
        RectTransform::onTouched = &QueueMoved;
        GameObject::onReparented = &QueueReparented;
    }
    w.boxes[box->_id] = box;
    w.added.push_back(box->_id);
    box->_halfExtents = {-1, -1};
    if (!w.hook) w.hook = FrameLoop::Main().AddHook(LoopPhase::PhysicsStep, [] { Physics2D::Step(); });
}

void Physics2D::Remove(BoxCollider2D* box) {
    auto& w = W();
    if (!w.boxes.erase(box->_id)) return;
    if (box->_body && w.world) {
        w.log.quiet = true;
        w.world->DestroyBody(static_cast<b2Body*>(box->_body));
        w.log.quiet = false;
    }
    box->_body = nullptr;
    // The boxes it touched hear of the separation now, while it still exists.
    std::vector<Pair> gone;
    for (auto& p : w.touching)
        if (p.first == box->_id || p.second == box->_id) gone.push_back(p);
    for (auto& p : gone) w.touching.erase(p);
    for (auto& p : gone) {
        uint64_t otherId = p.first == box->_id ? p.second : p.first;
        auto it = w.boxes.find(otherId);
        if (it != w.boxes.end()) Deliver(it->second, box, Report::Exit, [] { return true; });
    }
    if (w.boxes.empty()) {
        if (w.hook) FrameLoop::Main().RemoveHook(w.hook);
        w.hook = 0;
        w.touching.clear();
        w.moved.clear();
        w.added.clear();
        w.allMoved = true;
    }
}

void Physics2D::Step() {
    auto& w = W();
    if (!w.world || w.boxes.empty()) return;
    // Boxes on screen canvases follow the screen size (a new size queues every box below).
    Canvas::UpdateRootCanvases();
    LayoutGroup::ApplyAll();
    // A resized box gets a new sensor: Box2D ends its contacts and begins them again.
    w.log.events.clear();
    auto follow = [&](uint64_t id, BoxCollider2D* box) {
        b2Body* body = static_cast<b2Body*>(box->_body);
        Follow(id, box, body, box->_halfExtents, box->_bodyPos, box->_bodyAngle, box->_worldBounds);
        box->_body = body;
    };
    if (w.allMoved) {
        for (auto& [id, box] : w.boxes) follow(id, box);
    } else {
        // Boxes below the elements that changed, each once.
        std::vector<BoxCollider2D*> found;
        std::vector<GameObject*> stack;
        for (auto& ref : w.moved) {
            RectTransform* rt = ref.get();
            if (!rt || !rt->gameObject()) continue;
            stack.push_back(rt->gameObject());
            while (!stack.empty()) {
                GameObject* go = stack.back();
                stack.pop_back();
                for (auto& c : go->components())
                    if (auto* b = dynamic_cast<BoxCollider2D*>(c.get()); b && !b->IsDestroyed() && b->_stepMark != w.stepMark) {
                        b->_stepMark = w.stepMark;
                        found.push_back(b);
                    }
                for (auto& ch : go->children()) stack.push_back(ch.get());
            }
        }
        for (uint64_t id : w.added) {
            auto it = w.boxes.find(id);
            if (it != w.boxes.end() && it->second->_stepMark != w.stepMark) {
                it->second->_stepMark = w.stepMark;
                found.push_back(it->second);
            }
        }
        for (BoxCollider2D* b : found)
            if (w.boxes.count(b->_id)) follow(b->_id, b);
    }
    w.moved.clear();
    w.added.clear();
    w.allMoved = false;
    ++w.stepMark;
    w.world->Step(static_cast<float>(FrameLoop::Main().clock().fixedDeltaTime), 1, 1);

    // Net change of each pair Box2D told of; every other touching pair continues.
    std::map<Pair, bool> last;
    for (auto& [p, began] : w.log.events)
        if (p.first && p.second && p.first != p.second) last[p] = began;
    w.log.events.clear();
    std::vector<Pair> enter, stay, exit;
    for (auto& [p, on] : last) {
        bool was = w.touching.count(p) != 0;
        if (on && !was) enter.push_back(p);
        if (!on && was) exit.push_back(p);
    }
    for (const Pair& p : exit) w.touching.erase(p);
    for (const Pair& p : w.touching) stay.push_back(p);  // ascending, without the new ones
    for (const Pair& p : enter) w.touching.insert(p);
    for (auto& p : enter) DeliverPair(p, Report::Enter);
    for (auto& p : stay) DeliverPair(p, Report::Stay);
    for (auto& p : exit) DeliverPair(p, Report::Exit);
}

size_t Physics2D::BoxCount() { return W().boxes.size(); }
size_t Physics2D::TouchingPairCount() { return W().touching.size(); }

std::vector<BoxCollider2D*> Physics2D::OverlapPointAll(Vector2 world) {
    std::vector<BoxCollider2D*> out;
    auto& w = W();
    for (auto it = w.boxes.rbegin(); it != w.boxes.rend(); ++it) {
        auto* body = static_cast<b2Body*>(it->second->_body);
        if (!body) continue;
        for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
            if (f->TestPoint(b2Vec2(world.x / PIXELS_PER_METER, world.y / PIXELS_PER_METER))) {
                out.push_back(it->second);
                break;
            }
    }
    return out;
}

}  // namespace engine
