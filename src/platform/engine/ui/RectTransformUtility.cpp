/*
 * Converts screen points into an element's plane and local units, and tests whether they hit its
 * rect. Each test builds on the conversion before it, and a false result means the output was not
 * written.
 */
#include "platform/engine/ui/RectTransformUtility.h"

#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine {

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rt, Vector2 screen, const Camera* cam, Vector3& world) {
    if (!rt) return false;
    const Matrix2D& m = rt->localToWorld();
    // Without a camera, screen pixels are taken as world units.
    Vector3 w = cam ? cam->ScreenToWorldPoint({screen.x, screen.y, m.tz}) : Vector3(screen.x, screen.y, m.tz);
    world = {w.x, w.y, m.tz};
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rt, Vector2 screen, const Camera* cam, Vector2& local) {
    Vector3 w;
    if (!ScreenPointToWorldPointInRectangle(rt, screen, cam, w)) return false;
    const Matrix2D& m = rt->localToWorld();
    // An element scaled to zero on an axis has a determinant of 0 and no inverse, so no local
    // point exists and hit tests miss it.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
    local = rt->InverseTransformPoint(w);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rt, Vector2 screen, const Camera* cam) {
    Vector2 local;
    return ScreenPointToLocalPointInRectangle(rt, screen, cam, local) && rt->rect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 world) {
    Vector3 s = cam ? cam->WorldToScreenPoint(world) : world;
    return {s.x, s.y};
}

}  // namespace engine
