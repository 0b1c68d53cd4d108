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
// older box's components before the newer's. 100 pixels per metre.
//
// Spaces. An element marked as a space (SetSpace) holds the boxes on it and below it in its own
// coordinates (a box's sensor is the inverse of the space's localToWorld times the box element's
// localToWorld), so moving, turning or scaling the space or anything above it re-reads none of
// them; a change that is not placement only (size, anchors, pivot, reparenting) still does. Boxes
// meet only boxes of the same space (the nearest space at or above them); boxes in no space are
// in world coordinates.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/core/Geometry.h"

namespace engine {

class BoxCollider2D;
class GameObject;
class RectTransform;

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
    // Boxes containing a world point (pixels), newest first; the point is taken into each box's
    // space as the space stands now.
    static std::vector<BoxCollider2D*> OverlapPointAll(Vector2 world);
    // Marks or unmarks an element as a space (see above).
    static void SetSpace(RectTransform* rt, bool on);

private:
    friend class BoxCollider2D;
    static void Add(BoxCollider2D* box);
    static void Remove(BoxCollider2D* box);
    static bool Follow(BoxCollider2D* box, uint32_t space);
    static uint32_t SpaceOf(GameObject* go, uint32_t mark);
};

}  // namespace engine
