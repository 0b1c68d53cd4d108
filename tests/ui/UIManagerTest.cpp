/*
 * Exercises how the view manager stacks, finds, hides, closes and ray-tests views, using layouts
 * the fixture writes to a temp directory. Opening a new view hands it the current order and depth,
 * then moves both on: the first view gets 0 and 20000, the second 100 and 19900. Closing gives
 * back the whole depth step but only 98 of the order. Notifications arrive during the call and are
 * collected through Watch, while destruction, collider sizing and the scaler reset need Frames to
 * pass before they can be checked.
 */
#include "ui/UIManager.h"
#include "platform/engine/input/Input.h"

#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Text.h"
#include "support/LogCapture.h"
#include "ui/ErrorView.h"
#include "ui/ViewTestEnv.h"

namespace {

using bbtest::ViewTest;
using ui::UIManager;

// The base fixture builds a new manager and bus for every test, so each one starts at order 0 and
// depth 20000.
class UIManagerTest : public ViewTest {
protected:
    // Layouts "test/v0" .. "test/v<n-1>".
    void MakeViews(int n) {
        // Writes files only and opens nothing, so it has to run before OpenView is called on these
        // paths.
        for (int i = 0; i < n; ++i) {
            std::string name = "v";  // appended: "v" + string trips a GCC 12 false warning
            name += std::to_string(i);
            Layout(Path(i), BareView(name));
        }
    }
    static std::string Path(int i) {
        std::string p = "test/v";
        p += std::to_string(i);
        return p;
    }
    // Null when the path is not open. Tests dereference the result directly, so the view must have
    // been opened first.
    engine::Canvas* CanvasOf(const std::string& path) {
        ui::BaseView* v = mgr->GetView(path);
        return v ? v->canvas : nullptr;
    }
};

TEST_F(UIManagerTest, OpensUnderTheRootOnTheUiLayerWithTheNextOrderAndDepth) {
    // The children start on layers 0 and 3, so finding both on 5 shows that the whole subtree is
    // moved, whatever layer the layout gave.
    Layout("test/nested", R"({"name": "nested", "components": [{"type": "Canvas"}, {"type": "BaseView"}],
                              "children": [{"name": "a", "layer": 0, "children": [{"name": "b", "layer": 3}]}]})");
    MakeViews(1);
    engine::GameObject* first = mgr->OpenView(Path(0));
    engine::GameObject* second = mgr->OpenView("test/nested");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->parent(), mgr->gameObject());
    EXPECT_EQ(CanvasOf(Path(0))->sortingOrder, 0);
    EXPECT_EQ(CanvasOf(Path(0))->planeDistance, 20000);
    EXPECT_EQ(CanvasOf("test/nested")->sortingOrder, 100);
    EXPECT_EQ(CanvasOf("test/nested")->planeDistance, 19900);
    EXPECT_EQ(CanvasOf("test/nested")->camera(), camera);
    EXPECT_EQ(second->Find("a/b")->layer(), 5);
    EXPECT_EQ(second->Find("a")->layer(), 5);
    // These are the values the next new view would get: two opens moved the order from 0 to 200
    // and the depth from 20000 to 19800.
    EXPECT_EQ(mgr->currentLayerOrder, 200);
    EXPECT_EQ(mgr->currentDepth, 19800);
    // Loaded through the resource manager, which keeps it under its path.
    EXPECT_EQ(res->_resDic.count("test/nested"), 1u);
}

TEST_F(UIManagerTest, SamePathTwiceGivesTheSameViewAndTwoOpensWithoutMovingTheOrder) {
    MakeViews(1);
    Watch(Path(0));
    engine::GameObject* a = mgr->OpenView(Path(0));
    // Taken after the first open, when the order is 100 and the depth 19900; the second open must
    // leave both as they are.
    const int order = mgr->currentLayerOrder;
    const float depth = mgr->currentDepth;
    engine::GameObject* b = mgr->OpenView(Path(0));
    EXPECT_EQ(a, b);
    EXPECT_EQ(mgr->currentLayerOrder, order);
    EXPECT_EQ(mgr->currentDepth, depth);
    ASSERT_EQ(notes.size(), 2u);
    // A repeated open still notifies, and both notifications carry the same BaseView component,
    // not its game object.
    for (auto& [type, body] : notes) {
        EXPECT_EQ(type, "open");
        EXPECT_EQ(body.get(), mgr->GetView(Path(0)));
    }
    // The frame lets any pending destruction finish before the children are counted.
    Frames(1);
    EXPECT_EQ(mgr->gameObject()->childCount(), 2u);  // the camera and one view
}

