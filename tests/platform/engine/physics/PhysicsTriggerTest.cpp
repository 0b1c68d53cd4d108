/*
 * Checks how boxes on canvas elements report contact to the handlers sitting beside them: an enter
 * when two boxes first meet, a stay on each later step, and one exit when they part. Tests place
 * elements, move, scale or disable them, then run frames so that physics steps happen, and read
 * the results. Counters on each log answer how often a box was told something, while one list
 * shared by all logs shows the order of reports across boxes. A separate test at the end casts
 * camera rays at 3D boxes.
 */
#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/physics/Physics.h"
#include "platform/engine/physics/Physics2D.h"
#include "platform/engine/time/FrameLoop.h"

using namespace engine;

namespace {

// Points at the running test's list, so that logs on different elements write into one sequence.
// It is null between tests, and a log then still counts but writes no text.
std::vector<std::string>* g_events = nullptr;

// Counts the reports its own element receives and adds each to the shared list as receiver,
// report, partner: "A enter B" means that A was told about B.
class ContactLog : public Component, public ITriggerHandler2D {
public:
    int enter = 0, stay = 0, exit = 0;
    void Put(const char* what, BoxCollider2D* other) {
        if (g_events) g_events->push_back(gameObject()->name() + std::string(what) + other->gameObject()->name());
    }
    void OnTriggerEnter2D(BoxCollider2D* o) override { ++enter; Put(" enter ", o); }
    void OnTriggerStay2D(BoxCollider2D* o) override { ++stay; Put(" stay ", o); }
    void OnTriggerExit2D(BoxCollider2D* o) override { ++exit; Put(" exit ", o); }
};

class PhysicsTriggerTest : public bbtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Set again for each test because the list is a member of the fixture, and gtest builds a
        // new fixture per test.
        g_events = &events;
        canvas = MakeCanvas("c");
    }
    void TearDown() override {
        // Cleared before the base class tears down, so reports raised while the scene goes away
        // are not recorded and no pointer outlives the list.
        g_events = nullptr;
        UiTest::TearDown();
    }
    // The element is 40x40 but its box only 30x10, and the distances in the tests count on the
    // box: at equal height two of them touch while their centres are less than 30 apart in x. At
    // 31 the elements would still overlap by 9, yet the boxes are separate.
    std::pair<RectTransform*, ContactLog*> Area(const std::string& name, Vector2 pos) {
        auto* rt = RectTransform::Create(name, canvas->gameObject());
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta({40, 40});
        auto* box = rt->gameObject()->AddComponent<BoxCollider2D>();
        box->SetSize({30, 10});
        box->SetCenter({0, 0});
        return {rt, rt->gameObject()->AddComponent<ContactLog>()};
    }
    Canvas* canvas = nullptr;
    std::vector<std::string> events;
};

TEST_F(PhysicsTriggerTest, FirstContactContinuingContactsAndOneSeparation) {
    auto [ra, a] = Area("A", {0, 0});
    auto [rb, b] = Area("B", {200, 0});
    Frames(3);  // 0.02 s frames: one physics step each
    EXPECT_EQ(a->enter + a->stay + a->exit, 0);

    rb->SetAnchoredPosition({25, 5});  // boxes 30x10: overlap 5 x 5
    Frames(1);
    EXPECT_EQ(a->enter, 1);
    EXPECT_EQ(b->enter, 1);
    // The step that reports the first contact reports no stay, so the four frames that follow give
    // exactly 4.
    EXPECT_EQ(a->stay, 0);
    Frames(4);
    EXPECT_EQ(a->enter, 1);
    EXPECT_EQ(a->stay, 4) << "a continuing contact on every step";
    EXPECT_EQ(b->stay, 4);
    EXPECT_EQ(a->exit, 0);

    rb->SetAnchoredPosition({31, 0});  // 1 px apart
    Frames(1);
    EXPECT_EQ(a->exit, 1);
    EXPECT_EQ(b->exit, 1);
    Frames(3);
    EXPECT_EQ(a->exit, 1);
    EXPECT_EQ(a->stay, 4);
    EXPECT_EQ(Physics2D::TouchingPairCount(), 0u);

    // Edges 1 px into each other do touch (the solver's skin is taken off the box).
    rb->SetAnchoredPosition({29, 0});
    Frames(1);
    EXPECT_EQ(a->enter, 2);
}

