// Physics spaces: boxes kept in the coordinates of an element marked as a space.
#include <gtest/gtest.h>

#include <functional>

#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/physics/Physics2D.h"
#include "support/PhysicsTestSupport.h"

using namespace engine;

namespace {

using bbtest::Reports;

class PhysicsSpaceTest : public bbtest::PhysicsTest {
protected:
    RectTransform* Space(RectTransform* parent, Vector2 pos, float scale = 1) {
        auto* rt = RectTransform::Create("space", parent);
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta({300, 200});
        rt->SetLocalScale({scale, scale, 1});
        Physics2D::SetSpace(rt, true);
        return rt;
    }
    RectTransform* root() { return canvas->GetComponent<RectTransform>(); }
};

TEST_F(PhysicsSpaceTest, PlacementChangesAtOrAboveASpaceReadNoBoxInItOtherChangesDo) {
    struct Case {
        const char* what;
        std::function<void(RectTransform* outer, RectTransform* mid, RectTransform* space)> change;
        bool reads;
    };
    const Case cases[] = {
        {"the space moved", [](auto*, auto*, auto* s) { s->SetAnchoredPosition({50, 30}); }, false},
        {"the space scaled", [](auto*, auto*, auto* s) { s->SetLocalScale({2, 2, 1}); }, false},
        {"the space turned", [](auto*, auto*, auto* s) { s->SetLocalRotation(30); }, false},
        {"elements above it moved and scaled",
         [](auto* o, auto* m, auto*) {
             o->SetAnchoredPosition({-40, 20});
             m->SetLocalScale({0.5f, 0.5f, 1});
         },
         false},
        {"the space resized", [](auto*, auto*, auto* s) { s->SetSizeDelta({500, 300}); }, true},
        {"the space's pivot moved", [](auto*, auto*, auto* s) { s->SetPivot({0, 1}); }, true},
        {"the space moved to another parent", [](auto* o, auto*, auto* s) { s->gameObject()->SetParent(o->gameObject()); }, true},
        {"the space moved, then resized",
         [](auto*, auto*, auto* s) {
             s->SetAnchoredPosition({50, 30});
             s->SetSizeDelta({500, 300});
         },
         true},
        {"an element above it moved, then the one above that resized",
         [](auto* o, auto* m, auto*) {
             m->SetAnchoredPosition({10, 10});
             o->SetSizeDelta({600, 400});
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* outer = RectTransform::Create("outer", root());
        outer->SetSizeDelta({400, 300});
        auto* mid = RectTransform::Create("mid", outer);
        auto* space = Space(mid, {0, 0});
        auto [a, ra] = Area(space, {0, 0});
        auto [b, rb] = Area(space, {20, 0});
        Physics2D::Step();
        ASSERT_EQ(ra->enter, 1);

        c.change(outer, mid, space);
        Physics2D::Step();
        EXPECT_EQ(Physics2D::LastStepReadCount(), c.reads ? 2u : 0u);
        EXPECT_EQ(ra->exit, 0) << "the contact stands";
        EXPECT_EQ(ra->stay, 1);
        // Later motion inside the space is measured in its units.
        b->SetAnchoredPosition({29, 0});
        Physics2D::Step();
        EXPECT_EQ(ra->exit, 0);
        b->SetAnchoredPosition({31, 0});
        Physics2D::Step();
        EXPECT_EQ(ra->exit, 1);
        GameObject::Destroy(outer->gameObject());
        Frames(1);
    }
}

TEST_F(PhysicsSpaceTest, BoxesMeetOnlyBoxesOfTheirOwnSpaceAndFollowTheSpaceTheyAreMovedTo) {
    // Two spaces and the world, all boxes on one world spot at first.
    auto* s1 = Space(root(), {0, 0});
    auto* s2 = Space(root(), {0, 0});
    auto [a1, ra1] = Area(s1, {0, 0});
    auto [b1, rb1] = Area(s1, {10, 0});
    auto [a2, ra2] = Area(s2, {0, 0});
    auto [w, rw] = Area(root(), {0, 0});
    Physics2D::Step();
    EXPECT_EQ(Physics2D::TouchingPairCount(), 1u) << "only the two boxes of the first space";
    EXPECT_EQ(ra1->enter, 1);
    EXPECT_EQ(ra2->enter, 0);
    EXPECT_EQ(rw->enter, 0);

    // The first space elsewhere and scaled; a box of the second space moved into it (same local
    // place) meets the first space's boxes there.
    s1->SetAnchoredPosition({200, 50});
    s1->SetLocalScale({2, 2, 1});
    a2->gameObject()->SetParent(s1->gameObject());
    Physics2D::Step();
    EXPECT_EQ(Physics2D::TouchingPairCount(), 3u);
    EXPECT_EQ(ra2->enter, 2);
    // Zooming its new space reads nothing and keeps its contacts.
    s1->SetLocalScale({0.5f, 0.5f, 1});
    Physics2D::Step();
    EXPECT_EQ(Physics2D::LastStepReadCount(), 0u);
    EXPECT_EQ(ra2->exit, 0);
    // Moved out of any space: it parts from them and meets the world's box.
    a2->gameObject()->SetParent(root()->gameObject());
    Physics2D::Step();
    EXPECT_EQ(ra2->exit, 2);
    ASSERT_EQ(rw->met.size(), 1u);
    EXPECT_EQ(rw->met[0]->gameObject(), a2->gameObject());
    EXPECT_EQ(Physics2D::TouchingPairCount(), 2u);
    (void)b1, (void)rb1, (void)w;
}

TEST_F(PhysicsSpaceTest, OverlapPointAllTakesTheWorldPointIntoTheSpaceAsItStandsNow) {
    auto* space = Space(root(), {200, 100}, 2);
    auto [a, ra] = Area(space, {0, 0});
    Physics2D::Step();
    auto hits = [&](Vector2 local) {
        const Vector3 p = a->TransformPoint(local);
        return Physics2D::OverlapPointAll({p.x, p.y}).size();
    };
    EXPECT_EQ(hits({13, 4}), 1u);
    EXPECT_EQ(hits({-16, 0}), 0u);
    EXPECT_EQ(hits({0, 6}), 0u);
    // Zoomed, not stepped yet: the box is found where it is drawn now.
    space->SetLocalScale({3, 3, 1});
    EXPECT_EQ(hits({13, 4}), 1u);
    EXPECT_EQ(hits({16, 0}), 0u);
    (void)ra;
}

}  // namespace
