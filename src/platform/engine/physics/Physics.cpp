/*
 * Finds the boxes under a screen point. Enabled BoxColliders are kept in one static list and
 * tested here directly, while BoxCollider2D boxes are found through Physics2D's sensors. Both
 * kinds go into a single list sorted by distance, and Raycast takes its front.
 */
#include "platform/engine/physics/Physics.h"

#include <algorithm>

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/physics/Physics2D.h"
#include "platform/engine/scene/PrefabArchive.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

namespace {
std::vector<BoxCollider*>& Boxes() {
    static std::vector<BoxCollider*> v;
    return v;
}
}  // namespace

void BoxCollider::OnEnable() { Boxes().push_back(this); }
// The list holds raw pointers, so a box has to leave it before it is destroyed.
void BoxCollider::OnDisable() { std::erase(Boxes(), this); }
void BoxCollider::Transfer(PrefabArchive& a) {
    a.Field("size", size);
    a.Field("center", center);
}

std::vector<RaycastHit> Physics::RaycastAll(const Camera* camera, Vector2 screen) {
    Canvas::UpdateRootCanvases();
    Vector3 world = camera ? camera->ScreenToWorldPoint({screen.x, screen.y, 0}) : Vector3(screen);
    std::vector<RaycastHit> hits;
    for (BoxCollider* b : Boxes()) {
        auto* rt = b->GetComponent<RectTransform>();
        if (!rt) continue;
        Vector2 local = rt->InverseTransformPoint(world);
        Rect r(b->center.x - b->size.x / 2, b->center.y - b->size.y / 2, b->size.x, b->size.y);
        if (!r.Contains(local)) continue;
        RaycastHit h;
        h.collider = b;
        h.gameObject = b->gameObject();
        // The near face in z: at tz 0 the default depth of 1 gives -0.5, ahead of a BoxCollider2D
        // at the same tz, which gets 0.
        h.distance = rt->localToWorld().tz + b->center.z - b->size.z / 2;
        h.point = {world.x, world.y, h.distance};
        hits.push_back(h);
    }
    // Sensors stand where the last physics step put them; a box enabled since then has none yet
    // and is not hit.
    for (BoxCollider2D* b : Physics2D::OverlapPointAll(world.xy())) {
        RaycastHit h;
        h.collider = b;
        h.gameObject = b->gameObject();
        auto* rt = b->GetComponent<RectTransform>();
        h.distance = rt ? rt->localToWorld().tz : 0;
        h.point = {world.x, world.y, h.distance};
        hits.push_back(h);
    }
    // Stable, so equal distances keep BoxColliders in enabling order, then 2D boxes newest first.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// With no hit, `hit` keeps its old contents.
bool Physics::Raycast(const Camera* camera, Vector2 screen, RaycastHit& hit) {
    auto all = RaycastAll(camera, screen);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

}  // namespace engine