// The depth falls by 100 per open from 20000 and stops at -20000 (reached after 400 opens).
TEST_F(UIManagerTest, DepthFallsByTheIntervalAndStopsAtTheMinimum) {
    MakeViews(450);
    struct Case {
        int opens;
        float depth;
    };
    int opened = 0;
    // The count of opened views carries over between cases, so the cases must stay in rising
    // order: the second opens only views 1 to 199. Its depth is 20000 - 200 x 100 = 0. The order
    // does not stop with the depth and reaches 45000 after 450 opens.
    for (Case c : {Case{1, 19900}, Case{200, 0}, Case{399, -19900}, Case{400, -20000}, Case{450, -20000}}) {
        for (; opened < c.opens; ++opened) ASSERT_NE(mgr->OpenView(Path(opened)), nullptr);
        EXPECT_EQ(mgr->currentDepth, c.depth) << c.opens << " opens";
        EXPECT_EQ(mgr->currentLayerOrder, 100 * c.opens) << c.opens << " opens";
    }
    EXPECT_EQ(CanvasOf(Path(449))->planeDistance, -20000);
}

TEST_F(UIManagerTest, OpenThenCloseLeavesOrderTwoAndTheStartDepth) {
    MakeViews(3);
    Watch(Path(0));
    engine::GameObject* go = mgr->OpenView(Path(0));
    // The object is destroyed by the time of the last check, so go would dangle there; the weak
    // reference turns null instead.
    engine::WeakRef<engine::GameObject> ref(go);
    mgr->CloseView(Path(0));
    // The open adds 100 and the close takes off 98, which leaves 2.
    EXPECT_EQ(mgr->currentLayerOrder, 2);
    EXPECT_EQ(mgr->currentDepth, 20000);
    EXPECT_EQ(mgr->GetView(Path(0)), nullptr);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[1].first, "close");
    EXPECT_NE(notes[1].second, nullptr);
    Frames(1);
    EXPECT_EQ(ref.get(), nullptr);
    // n opens and n closes: the depth comes back, the order ends 2n higher.
    for (int i = 0; i < 3; ++i) mgr->OpenView(Path(i));
    // Starting from 2, three opens reach 302 and three closes take off 3 x 98 = 294, which leaves
    // 8.
    for (int i = 2; i >= 0; --i) mgr->CloseView(Path(i));
    EXPECT_EQ(mgr->currentDepth, 20000);
    EXPECT_EQ(mgr->currentLayerOrder, 8);
}

TEST_F(UIManagerTest, CloseHandlerThatClosesAgainDoesNotCountTwice) {
    MakeViews(1);
    // The observer re-enters CloseView while the outer close is still running. If the inner call
    // counted too, the order would end at 100 - 98 - 98 = -96 instead of 2.
    bus->RegisterObserver(Path(0), shell::NotifyHandler([this](const shell::INotificationPtr& n) {
        if (n->Type() == "close") mgr->CloseView(Path(0));
        return true;
    }));
    mgr->OpenView(Path(0));
    mgr->CloseView(Path(0));
    EXPECT_EQ(mgr->currentLayerOrder, 2);
    EXPECT_EQ(mgr->currentDepth, 20000);
}

TEST_F(UIManagerTest, PathsThatAreNotOpenChangeNothingButCloseStillReleases) {
    int releases = 0;
    // The handler is static and refers to a local of this test, so it must not stay installed;
    // ViewTest::TearDown clears it.
    UIManager::releaseUnusedAssets = [&] { ++releases; };
    Watch("test/none");
    mgr->HideView("test/none");
    mgr->CloseView("test/none");
    EXPECT_EQ(mgr->GetView("test/none"), nullptr);
    EXPECT_EQ(mgr->OpenView("test/none"), nullptr);  // no such layout
    EXPECT_TRUE(notes.empty());
    EXPECT_EQ(mgr->currentLayerOrder, 0);
    EXPECT_EQ(mgr->currentDepth, 20000);
    // The hide, the close, the look-up and the failed open together cause a single release.
    EXPECT_EQ(releases, 1);
    MakeViews(1);
    mgr->OpenView(Path(0));
    EXPECT_EQ(releases, 2);
    mgr->OpenView(Path(0));  // brought to front only
    EXPECT_EQ(releases, 2);
    mgr->CloseView(Path(0));
    EXPECT_EQ(releases, 3);
}

