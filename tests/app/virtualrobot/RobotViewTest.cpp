// The robot view from its packaged layout: a run of worked example 1 from its file at three
// moments (English and Chinese), the lights, dragging the robot and the buttons, driven as a
// child would use them.
#include "app/virtualrobot/RobotView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/virtualrobot/VirtualRobotService.h"
#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Text.h"
#include "resources/ResMgr.h"
#include "shell/Facade.h"
#include "sim/ProgramPlayer.h"
#include "support/UiTestSupport.h"
#include "ui/LocalizationController.h"
#include "ui/ToastView.h"
#include "ui/ViewScripts.h"

namespace {

using namespace bbtest::tree;
using bbtest::CompareWithReference;
using app::virtualrobot::RobotView;
using app::virtualrobot::VirtualRobotService;

// Drives the robot view with injected pointer events and compares what it shows with the state of
// VirtualRobotService. The fixture builds the view on a canvas over the maze world, and the tests
// either run a compiled program through the service, set the live robot directly or press the
// view's buttons. Changes reach the screen as frames are pumped, so a test runs frames between an
// action and its checks. Toasts are caught in a list instead of being drawn.
class RobotViewTest : public bbtest::UiTest {
protected:
    // The order matters: the language is set and the world chosen before the view is created. A
    // fatal failure here makes GoogleTest skip the test body, so the tests can use the view
    // without a null check.
    void SetUp() override {
        width = 700;
        height = 640;
        UiTest::SetUp();
        engine::GameObject::Create("Facade")->AddComponent<shell::Facade>();
        engine::GameObject::Create("ResMgr")->AddComponent<resources::ResMgr>();
        auto* lang = engine::GameObject::Create("LocalizationController")->AddComponent<ui::LocalizationController>();
        lang->SetLanguage(language);
        compiler = engine::GameObject::Create("download")->AddComponent<download::ScratchDownloadController>();
        service = engine::GameObject::Create("VirtualRobotService")->AddComponent<VirtualRobotService>();
        // Toasts are drawn by the scripts; here they are only kept.
        ui::ViewScripts::SetFinder([this](const std::string& path) -> ui::ScriptCall {
            // Only the toast script is answered. Every other path gets an empty ScriptCall.
            if (path != ui::ToastView::TOAST_VIEW_PLAY_EFF_B) return {};
            // at() and std::get throw if the toast comes without a first argument or with one that
            // is not a string, so a changed call shows up as a failure.
            return [this](const std::vector<ui::ScriptArg>& args) { toasts.push_back(std::get<std::string>(args.at(0))); };
        });
        ASSERT_TRUE(service->ChooseWorld("maze"));
        auto* canvas = MakeCanvas("canvas");
        std::string err;
        view = RobotView::Create(canvas->gameObject(), &err);
        ASSERT_NE(view, nullptr) << err;
        Frames(2);
    }
    void TearDown() override {
        // The finder holds a pointer to this fixture, so it must go before the fixture does. Left
        // in place, a later toast would write to a destroyed list.
        ui::ViewScripts::SetFinder(nullptr);
        UiTest::TearDown();
    }
    std::string LastToast() const { return toasts.empty() ? "" : toasts.back(); }
    // A missing label becomes "<no text>", so the comparison fails with a readable message instead
    // of a crash.
    std::string Shown(engine::Text* t) { return t ? t->text() : "<no text>"; }
    engine::Vector2 RobotOnScreen() {
        return engine::RectTransformUtility::WorldToScreenPoint(camera, view->robot->position());
    }
    // Presses, moves in four equal steps and releases, with a frame after each event. From x 100
    // to x 200 the moves land on 125, 150, 175 and 200, so the pointer is already at the target
    // when it is released.
    void Drag(engine::Vector2 from, engine::Vector2 to) {
        engine::Input::InjectPointerDown(from);
        Frames(1);
        for (int i = 1; i <= 4; ++i) {
            // The multiplication comes before the division to keep the sum in floating point.
            // Written as i / 4 first, it would be 0 for the first three steps.
            engine::Input::InjectPointerMove({from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4});
            Frames(1);
        }
        engine::Input::InjectPointerUp(to);
        Frames(1);
    }
    // Press and release fall in separate frames, and the last frame runs before returning, so
    // callers can check the effect at once.
    void Tap(engine::RectTransform* rt) {
        auto p = engine::RectTransformUtility::WorldToScreenPoint(camera, rt->position());
        engine::Input::InjectPointerDown(p);
        Frames(1);
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    std::string language = "English";
    std::vector<std::string> toasts;
    // The fixture does not delete these three. They are set in SetUp and are null before it.
    download::ScratchDownloadController* compiler = nullptr;
    VirtualRobotService* service = nullptr;
    RobotView* view = nullptr;
};

// Pictures in each language: "robot_view_example1_<moment>" (English), "..._zh" (Chinese).
class RobotViewPictureTest : public RobotViewTest, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {
protected:
    // GoogleTest constructs the fixture before it calls SetUp, which hands the language to the
    // LocalizationController. Setting it after the base SetUp would be too late for the view.
    RobotViewPictureTest() { language = GetParam().first; }
    std::string Picture(const std::string& moment) const {
        return "robot_view_example1_" + moment + GetParam().second;
    }
};

}  // namespace

TEST_P(RobotViewPictureTest, WorkedExampleOneFromItsFileAtThreeMoments) {
    using ui::LocalizationController;
    // The maze's line ahead, nothing near: the distance sensor (a code-0 record) reads 80, so the
    // robot drives on for the second's wait.
    sim::SimWorld world = service->world();
    world.readings[0] = {{0.0, 80.0}};
    // The world was edited in a local copy, so the service sees the new reading only once it is
    // handed back.
    service->UseWorld(world, "maze");
    Frames(1);
    EXPECT_EQ(view->FloorElements(), world.obstacles.size() + world.grey.size());
    // The reading of 80 is not less than 20, so the StopMove is skipped and the robot is still
    // moving during the wait.
    auto program = Program({Move(0, 50), If(Less(Distance(0), 0, nullptr, 20), StopMove()), Wait(1)});
    ASSERT_TRUE(service->RunFile(compiler->GetCompiledInstructionBytes("Program", program.get())));

    Frames(1);
    renderer->Render();
    EXPECT_EQ(Shown(view->status), LocalizationController::Get("ui.robot_view.running_1x"));
    EXPECT_EQ(Shown(view->greyValue), "80") << "on the line";
    EXPECT_EQ(CompareWithReference(*renderer, Picture("start")), "");

    Frames(25);  // half a second: half way through the wait, 25 cm on
    renderer->Render();
    // One frame before the first picture and 25 since make 26 frames of 0.02 s, or 0.52 s. At 50
    // cm a second from x = -120 that is 26 cm, so x is about -94.
    EXPECT_NEAR(service->RobotNow().x, -120 + 50 * 0.52, 1.5);
    const auto r = service->RobotNow();
    const double ahead = world.DistanceAlong(r.x, r.y, r.heading);
    EXPECT_GT(ahead, 200);
    // The view shows the distance measured in the world from where the robot stands, rounded to
    // whole centimetres, and not the fixed 80 that the program reads.
    EXPECT_EQ(Shown(view->distanceValue), std::to_string(int(std::round(ahead))) + " cm");
    EXPECT_EQ(CompareWithReference(*renderer, Picture("middle")), "");

    // This brings the run to 66 frames, or 1.32 s, which is past the one-second wait that ends the
    // program.
    Frames(40);
    EXPECT_FALSE(service->FilePlaying());
    renderer->Render();
    EXPECT_EQ(Shown(view->status), LocalizationController::Get("ui.robot_view.ready"));
    EXPECT_NEAR(service->RobotNow().x, -120 + 50 * 1.05, 1) << "the robot stays where the program left it";
    EXPECT_EQ(CompareWithReference(*renderer, Picture("end")), "");
}

// The second value is the suffix of the picture's name. An empty one starts with the terminating
// zero, which counts as false and names the test "English".
INSTANTIATE_TEST_SUITE_P(Languages, RobotViewPictureTest,
                         ::testing::Values(std::pair{"English", ""}, std::pair{"ChineseSimplified", "_zh"}),
                         [](const auto& info) { return std::string(info.param.second[0] ? "Chinese" : "English"); });

TEST_F(RobotViewTest, LightsSuctionSoundAndTextShowWhatTheRobotDoes) {
    // Eye light green, neck turned 45, a sound; the LED strips and the rest through the live robot.
    std::string why;
    ASSERT_TRUE(service->StartRobot(&why)) << why;  // no connection needed to act on the live robot
    // This is a copy, so none of the changes below count until SetLiveRobot puts it back. The four
    // lights get four different colours, so a light wired to the wrong element fails its check.
    sim::SimRobot r = service->RobotNow();
    r.eyeLed.color = 2;
    r.bottomLed.color = 3;
    r.wheelLed.color = 4;
    r.neckLed.color = 1;
    r.neckHorizontal = 45;
    r.suction = true;
    r.sounds = {"hello"};
    r.display = "Hi!";
    service->robot()->SetLiveRobot(r);
    Frames(1);
    EXPECT_EQ(view->eyeLed->color(), RobotView::LedColor(2));
    EXPECT_EQ(view->bottomLed->color(), RobotView::LedColor(3));
    EXPECT_EQ(view->wheelLeft->color(), RobotView::LedColor(4));
    EXPECT_EQ(view->wheelRight->color(), RobotView::LedColor(4));
    EXPECT_EQ(view->neckLed->color(), RobotView::LedColor(1));
    ASSERT_EQ(view->lightSwatches.size(), 4u);
    // The swatches have an order of their own: the first shows the eye light and the last the
    // wheel light.
    EXPECT_EQ(view->lightSwatches[0]->color(), RobotView::LedColor(2));
    EXPECT_EQ(view->lightSwatches[3]->color(), RobotView::LedColor(4));
    EXPECT_FLOAT_EQ(view->neck->localRotation(), 45);
    EXPECT_EQ(Shown(view->soundValue), "hello");
    EXPECT_EQ(Shown(view->displayValue), "Hi!");
    EXPECT_EQ(Shown(view->suctionValue), "On");
    // The first angle is the horizontal one set above. The second was left alone and stays at 0.
    EXPECT_EQ(Shown(view->neckValue), "45° / 0°");
    renderer->Render();
    EXPECT_EQ(CompareWithReference(*renderer, "robot_view_lights"), "");
    service->StopRobot();
}

TEST_F(RobotViewTest, DraggingTheRobotPlacesItAndStartAgainPutsItBack) {
    const auto start = service->RobotNow();
    const engine::Vector2 from = RobotOnScreen();
    // scale() turns centimetres into screen pixels: at a scale of 2, 40 cm would be a drag of 80
    // pixels.
    const float px = 40 * view->scale();  // 40 cm to the right
    Drag(from, {from.x + px, from.y});
    EXPECT_NEAR(service->RobotNow().x, start.x + 40, 1);
    EXPECT_NEAR(service->RobotNow().y, start.y, 1);

    // A drag that does not start on the robot moves nothing; nor does a drop into a wall.
    const auto placed = service->RobotNow();
    // The robot has moved, so its place on screen is read again. A press at the old point would
    // miss it.
    const engine::Vector2 at = RobotOnScreen();
    Drag({at.x, at.y + 60}, {at.x + 60, at.y + 60});
    EXPECT_NEAR(service->RobotNow().x, placed.x, 0.01);
    Drag(at, {at.x, at.y + 33 * view->scale()});  // onto the first inner wall
    // This drag did start on the robot, so an unchanged y means that the drop itself was refused.
    EXPECT_NEAR(service->RobotNow().y, placed.y, 0.01);

    Tap(view->resetButton->rectTransform());
    // Reset goes back to the starting place, 40 cm left of where the first drag put the robot, and
    // not to the last valid drop.
    EXPECT_NEAR(service->RobotNow().x, start.x, 0.01);
}

TEST_F(RobotViewTest, StepAndSpeedButtonsControlAFileRun) {
    // The waits add up to four seconds, which keeps the program running while the buttons are
    // tapped.
    auto program = Program({Move(0, 50), Wait(1), StopMove(), Wait(3)});
    ASSERT_TRUE(service->RunFile(compiler->GetCompiledInstructionBytes("Program", program.get())));
    Tap(view->stepButton->rectTransform());  // holds the run
    const auto held = service->player()->executor().executed();
    Frames(20);
    EXPECT_EQ(service->player()->executor().executed(), held);
    EXPECT_EQ(Shown(view->status), "One step at a time");
    Tap(view->stepButton->rectTransform());
    // The first tap only held the run. Each tap after that carries out exactly one more
    // instruction, even though the tap itself spans two frames.
    EXPECT_EQ(service->player()->executor().executed(), held + 1);
    Tap(view->speed2Button->rectTransform());
    // Choosing a speed also ends stepping, so the run goes on by itself.
    EXPECT_FALSE(service->stepping());
    EXPECT_EQ(service->speed(), 2);
    Frames(1);
    EXPECT_EQ(Shown(view->status), "Running fast (2×)");
}

TEST_F(RobotViewTest, ThePlayAreaButtonGoesThroughTheShippedWorlds) {
    EXPECT_EQ(Shown(view->worldLabel), "Play area: Maze");
    const auto names = VirtualRobotService::WorldNames();
    ASSERT_EQ(names, (std::vector<std::string>{"box", "empty", "maze"}));
    // The button follows the order of WorldNames() and wraps round. The maze is last, so the next
    // world is the box, and two more taps pass through the empty one and back to the maze.
    Tap(view->worldButton->rectTransform());
    EXPECT_EQ(service->worldName(), "box");
    Frames(1);
    EXPECT_EQ(Shown(view->worldLabel), "Play area: A box");
    // The floor is rebuilt for the new world, so nothing of the maze may be left in the count.
    EXPECT_EQ(view->FloorElements(), service->world().obstacles.size() + service->world().grey.size());
    Tap(view->worldButton->rectTransform());
    Tap(view->worldButton->rectTransform());
    EXPECT_EQ(service->worldName(), "maze");
    // A world of a teacher's own is called by its name.
    service->UseWorld(service->world(), "classroom");
    Frames(1);
    EXPECT_EQ(Shown(view->worldLabel), "Play area: classroom");
}

TEST_F(RobotViewTest, SaveTheStepsWritesTheTraceToTheDocumentsAndSaysWhere) {
    // Nothing has run yet: the child is told to run a program first, and nothing is written.
    Tap(view->saveStepsButton->rectTransform());
    // Either a missing or an empty directory will do. The existence check comes first because
    // is_empty throws on a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(VirtualRobotService::TraceDirectory()) &&
                 !std::filesystem::is_empty(VirtualRobotService::TraceDirectory()));
    EXPECT_EQ(LastToast(), ui::LocalizationController::Get("ui.virtual_robot.trace_none"));

