#pragma once
// Physics2D: trigger contacts between BoxCollider2D boxes, on Box2D 2.4.
//
// Each fixed step (the frame loop's PhysicsStep phase, 0.02 s) it moves every box's body to its
// element, steps the world and compares the set of touching pairs with the last step's. Reports
// go out in a fixed order: first contacts, then continuing contacts, then separations, each by
// ascending pair of box ids (boxes are numbered as created), and within a pair to the
// older box's components before the newer's.
// Bodies are dynamic with no gravity (Box2D never pairs two kinematic bodies); sensors do not
// push each other, so the bodies stay where the elements put them. 100 pixels per metre.
#include <cstddef>
#include <vector>

#include "platform/engine/core/Geometry.h"

namespace engine {

class BoxCollider2D;

class Physics2D {
public:
    static constexpr float PIXELS_PER_METER = 100;
    // One physics step (the hook calls it; tests may call it directly).
    static void Step();
    static size_t BoxCount();
    static size_t TouchingPairCount();
    // Boxes containing a world point (pixels), newest first.
    static std::vector<BoxCollider2D*> OverlapPointAll(Vector2 world);

private:
    friend class BoxCollider2D;
    static void Add(BoxCollider2D* box);
    static void Remove(BoxCollider2D* box);
};

}  // namespace engine
