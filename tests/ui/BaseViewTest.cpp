/*
 * Opens small JSON layouts through the view manager and checks what a BaseView sets up for itself
 * and reports to its listeners. A layout is registered under a path, the manager builds the view
 * from it, and Frames() then moves time on, so many results depend on how many frames have run.
 * Pointer input is injected between frames and shows in the callbacks after the next one.
 */
#include "ui/BaseView.h"

#include "platform/engine/input/Input.h"
#include "platform/engine/physics/BoxCollider.h"
#include "platform/engine/ui/Canvas.h"
#include "ui/ViewTestEnv.h"

namespace {

class BaseViewTest : public bbtest::ViewTest {
protected:
    // Gives null both when the view did not open and when its root has no BaseView, so callers
    // assert the result before use.
    ui::BaseView* Open(const std::string& json) {
        Layout("test/view", json);
        engine::GameObject* go = mgr->OpenView("test/view");
        return go ? go->GetComponent<ui::BaseView>() : nullptr;
    }
};

TEST_F(BaseViewTest, BindsItsCanvasToTheUiCameraAndScalesByHeight) {
    Layout("test/typed", R"({"name": "typed", "components": [{"type": "Canvas"},
        {"type": "CanvasScaler", "matchWidthOrHeight": 0}, {"type": "BaseView"}]})");
    // The typed form leaves the binding to the view itself.
    auto* v = mgr->OpenView<ui::BaseView>("test/typed");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->canvas, nullptr);
    EXPECT_EQ(v->canvas->camera(), camera);
    ASSERT_NE(v->canvasScaler, nullptr);
    // The layout asks for 0, so the 1 can come only from the view, which overrides it.
    EXPECT_EQ(v->canvasScaler->matchWidthOrHeight, 1);
    EXPECT_TRUE(v->canvasScaler->enabled());
}

TEST_F(BaseViewTest, ColliderTakesTheViewsSizeTwoFramesAfterStart) {
    auto* v = Open(R"({"name": "v", "rect": {"sizeDelta": [300, 200]},
        "components": [{"type": "Canvas"}, {"type": "BoxCollider", "size": [1, 1, 1]}, {"type": "BaseView"}],
        "children": [{"name": "inner", "rect": {"sizeDelta": [40, 40]}, "components": [{"type": "BoxCollider"}]}]})");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->boxCollider, nullptr);
    Frames(2);
    // After two frames the collider still has the layout's size of 1; the third frame sets it.
    EXPECT_FALSE(v->colliderSized());
    EXPECT_EQ(v->boxCollider->size.x, 1);
    Frames(1);
    EXPECT_TRUE(v->colliderSized());
    // A root canvas is driven to the screen in canvas units, whatever the layout said.
    engine::Rect r = v->GetComponent<engine::RectTransform>()->rect();
    EXPECT_EQ(v->boxCollider->size.x, r.width);
    EXPECT_EQ(v->boxCollider->size.y, r.height);
    // The inner collider gives no size in the layout and keeps 100, although its own rect is 40
    // wide.
    EXPECT_EQ(v->gameObject()->Find("inner")->GetComponent<engine::BoxCollider>()->size.x, 100);  // only the root's
}

TEST_F(BaseViewTest, CallbackListsFollowTheFrameAndThePointers) {
    auto* v = Open(BareView("v"));
    ASSERT_NE(v, nullptr);
    int updates = 0, downs = 0, ups = 0, many = 0;
    v->onUpdateHandler.Add([&] { ++updates; });
    v->getMouseButtonDown.Add([&] { ++downs; });
    v->getMouseButtonUp.Add([&] { ++ups; });
    v->manyFingerTouchHandler.Add([&] { ++many; });
    Frames(2);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(downs + ups + many, 0);
    engine::Input::InjectPointerDown({100, 100}, 0);
    Frames(1);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(many, 0);
    engine::Input::InjectPointerDown({200, 100}, 1);
    Frames(2);
    EXPECT_EQ(downs, 1);  // only the primary pointer counts
    EXPECT_EQ(many, 2);   // while two touches are down
    engine::Input::InjectPointerUp({200, 100}, 1);
    engine::Input::InjectPointerUp({100, 100}, 0);
    Frames(2);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(many, 2);
    // Each frame counts once, whatever the pointers do: 2 + 1 + 2 + 2 = 7.
    EXPECT_EQ(updates, 7);
}

}  // namespace
