#include <gtest/gtest.h>

#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/physics/Physics2D.h"
#include "support/PhysicsTestSupport.h"

using namespace engine;

namespace {

using bbtest::Reports;

class Physics2DStepTest : public bbtest::PhysicsTest {};

TEST_F(Physics2DStepTest, AStepReadsOnlyTheBoxesBelowElementsThatChanged) {
    // 300 resting boxes and a stack of four boxes under one parent.
    for (int i = 0; i < 300; ++i) Area(canvas->gameObject(), {-300.f + (i % 20) * 32, -190.f + (i / 20) * 14});
    auto* stack = RectTransform::Create("stack", canvas->gameObject());
    stack->SetAnchoredPosition({0, 150});
    std::vector<Reports*> mine;
    for (int k = 0; k < 4; ++k) mine.push_back(Area(stack->gameObject(), {-60.f + 40 * k, 0}).second);
    Physics2D::Step();
    EXPECT_EQ(Physics2D::LastStepReadCount(), 304u);
    Physics2D::Step();
    EXPECT_EQ(Physics2D::LastStepReadCount(), 0u) << "nothing moved, nothing read";

    // Dragged onto the resting boxes: the four are read, and they meet the boxes under them.
    stack->SetAnchoredPosition({-4, -183});
    Physics2D::Step();
    EXPECT_EQ(Physics2D::LastStepReadCount(), 4u);
    int entered = 0;
    for (auto* r : mine) entered += r->enter;
    EXPECT_GT(entered, 0);
    // Resting pairs go on being reported as continuing contacts without being read.
    Physics2D::Step();
    EXPECT_EQ(Physics2D::LastStepReadCount(), 0u);
    int stayed = 0;
    for (auto* r : mine) stayed += r->stay;
    EXPECT_EQ(stayed, entered);
    // Dragged away again: every contact ends.
    stack->SetAnchoredPosition({0, 150});
    Physics2D::Step();
    int exited = 0;
    for (auto* r : mine) exited += r->exit;
    EXPECT_EQ(exited, entered);
    EXPECT_EQ(Physics2D::TouchingPairCount(), 0u);
}

TEST_F(Physics2DStepTest, ABoxResizedOrMovedByItsParentKeepsOrEndsItsContact) {
    auto [a, ra] = Area(canvas->gameObject(), {0, 0});
    auto* holder = RectTransform::Create("holder", canvas->gameObject());
    auto [b, rb] = Area(holder->gameObject(), {20, 0});
    Physics2D::Step();
    ASSERT_EQ(ra->enter, 1);
    // A bigger box still overlapping: a continuing contact, not a separation and a new contact.
    a->GetComponent<BoxCollider2D>()->SetSize({50, 20});
    Physics2D::Step();
    EXPECT_EQ(ra->exit, 0);
    EXPECT_EQ(ra->enter, 1);
    EXPECT_EQ(ra->stay, 1);
    // Shrunk out of reach: separated.
    a->GetComponent<BoxCollider2D>()->SetSize({4, 4});
    Physics2D::Step();
    EXPECT_EQ(ra->exit, 1);
    // Back in reach by moving the other box's parent (the box's own element did not change).
    a->GetComponent<BoxCollider2D>()->SetSize({30, 10});
    holder->SetAnchoredPosition({-20, 0});
    Physics2D::Step();
    EXPECT_EQ(rb->enter, 2);
    // A parent switched to another parent far away moves its boxes too.
    auto* far = RectTransform::Create("far", canvas->gameObject());
    far->SetAnchoredPosition({250, 150});
    holder->gameObject()->SetParent(far->gameObject());
    Physics2D::Step();
    EXPECT_EQ(rb->exit, 2);
}

}  // namespace