    auto program = Program({Move(0, 50), Wait(1), StopMove()});
    ASSERT_TRUE(service->RunFile(compiler->GetCompiledInstructionBytes("Robot dance", program.get())));
    // 60 frames are 1.2 s, enough for the one-second wait and the stop after it.
    Frames(60);
    ASSERT_FALSE(service->FilePlaying());
    Tap(view->saveStepsButton->rectTransform());
    std::vector<std::filesystem::path> written;
    for (const auto& e : std::filesystem::directory_iterator(VirtualRobotService::TraceDirectory())) written.push_back(e.path());
    ASSERT_EQ(written.size(), 1u);
    // The file is named after the program, with the space turned into an underscore. What follows
    // the hyphen is left open.
    EXPECT_EQ(written[0].filename().string().rfind("Robot_dance-", 0), 0u) << written[0];
    // Both sides are parsed, so layout and the order of keys make no difference.
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(written[0])), nlohmann::json::parse(service->TraceJson()));
    std::string said = ui::LocalizationController::Get("ui.virtual_robot.trace_saved");
    // If the text had no "{0}", find would return npos and replace would throw, so a translation
    // that loses the placeholder fails here.
    said.replace(said.find("{0}"), 3, VirtualRobotService::TraceDirectory());  // the data directory here, not under HOME
    EXPECT_EQ(LastToast(), said);
}
