#pragma once
// Physics2D: trigger contacts between BoxCollider2D boxes, on Box2D 2.4.
//
// Each fixed step (the frame loop's PhysicsStep phase, 0.02 s) it re-reads the boxes whose
// element (or an element above it) changed since the last step (RectTransform::onTouched queues
// them), moves their sensors in Box2D's tree of bounds and asks the tree for their partners:
// a pair touches when Box2D's overlap test of the two polygons says so. Pairs of boxes that did
// not move stand as they were, so a step costs in proportion to the boxes that moved. Reports
// go out in a fixed order: first contacts, then continuing contacts, then separations, each by
// ascending pair of box ids (boxes are numbered as created), and within a pair to the
// older box's components before the newer's.
// 100 pixels per metre.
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
    // Boxes whose element moved or changed and were re-read in the last step (the rest were
    // not touched).
    static size_t LastStepReadCount();
    // Boxes containing a world point (pixels), newest first.
    static std::vector<BoxCollider2D*> OverlapPointAll(Vector2 world);

private:
    friend class BoxCollider2D;
    static void Add(BoxCollider2D* box);
    static void Remove(BoxCollider2D* box);
    static bool Follow(BoxCollider2D* box);
};

}  // namespace engine