TEST_F(UIManagerTest, AViewWhoseLayoutIsMissingOrBrokenIsNotOpenedAndSaysWhy) {
    struct Case {
        const char* path;
        const char* layout;  // none: no file
        const char* said;
    };
    // The first case writes no file. The other two fail at different stages: one text does not
    // parse, the other parses but describes an impossible tree.
    const Case cases[] = {
        {"test/missing", nullptr, "test/missing"},
        {"test/notjson", "{\"name\": \"v\", ", "not valid JSON"},
        {"test/badtree", R"({"name": "v", "children": 3})", "\"children\" must be a list"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        if (k.layout) Layout(k.path, k.layout);
        // A new capture for each case keeps a message logged for an earlier path from satisfying
        // this one.
        bbtest::LogCapture cap;
        EXPECT_EQ(mgr->OpenView(k.path), nullptr);
        EXPECT_EQ(mgr->GetView(k.path), nullptr);
        EXPECT_TRUE(cap.Contains(k.said)) << cap.Joined();
        EXPECT_TRUE(cap.Contains(std::string("view ") + k.path + " cannot be opened")) << cap.Joined();
    }
    // Failed opens use up neither an order step nor a depth step.
    EXPECT_EQ(mgr->currentLayerOrder, 0);
    EXPECT_EQ(mgr->currentDepth, 20000);
}

TEST_F(UIManagerTest, SwitchBringsTheViewToFrontAndPushesTheNearerOnesBack) {
    bbtest::LogCapture cap;
    MakeViews(3);
    for (int i = 0; i < 3; ++i) mgr->OpenView(Path(i));
    // Before this call v0, v1 and v2 lie at 20000, 19900 and 19800 with orders 0, 100 and 200. v1
    // takes over v2's place and v2 moves back into the one v1 left; v0 was already behind v1 and
    // stays.
    mgr->OpenView(Path(1));
    EXPECT_EQ(CanvasOf(Path(1))->planeDistance, 19800);
    EXPECT_EQ(CanvasOf(Path(1))->sortingOrder, 200);
    EXPECT_EQ(CanvasOf(Path(2))->planeDistance, 19900);
    EXPECT_EQ(CanvasOf(Path(2))->sortingOrder, 100);
    EXPECT_EQ(CanvasOf(Path(0))->planeDistance, 20000);
    EXPECT_EQ(CanvasOf(Path(0))->sortingOrder, 0);
    EXPECT_TRUE(cap.Contains("switch ui depth:19900,ui name:v0,depth:20000")) << cap.Joined();
    // The front view again: nothing moves.
    mgr->OpenView(Path(1));
    EXPECT_EQ(CanvasOf(Path(1))->planeDistance, 19800);
    EXPECT_EQ(CanvasOf(Path(2))->planeDistance, 19900);
    EXPECT_EQ(CanvasOf(Path(0))->planeDistance, 20000);
}

// Hiding puts the whole subtree on layer 0 but keeps the view registered, so opening it again
// returns the same object on layer 5 and sends another "open".
TEST_F(UIManagerTest, HiddenViewStaysOpenOffTheUiLayerAndComesBack) {
    Layout("test/h", R"({"name": "h", "components": [{"type": "Canvas"}, {"type": "BaseView"}],
                         "children": [{"name": "child"}]})");
    Watch("test/h");
    engine::GameObject* go = mgr->OpenView("test/h");
    mgr->HideView("test/h");
    EXPECT_EQ(go->layer(), 0);
    EXPECT_EQ(go->Find("child")->layer(), 0);
    EXPECT_EQ(mgr->GetView("test/h")->gameObject(), go);
    EXPECT_EQ(mgr->OpenView("test/h"), go);
    EXPECT_EQ(go->Find("child")->layer(), 5);
    ASSERT_EQ(notes.size(), 3u);
    EXPECT_EQ(notes[1].first, "hide");
    EXPECT_EQ(notes[2].first, "open");
}

TEST_F(UIManagerTest, ErrorViewOpensOnlyWhileLoggingIsOn) {
    // Must come before the capture below is created, because its lifetime is what switches logging
    // on. The request is dropped without using up an order step.
    mgr->OpenErroView("disk full");
    EXPECT_EQ(mgr->GetView(ui::ErrorView::PATH), nullptr);
    EXPECT_EQ(mgr->currentLayerOrder, 0);
    bbtest::LogCapture cap;  // logging on
    mgr->OpenErroView("disk full");
    auto* view = mgr->GetView<ui::ErrorView>(ui::ErrorView::PATH);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->strDesc, nullptr);
    EXPECT_EQ(view->strDesc->text(), "disk full");
}

