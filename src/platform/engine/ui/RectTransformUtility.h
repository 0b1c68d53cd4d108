#pragma once
// Conversions between screen points (pixels, origin bottom-left), world points and an element's
// own coordinates, through a camera (null = the screen itself).
#include "platform/engine/core/Geometry.h"

namespace engine {

class Camera;
class RectTransform;

class RectTransformUtility {
public:
    // The screen point in `rt`'s own units (relative to its pivot); false when it cannot be mapped.
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rt, Vector2 screen, const Camera* cam, Vector2& local);
    // The screen point on `rt`'s plane in world units.
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rt, Vector2 screen, const Camera* cam, Vector3& world);
    static bool RectangleContainsScreenPoint(RectTransform* rt, Vector2 screen, const Camera* cam);
    static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
};

}  // namespace engine