TEST_F(PhysicsTriggerTest, BoxesFollowParentsAndScale) {
    auto* holder = RectTransform::Create("holder", canvas->gameObject());
    holder->SetAnchoredPosition({-200, 0});
    auto* rt = RectTransform::Create("A", holder);
    rt->gameObject()->AddComponent<BoxCollider2D>()->SetSize({30, 10});
    auto* a = rt->gameObject()->AddComponent<ContactLog>();
    auto [rb, b] = Area("B", {0, 0});
    Frames(1);
    EXPECT_EQ(a->enter, 0);
    holder->SetAnchoredPosition({0, 0});  // moving the parent moves the box
    Frames(1);
    EXPECT_EQ(a->enter, 1);
    // A now spans 45 to 75 in x and B spans -15 to 15, which leaves a gap of 30.
    holder->SetAnchoredPosition({60, 0});
    Frames(1);
    EXPECT_EQ(a->exit, 1);
    // The scale works around the holder's centre at 60: half of 150 is 75, so A spans -15 to 135
    // and covers B's whole width.
    holder->SetLocalScale({5, 1, 1});  // 150 wide now: reaches B again
    Frames(1);
    EXPECT_EQ(a->enter, 2);
    (void)b;
}

// The centres are at most 20 apart, so all three pairs touch in the first step. Pairs come in the
// order the boxes were created, and within a pair the older box is told first.
TEST_F(PhysicsTriggerTest, ReportsComeInAFixedOrder) {
    Area("A", {0, 0});
    Area("B", {10, 0});
    Area("C", {20, 0});
    Frames(1);
    std::vector<std::string> want = {"A enter B", "B enter A", "A enter C", "C enter A", "B enter C", "C enter B"};
    EXPECT_EQ(events, want);
    // Without this the stay reports would be appended to the six enter reports already in the
    // list.
    events.clear();
    Frames(1);
    want = {"A stay B", "B stay A", "A stay C", "C stay A", "B stay C", "C stay B"};
    EXPECT_EQ(events, want);
}

TEST_F(PhysicsTriggerTest, DisablingABoxSeparatesAtOnce) {
    auto [ra, a] = Area("A", {0, 0});
    auto [rb, b] = Area("B", {10, 0});
    // Two steps: the first reports the enter, the second the one stay that is still the total
    // further down.
    Frames(2);
    ASSERT_EQ(a->enter, 1);
    rb->gameObject()->SetActive(false);
    // Checked before another frame runs, so the exit has to come from the deactivation itself and
    // not from the next step.
    EXPECT_EQ(a->exit, 1) << "the remaining box hears of the separation";
    Frames(2);
    EXPECT_EQ(a->stay, 1);
    EXPECT_EQ(Physics2D::BoxCount(), 1u);
    rb->gameObject()->SetActive(true);
    Frames(1);
    EXPECT_EQ(a->enter, 2);
    // Destroying an element removes its box at the end of the frame.
    GameObject::Destroy(rb->gameObject());
    Frames(1);
    EXPECT_EQ(a->exit, 2);
    EXPECT_EQ(Physics2D::BoxCount(), 1u);
    // A's centre lies on this world point, and B's box covered it too when it was 10 to the right,
    // so a single hit also shows that B is gone from point queries.
    auto hits = Physics2D::OverlapPointAll({320, 200});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0]->gameObject()->name(), "A");
}

