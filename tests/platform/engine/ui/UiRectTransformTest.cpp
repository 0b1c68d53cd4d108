/*
 * Checks where rectangles end up in world space, given anchors, pivots, scale, rotation, canvas
 * scaling and nesting, and how much work that takes. Most tests build a small tree under a 640x400
 * canvas, bring the root canvas up to date and compare world rectangles with numbers worked out by
 * hand. One test counts recomputations instead, and the last applies the same changes to two equal
 * trees, with and without layout spaces, and expects equal results. World y runs upwards, so the
 * top of the canvas is at 400.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/UiTestSupport.h"
#include "platform/engine/ui/RectTransformUtility.h"

using namespace engine;

namespace {

class UiRectTransformTest : public bbtest::UiTest {};

// The size is the span between the anchors plus sizeDelta, and pos moves the pivot away from the
// anchor point. `what` names the element and marks a failed check.
struct LayoutCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, pos, sizeDelta;
    Rect world;  // expected world rect on a 640x400 canvas
};

// In the stretched row the anchors span 640x400, and a sizeDelta of (-20, -40) leaves 620x360
// around the centre (320, 200), which is 10 to 630 by 20 to 380. In the top-left row the anchor
// point is (0, 400), so the pivot stands at (10, 380) and the box reaches right and down from it.
TEST_F(UiRectTransformTest, AnchorsAndPivotPlaceTheRectangle) {
    const LayoutCase cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, Rect::MinMax(270, 175, 370, 225)},
        {"top-left (blocks)", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, Rect::MinMax(10, 330, 110, 380)},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, Rect::MinMax(10, 20, 630, 380)},
        {"bottom-right", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {50, 50}, Rect::MinMax(585, 5, 635, 55)},
        {"horizontal stretch, top pivot", {0, .5f}, {1, .5f}, {.5f, 1}, {0, 10}, {0, 30}, Rect::MinMax(0, 180, 640, 210)},
        {"pivot off centre", {.5f, .5f}, {.5f, .5f}, {.25f, .75f}, {0, 0}, {100, 40}, Rect::MinMax(295, 170, 395, 210)},
    };
    Canvas* canvas = MakeCanvas("Canvas");
    for (const auto& c : cases) {
        auto* rt = RectTransform::Create(c.what, canvas->gameObject());
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.pos);
        rt->SetSizeDelta(c.sizeDelta);
        Canvas::UpdateRootCanvases();
        Vector3 corners[4];
        // Corners start at the bottom left and go on to the top left and top right. Checks of 0
        // and 2 fix the rectangle; the check of 1 fixes the direction in which they run.
        rt->GetWorldCorners(corners);
        EXPECT_NEAR(corners[0].x, c.world.xMin(), 1e-3) << c.what;
        EXPECT_NEAR(corners[0].y, c.world.yMin(), 1e-3) << c.what;
        EXPECT_NEAR(corners[2].x, c.world.xMax(), 1e-3) << c.what;
        EXPECT_NEAR(corners[2].y, c.world.yMax(), 1e-3) << c.what;
        EXPECT_NEAR(corners[1].x, c.world.xMin(), 1e-3) << c.what;  // top-left
        EXPECT_NEAR(corners[1].y, c.world.yMax(), 1e-3) << c.what;
        // Pivot position = world position.
        Vector3 p = rt->position();
        // For the pivot off centre this gives 295 + 100 * 0.25 = 320 and 170 + 40 * 0.75 = 200,
        // the middle of the canvas where its anchors are.
        EXPECT_NEAR(p.x, c.world.xMin() + c.world.width * c.pivot.x, 1e-3) << c.what;
        EXPECT_NEAR(p.y, c.world.yMin() + c.world.height * c.pivot.y, 1e-3) << c.what;
        EXPECT_NEAR(p.z, 100, 1e-3) << "plane distance is the canvas depth";
    }
}

TEST_F(UiRectTransformTest, ScaleRotationAndNesting) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* parent = RectTransform::Create("parent", canvas->gameObject());
    parent->SetSizeDelta({200, 100});
    parent->SetLocalScale({2, 2, 1});
    auto* child = RectTransform::Create("child", parent);
    child->SetAnchoredPosition({10, 0});
    child->SetSizeDelta({10, 10});
    Canvas::UpdateRootCanvases();
    // The parent stands at the centre, x = 320, and its scale of 2 turns the child's offset of 10
    // into 20.
    EXPECT_NEAR(child->position().x, 320 + 20, 1e-3);
    EXPECT_NEAR(child->lossyScale().x, 2, 1e-4);

    // A quarter turn anticlockwise carries the offset (20, 0) to (0, 20), so the child now stands
    // straight above the parent's pivot.
    parent->SetLocalRotation(90);
    EXPECT_NEAR(child->position().x, 320, 1e-3);
    EXPECT_NEAR(child->position().y, 200 + 20, 1e-3);

    // World position set and read back through a rotated, scaled parent.
    child->SetPosition({300, 150, 100});
    EXPECT_NEAR(child->position().x, 300, 1e-3);
    EXPECT_NEAR(child->position().y, 150, 1e-3);
    // Local coordinates are measured from the pivot, which was just put at this x and y, hence
    // zero. The z of 0 instead of 100 makes no difference to them.
    Vector2 local = child->InverseTransformPoint({300, 150, 0});
    EXPECT_NEAR(local.x, 0, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
}

TEST_F(UiRectTransformTest, CanvasScalerScalesByHeight) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* scaler = canvas->gameObject()->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1280, 800};
    // A match of 1 takes the height alone: 400 / 800 = 0.5. The root then measures 640 / 0.5 by
    // 400 / 0.5 in its own units, and a box 200 wide covers 100 in the world.
    scaler->matchWidthOrHeight = 1;
    auto* box = RectTransform::Create("box", canvas->gameObject());
    box->SetSizeDelta({200, 100});
    Canvas::UpdateRootCanvases();
    EXPECT_NEAR(canvas->scaleFactor(), 0.5f, 1e-5);
    auto* root = canvas->GetComponent<RectTransform>();
    EXPECT_NEAR(root->rect().width, 1280, 1e-3);
    EXPECT_NEAR(root->rect().height, 800, 1e-3);
    EXPECT_NEAR(box->worldRect().width, 100, 1e-3);
    // Width-only matching of a wider reference.
    scaler->matchWidthOrHeight = 0;
    // With a match of 0 the width decides, 640 / 320 = 2, where the height would still give 0.5.
    // The new factor is read after the root canvases have been updated again.
    scaler->referenceResolution = {320, 800};
    Canvas::UpdateRootCanvases();
    EXPECT_NEAR(canvas->scaleFactor(), 2.f, 1e-5);
    // Disabling the scaler returns to 1 (as ResetCanvasScaler toggles it).
    scaler->SetEnabled(false);
    Canvas::UpdateRootCanvases();
    EXPECT_NEAR(canvas->scaleFactor(), 1.f, 1e-5);
}

TEST_F(UiRectTransformTest, LayoutIsRecomputedOnlyAfterAChange) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* parent = RectTransform::Create("parent", canvas->gameObject());
    std::vector<RectTransform*> kids;
    for (int i = 0; i < 20; ++i) kids.push_back(RectTransform::Create(std::string("k").append(std::to_string(i)), parent));
    Frames(1);
    renderer->Render();
    // World rectangles are worked out on demand, so reading each one brings any stale element up
    // to date and lets the counter show it.
    auto readAll = [&] {
        for (auto* k : kids) (void)k->worldRect();
    };
    readAll();
    uint64_t before = RectTransform::RecomputeCount();
    renderer->Render();
    readAll();
    Frames(2);
    EXPECT_EQ(RectTransform::RecomputeCount(), before) << "idle frames recompute nothing";

    // Moving the parent makes its children stale as well. Reading them settles each element once,
    // 1 + 20, although all the children ask for the same parent.
    parent->SetAnchoredPosition({5, 0});
    readAll();
    EXPECT_EQ(RectTransform::RecomputeCount(), before + 21) << "parent and its 20 children";
    EXPECT_NEAR(kids[0]->position().x, 325, 1e-3);

    // Reparenting is noticed too.
    kids[1]->gameObject()->SetParent(canvas->gameObject());
    EXPECT_NEAR(kids[1]->position().x, 320, 1e-3);
}

TEST_F(UiRectTransformTest, ScreenPointConversions) {
    Canvas* canvas = MakeCanvas("Canvas");
    auto* rt = RectTransform::Create("block", canvas->gameObject());
    rt->SetAnchors({0, 1}, {0, 1});
    rt->SetPivot({0, 1});
    rt->SetAnchoredPosition({10, -20});
    rt->SetSizeDelta({100, 50});
    Canvas::UpdateRootCanvases();
    Vector2 local;
    // The pivot is the top-left corner at (10, 380), so that screen point maps to local zero. The
    // point (60, 355) lies 50 to the right and 25 below it, which gives a negative y.
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {10, 380}, camera, local));
    EXPECT_NEAR(local.x, 0, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, {60, 355}, camera, local));
    EXPECT_NEAR(local.x, 50, 1e-3);
    EXPECT_NEAR(local.y, -25, 1e-3);
    EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt, {60, 355}, camera));
    // One unit to the left of the edge at x = 10.
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(rt, {9, 355}, camera));
    Vector3 world;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, {60, 355}, camera, world));
    // The point is found on the rectangle's own plane, at the canvas depth of 100, and must
    // project back to the screen point it came from.
    EXPECT_NEAR(world.z, 100, 1e-3);
    Vector2 back = RectTransformUtility::WorldToScreenPoint(camera, world);
    EXPECT_NEAR(back.x, 60, 1e-3);
    EXPECT_NEAR(back.y, 355, 1e-3);
    // Size with current anchors keeps stretched anchors.
    rt->SetAnchors({0, 0}, {1, 1});
    // The anchors span the full 640, so a width of 200 has to be stored as a sizeDelta of -440.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 200);
    EXPECT_NEAR(rt->rect().width, 200, 1e-3);
    EXPECT_NEAR(rt->sizeDelta().x, 200 - 640, 1e-3);
}

}  // namespace

namespace {

// Two identical trees, one with layout spaces: a workspace holding a long chain of blocks (each
// nested in the one above) and an inner space with its own chain. Every step is done to both, and
// every element must stand where the tree without spaces puts it.
struct SpaceTree {
    // Plain pointers into the canvas's hierarchy; the struct deletes nothing and must not be used
    // after the canvas is gone.
    RectTransform *view, *content, *inner;
    std::vector<RectTransform*> chain, innerChain;
    SpaceTree(GameObject* canvas, bool spaces) {
        view = RectTransform::Create("view", canvas);
        view->SetAnchors({0, 0}, {1, 1});
        view->SetSizeDelta({-40, -40});
        content = RectTransform::Create("content", view);
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({300, 300});
        RectTransform* parent = content;
        for (int i = 0; i < 60; ++i) {
            auto* b = RectTransform::Create("b" + std::to_string(i), parent);
            b->SetAnchors({0, 0}, {0, 0});
            b->SetPivot({0, 1});
            // Each block hangs from the lower-left corner of the one above, 4 to the right and 2
            // down. With a height of 40 that puts every further block 42 lower, so a slip at one
            // level is passed on to all blocks beneath it.
            b->SetAnchoredPosition({i == 0 ? 20.f : 4.f, i == 0 ? -10.f : -2.f});
            b->SetSizeDelta({120, 40});
            chain.push_back(b);
            parent = b;
        }
        // The inner space hangs from a block of the outer chain, so changes to the content must
        // reach it through one space and then into another.
        inner = RectTransform::Create("inner", chain[10]);
        inner->SetAnchors({1, 1}, {1, 1});
        inner->SetAnchoredPosition({30, 0});
        inner->SetSizeDelta({80, 80});
        parent = inner;
        for (int i = 0; i < 20; ++i) {
            auto* b = RectTransform::Create("i" + std::to_string(i), parent);
            b->SetAnchoredPosition({3, -5});
            b->SetSizeDelta({20, 10});
            innerChain.push_back(b);
            parent = b;
        }
        // Spaces are switched on after the elements exist, so the switch has to take in children
        // that are already there.
        if (spaces) {
            content->SetLayoutSpace(true);
            inner->SetLayoutSpace(true);
        }
    }
    // Both trees list their elements in the same order, so index i means the same element in each,
    // even after a chain has been moved elsewhere.
    std::vector<RectTransform*> all() const {
        std::vector<RectTransform*> v{view, content, inner};
        v.insert(v.end(), chain.begin(), chain.end());
        v.insert(v.end(), innerChain.begin(), innerChain.end());
        return v;
    }
};

}  // namespace

TEST_F(UiRectTransformTest, ElementsInALayoutSpaceStandWhereTheyWouldWithoutItAfterEveryChange) {
    Canvas* canvas = MakeCanvas("Canvas");
    // Both trees sit under the same canvas with the same numbers, so their world rectangles can be
    // compared directly.
    SpaceTree plain(canvas->gameObject(), false), spaced(canvas->gameObject(), true);
    using Step = std::function<void(SpaceTree&)>;
    // Steps build on one another and nothing is undone between them, so their order matters.
    // Moving chain[30] takes blocks 31 to 59 along, among them chain[40] and chain[55], while the
    // inner space on chain[10] stays behind.
    const std::vector<std::pair<const char*, Step>> steps = {
        {"zoomed out", [](SpaceTree& t) { t.content->SetLocalScale({0.3f, 0.3f, 1}); }},
        {"panned", [](SpaceTree& t) { t.content->SetAnchoredPosition({-75, 130}); }},
        {"zoomed in and turned", [](SpaceTree& t) { t.content->SetLocalScale({2, 2, 1}); t.content->SetLocalRotation(15); }},
        {"the view around it resized", [](SpaceTree& t) { t.view->SetSizeDelta({-100, -60}); }},
        {"the space itself resized", [](SpaceTree& t) { t.content->SetSizeDelta({500, 200}); }},
        {"a block deep inside moved", [](SpaceTree& t) { t.chain[40]->SetAnchoredPosition({9, -7}); }},
        {"the inner space zoomed", [](SpaceTree& t) { t.inner->SetLocalScale({0.5f, 0.5f, 1}); }},
        {"both zoomed", [](SpaceTree& t) { t.content->SetLocalScale({0.7f, 0.7f, 1}); t.inner->SetLocalScale({1.5f, 1.5f, 1}); }},
        {"a chain moved out of the space", [](SpaceTree& t) { t.chain[30]->gameObject()->SetParent(t.view->gameObject()); }},
        {"zoomed with it outside", [](SpaceTree& t) { t.content->SetLocalScale({1.2f, 1.2f, 1}); }},
        {"moved back in", [](SpaceTree& t) { t.chain[30]->gameObject()->SetParent(t.chain[29]->gameObject()); }},
        {"zoomed again", [](SpaceTree& t) { t.content->SetLocalScale({0.4f, 0.4f, 1}); }},
        {"no longer a space, then zoomed",
         [](SpaceTree& t) {
             // The inner space remains one while the outer is dissolved, so the zoom that follows
             // must reach the blocks without the outer space's help.
             t.content->SetLayoutSpace(false);
             t.content->SetLocalScale({0.9f, 0.9f, 1});
         }},
    };
    // On even steps a deep block is read before the rest, on odd steps reading starts at the top.
    // This covers both a partial refresh followed by a full one and a full one alone.
    int step = 0;
    for (const auto& [what, fn] : steps) {
        fn(plain);
        fn(spaced);
        // Ask first for one element deep down only (the others stay unasked until later).
        if (step++ % 2 == 0) EXPECT_EQ(spaced.chain[55]->worldRect(), plain.chain[55]->worldRect()) << what;
        const auto a = plain.all(), b = spaced.all();
        for (size_t i = 0; i < a.size(); ++i) {
            const Rect ra = a[i]->worldRect(), rb = b[i]->worldRect();
            // The first difference ends the test, because an error high in the chain would show up
            // again in each block below it.
            ASSERT_NEAR(ra.x, rb.x, 1e-3f) << what << ": " << a[i]->gameObject()->name();
            ASSERT_NEAR(ra.y, rb.y, 1e-3f) << what << ": " << a[i]->gameObject()->name();
            ASSERT_NEAR(ra.width, rb.width, 1e-3f) << what << ": " << a[i]->gameObject()->name();
            ASSERT_NEAR(ra.height, rb.height, 1e-3f) << what << ": " << a[i]->gameObject()->name();
        }
    }
}