TEST_F(UIManagerTest, ScalersAreResetHalfASecondAfterResuming) {
    MakeViews(1);
    mgr->OpenView(Path(0));
    ui::BaseView* v = mgr->GetView(Path(0));
    ASSERT_NE(v->canvasScaler, nullptr);
    // Zero serves as a marker: the reset writes 1, so the value tells whether it has run.
    v->canvasScaler->matchWidthOrHeight = 0;
    mgr->OnApplicationPause(true);
    // A frame lasts 0.02 s, so 40 frames make 0.8 s. That is well past the half second and shows
    // that pausing alone starts no reset.
    Frames(40);
    EXPECT_EQ(v->canvasScaler->matchWidthOrHeight, 0);
    engine::Input::InjectApplicationPause(true);  // the engine's report reaches the manager
    engine::Input::InjectApplicationPause(false);
    Frames(24);  // 0.48 s
    EXPECT_EQ(v->canvasScaler->matchWidthOrHeight, 0);
    // Two more frames bring the time since resuming to 0.52 s, just past the limit.
    Frames(2);
    EXPECT_EQ(v->canvasScaler->matchWidthOrHeight, 1);
}

TEST_F(UIManagerTest, RaycastHitsTheViewBoxOnceItIsSized) {
    bbtest::LogCapture cap;
    mgr->OpenErroView("x");
    ui::BaseView* v = mgr->GetView(ui::ErrorView::PATH);
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->boxCollider, nullptr);
    v->boxCollider->size = {10, 10, 1};  // away from the point below until sized
    EXPECT_EQ(mgr->GetRaycastHit(40, 40).gameObject, nullptr);
    // The collider takes its size from the root during the following frames, not inside the open
    // call.
    Frames(3);
    EXPECT_TRUE(v->colliderSized());
    // The root's rect: the screen in canvas units (640x400 at a scale of 0.5).
    EXPECT_NEAR(v->boxCollider->size.x, 1280, 0.5);
    EXPECT_NEAR(v->boxCollider->size.y, 800, 0.5);
    engine::RaycastHit hit = mgr->GetRaycastHit(40, 40);
    EXPECT_EQ(hit.gameObject, v->gameObject());
}

TEST_F(UIManagerTest, OnlyTheUntypedFormResetsTheRotation) {
    // Both views share a layout turned by 30, so a difference between them can come only from the
    // form of OpenView used.
    const char* json = R"({"name": "r", "rect": {"localRotation": 30}, "components": [{"type": "Canvas"}, {"type": "BaseView"}]})";
    Layout("test/r1", json);
    Layout("test/r2", json);
    engine::GameObject* plain = mgr->OpenView("test/r1");
    auto* typed = mgr->OpenView<ui::BaseView>("test/r2");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(plain->GetComponent<engine::RectTransform>()->localRotation(), 0);
    EXPECT_EQ(typed->GetComponent<engine::RectTransform>()->localRotation(), 30);
}

TEST_F(UIManagerTest, RayHitsTheFrontViewAndFollowsBringingToFront) {
    // Stretched anchors with no size delta make both views fill the screen. Both boxes then cover
    // (320, 200), the centre of 640x400, and only the depth decides which is hit.
    const char* json = R"({"name": "m", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        "components": [{"type": "Canvas"}, {"type": "BoxCollider"}, {"type": "BaseView"}]})";
    Layout("test/a", json);
    Layout("test/b", json);
    engine::GameObject* a = mgr->OpenView("test/a");
    engine::GameObject* b = mgr->OpenView("test/b");
    Frames(3);
    EXPECT_EQ(mgr->GetRaycastHit(320, 200).gameObject, b);
    // The two swap places: a moves from 20000 to 19900 and b from 19900 to 20000.
    mgr->OpenView("test/a");
    EXPECT_EQ(mgr->GetRaycastHit(320, 200).gameObject, a);
    mgr->CloseView("test/a");
    // The closed view's object, with its collider, goes away in this frame.
    Frames(1);
    EXPECT_EQ(mgr->GetRaycastHit(320, 200).gameObject, b);
}

TEST_F(UIManagerTest, QuitGoesToTheAppsHandler) {
    int quits = 0;
    // The handler and the quit flag are both static; TearDown resets them so that the next test
    // starts with neither.
    UIManager::quitHandler = [&] { ++quits; };
    mgr->OnQuit();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(UIManager::quitRequested());
}

TEST_F(UIManagerTest, ViewDestroyedBehindItsBackIsOpenedAfresh) {
    MakeViews(1);
    engine::GameObject* go = mgr->OpenView(Path(0));
    // This bypasses CloseView, so the manager has to find out by itself that the view is gone.
    // After the next frame go dangles and must not be used.
    engine::GameObject::Destroy(go);
    Frames(1);
    EXPECT_EQ(mgr->GetView(Path(0)), nullptr);
    engine::GameObject* again = mgr->OpenView(Path(0));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(mgr->GetView(Path(0)), nullptr);
}

}  // namespace