TEST_F(PhysicsTriggerTest, ABoxSwitchedOffInItsOwnReportIsNotReportedToItsPartnerAfterwards) {
    // A handler that switches its own box off while the step is still reporting the pair.
    class SwitchOff : public Component, public ITriggerHandler2D {
    public:
        enum class Report { Enter, Stay };
        Report when = Report::Enter;
        void OnTriggerEnter2D(BoxCollider2D*) override {
            if (when == Report::Enter) GetComponent<BoxCollider2D>()->SetEnabled(false);
        }
        void OnTriggerStay2D(BoxCollider2D*) override {
            if (when == Report::Stay) GetComponent<BoxCollider2D>()->SetEnabled(false);
        }
    };
    for (auto when : {SwitchOff::Report::Enter, SwitchOff::Report::Stay}) {
        SCOPED_TRACE(when == SwitchOff::Report::Enter ? "in the first contact" : "in a continuing contact");
        events.clear();
        auto [ra, a] = Area("A", {0, 0});  // older: reported first
        auto [rb, b] = Area("B", {200, 0});
        ra->gameObject()->AddComponent<SwitchOff>()->when = when;
        // A frame with the boxes 200 apart, so the contact under test begins only with the move
        // below.
        Frames(1);
        rb->SetAnchoredPosition({10, 0});
        // The switch-off falls in the first of these steps for Enter and in the second for Stay.
        // The remaining frames would bring up a late report to B, which would then stand last in
        // the list.
        Frames(3);
        // B's last word about A is the separation, and A is out of the world.
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "B exit A");
        EXPECT_EQ(b->exit, 1);
        // In the Enter case A leaves before B's turn, so B hears an exit without having heard an
        // enter. In the Stay case the enter step was completed for both boxes one step earlier.
        EXPECT_EQ(std::count(events.begin(), events.end(), "B enter A"), when == SwitchOff::Report::Enter ? 0 : 1);
        EXPECT_EQ(Physics2D::TouchingPairCount(), 0u);
        GameObject::Destroy(ra->gameObject());
        GameObject::Destroy(rb->gameObject());
        // Destroyed elements go at the end of a frame, so one must pass before the next round
        // places new boxes at the same spots.
        Frames(1);
    }
}

}  // namespace

namespace {
// Elements are centred on (320, 200), so the far box covers x 170 to 470 and the near one x 370 to
// 470. The first ray meets both and must return the near one, the second passes left of the near
// box, and the third misses both.
TEST_F(PhysicsTriggerTest, RayFromTheCameraHitsTheNearestBox) {
    Canvas* far = MakeCanvas("far", 0, 20000);
    Canvas* near = MakeCanvas("near", 100, 19900);
    auto* a = RectTransform::Create("farView", far->gameObject());
    a->gameObject()->AddComponent<BoxCollider>()->size = {300, 300, 1};
    auto* b = RectTransform::Create("nearView", near->gameObject());
    b->SetAnchoredPosition({100, 0});
    b->gameObject()->AddComponent<BoxCollider>()->size = {100, 100, 1};
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(camera, {420, 200}, hit));
    EXPECT_EQ(hit.gameObject->name(), "nearView");
    // The near canvas is 19900 away and the box is 1 deep around it, so its front face is at 19900
    // - 0.5.
    EXPECT_NEAR(hit.distance, 19899.5f, 1e-2);
    ASSERT_TRUE(Physics::Raycast(camera, {200, 200}, hit));
    EXPECT_EQ(hit.gameObject->name(), "farView");
    EXPECT_FALSE(Physics::Raycast(camera, {5, 5}, hit));
}
TEST_F(PhysicsTriggerTest, ContactsGoOnAfterALoopResetWithoutASceneReset) {
    auto [ra, a] = Area("A", {0, 0});
    auto [rb, b] = Area("B", {200, 0});
    Frames(1);
    FrameLoop::Main().Reset();  // the boxes stay in the scene
    rb->SetAnchoredPosition({25, 5});
    // A single frame has to be enough: the first one after the reset must already run a physics
    // step that sees the move.
    Frames(1);
    EXPECT_EQ(a->enter, 1);
    EXPECT_EQ(b->enter, 1);
    (void)ra;
}

}  // namespace
