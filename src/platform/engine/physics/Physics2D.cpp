#include "platform/engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <memory>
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

struct World {
    std::unique_ptr<b2World> world;
    std::map<uint64_t, BoxCollider2D*> boxes;
    std::set<std::pair<uint64_t, uint64_t>> touching;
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

using Pair = std::pair<uint64_t, uint64_t>;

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
void BoxCollider2D::OnDisable() { Physics2D::Remove(this); }

void BoxCollider2D::Transfer(PrefabArchive& a) {
    a.Field("size", _size);
    a.Field("center", _center);
    a.Field("isTrigger", isTrigger);
}

// ---- Physics2D ----

void Physics2D::Add(BoxCollider2D* box) {
    auto& w = W();
    if (!w.world) w.world = std::make_unique<b2World>(b2Vec2(0, 0));
    w.boxes[box->_id] = box;
    box->_halfExtents = {-1, -1};
    if (!w.hook) AddStepHook(w);
}

void Physics2D::Remove(BoxCollider2D* box) {
    auto& w = W();
    if (!w.boxes.erase(box->_id)) return;
    if (box->_body && w.world) w.world->DestroyBody(static_cast<b2Body*>(box->_body));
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
    }
}

void Physics2D::Step() {
    auto& w = W();
    if (!w.world || w.boxes.empty()) return;
    constexpr float ppm = PIXELS_PER_METER;
    Canvas::UpdateRootCanvases();  // boxes on screen canvases follow the screen size
    LayoutGroup::ApplyAll();
    for (auto& [id, box] : w.boxes) {
        auto* rt = box->GetComponent<RectTransform>();
        const Matrix2D m = rt ? rt->localToWorld() : Matrix2D{};
        Vector2 c = m.Apply(box->_center);
        float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
        Vector2 half{std::fabs(box->_size.x) * sx / 2, std::fabs(box->_size.y) * sy / 2};
        float angle = std::atan2(m.b, m.a);
        b2Body* body = static_cast<b2Body*>(box->_body);
        if (!body) {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.gravityScale = 0;
            def.allowSleep = false;
            def.fixedRotation = true;
            def.position.Set(c.x / ppm, c.y / ppm);
            def.angle = angle;
            def.userData.pointer = static_cast<uintptr_t>(id);
            body = w.world->CreateBody(&def);
            box->_body = body;
            box->_bodyPos = c;
            box->_bodyAngle = angle;
        }
        if (half.x != box->_halfExtents.x || half.y != box->_halfExtents.y) {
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
            box->_halfExtents = half;
        }
        if (c.x != box->_bodyPos.x || c.y != box->_bodyPos.y || angle != box->_bodyAngle) {
            body->SetTransform(b2Vec2(c.x / ppm, c.y / ppm), angle);
            box->_bodyPos = c;
            box->_bodyAngle = angle;
        }
        body->SetLinearVelocity(b2Vec2(0, 0));
        box->_worldBounds = Rect(c.x - half.x, c.y - half.y, half.x * 2, half.y * 2);
    }
    w.world->Step(static_cast<float>(FrameLoop::Main().clock().fixedDeltaTime), 1, 1);

    std::set<Pair> now;
    for (b2Contact* ct = w.world->GetContactList(); ct; ct = ct->GetNext()) {
        if (!ct->IsTouching()) continue;
        uint64_t a = ct->GetFixtureA()->GetUserData().pointer, b = ct->GetFixtureB()->GetUserData().pointer;
        if (!a || !b || a == b) continue;
        now.insert(a < b ? Pair{a, b} : Pair{b, a});
    }
    std::vector<Pair> enter, stay, exit;
    for (auto& p : now) (w.touching.count(p) ? stay : enter).push_back(p);
    for (auto& p : w.touching)
        if (!now.count(p)) exit.push_back(p);
    w.touching = std::move(now);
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
