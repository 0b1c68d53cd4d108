#pragma once
// Physics: rays from the UI camera through a screen point against BoxCollider and BoxCollider2D
// boxes. The UI camera is orthographic and looks along +z, so a ray hits every box that
// contains the point; the nearest (smallest z) is the hit.
#include <vector>

#include "platform/engine/core/Geometry.h"

namespace engine {

class Camera;
class Component;
class GameObject;

struct RaycastHit {
    Component* collider = nullptr;    // a BoxCollider or a BoxCollider2D; valid this frame
    GameObject* gameObject = nullptr;
    Vector3 point;                    // world
    float distance = 0;               // along the ray, from the camera
};

class Physics {
public:
    static bool Raycast(const Camera* camera, Vector2 screen, RaycastHit& hit);
    static std::vector<RaycastHit> RaycastAll(const Camera* camera, Vector2 screen);
};

}  // namespace engine
