// The editor end to end, on the hand-driven loop, against the in-process virtual robot on
// loopback: the child connects, opens a new project, builds a program by dragging blocks out of
// the palette, runs it live (each block lights in turn), stops the robot, saves, reopens and
// sends the program; the virtual robot runs the sent file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "connection/ScanningView.h"
#include "download/ScratchDownloadController.h"
#include "editor/blocks/InstructionRunningStateIndicator.h"
#include "editor/blocks/MainProgramInstructionItem.h"
#include "download/TreeBuilders.h"
#include "editor/dialogs/DownloadProjectView.h"
#include "editor/dialogs/OpenProjectView.h"
#include "editor/dialogs/ProjectItem.h"
#include "editor/dialogs/SaveProjectView.h"
#include "editor/drag/AdsorbCollider.h"
#include "editor/views/AutoDestroyTipsView.h"
#include "editor/kinds/CompareLessThanInstructionItem.h"
#include "editor/kinds/MoveItem.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Toggle.h"
#include "program/ScratchProgrammingProxy.h"
#include "resources/ResUtil.h"
#include "support/AppScreens.h"
#include "ui/Localization.h"

namespace {

namespace fs = std::filesystem;
using editor::blocks::InstructionItemBase;
using editor::drag::AdsorbCollider;
using editor::drag::AdsorbColliderType;
using editor::workspace::ScratchProgrammingView;
using engine::Vector2;

class EditorEndToEndTest : public bbtest::AppScreensTest {
protected:
    engine::GameObject* E(const std::string& path) const { return view->gameObject()->Find(path); }
    static Vector2 TopLeft(engine::RectTransform* r) {
        engine::Vector3 c[4];
        r->GetWorldCorners(c);
        return {c[1].x, c[1].y};
    }
    static AdsorbCollider* Area(InstructionItemBase* b, AdsorbColliderType kind) {
        for (auto* a : b->gameObject()->GetComponentsInChildren<AdsorbCollider>(true))
            if (a->instructionItemBase == b && a->adsorbColliderType == kind) return a;
        return nullptr;
    }
    std::vector<InstructionItemBase*> Blocks() const {
        std::vector<InstructionItemBase*> out;
        for (auto* b : view->blockRoot()->gameObject()->GetComponentsInChildren<InstructionItemBase>(true))
            if (!b->gameObject()->IsDestroyPending()) out.push_back(b);
        return out;
    }
    void Move(Vector2 to, int steps) {
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            pointer = {pointer.x + (to.x - pointer.x) * t, pointer.y + (to.y - pointer.y) * t};
            engine::Input::InjectPointerMove(pointer);
            Frames(1);
        }
    }
    // Opens the category, grabs the template of `code` and lets go of the new block with its
    // top-left corner on `to` (a child never lands exactly: a few pixels off).
    InstructionItemBase* FromPalette(const std::string& category, int32_t code, Vector2 to) {
        Tap(E("Categories/" + category + "Toggle"));
        InstructionItemBase* tmpl = nullptr;
        if (auto* panel = E(category + "ModulePanel"))
            for (auto* b : panel->GetComponentsInChildren<InstructionItemBase>())
                if (b->instructionItemType == code) tmpl = b;
        EXPECT_NE(tmpl, nullptr) << category << " " << code;
        if (!tmpl) return nullptr;
        const auto before = Blocks();
        pointer = TopLeft(tmpl->rectTransform()) + Vector2{20, -20};
        engine::Input::InjectPointerDown(pointer);
        Frames(1);
        Move(pointer + Vector2{0, -14}, 1);
        InstructionItemBase* made = nullptr;
        for (auto* b : Blocks())
            if (std::find(before.begin(), before.end(), b) == before.end()) made = b;
        EXPECT_NE(made, nullptr);
        if (!made) return nullptr;
        const Vector2 grip = pointer - TopLeft(made->rectTransform());
        Move(to + Vector2{4, -3} + grip, 10);
        Frames(2);
        engine::Input::InjectPointerUp(pointer);
        Frames(2);
        return made;
    }
    // Taps a number field and types `digits` on the keyboard as a child at a desktop would (the
    // field's old text cleared first), then Enter closes the keypad.
    void TypeNumber(engine::Button* field, const std::string& digits) {
        ASSERT_NE(field, nullptr);
        Tap(field->gameObject());
        for (int i = 0; i < 8; ++i) engine::Input::InjectKey(engine::KeyCode::Backspace);
        engine::Input::InjectText(digits);
        engine::Input::InjectKey(engine::KeyCode::Return);
        Frames(2);
    }
    std::string Tip() const {
        auto* tip = ui::UIManager::instance()->GetView<editor::views::AutoDestroyTipsView>(editor::views::AutoDestroyTipsView::PATH);
        return tip && tip->gameObject()->layer() == engine::LAYER_UI && tip->tipsText ? tip->tipsText->text() : "";
    }
    static bool Lit(InstructionItemBase* b) { return b->runningStateIndicator() && b->runningStateIndicator()->isRunning(); }

    // A W0 on loopback whose firmware is the package's: no upgrade offer comes over the editor.
    void StartCurrentRobot() {
        sim::RobotConfig cfg;
        cfg.kind = sim::RobotKind::Cerida;
        cfg.machineType = 8;
        cfg.firmwareVersion = {4, 8, 2, 0};
        cfg.discoveryPort = cfg.tcpPort = cfg.dataPort = cfg.filePort = 0;
        cfg.replyPort = replyPort;
        robot = std::make_unique<sim::VirtualRobot>(cfg);
        std::string why;
        ASSERT_TRUE(robot->Start(&why)) << why;
        run->Override(protocol::NetSettings::BROADCAST_PORT_KEY, std::to_string(robot->ports().discovery));
        run->Override(protocol::NetSettings::TCP_PORT_KEY, std::to_string(robot->ports().tcp));
        run->Override(protocol::NetSettings::ROBOT_DATA_PORT_KEY, std::to_string(robot->ports().data));
        run->Override("host_file_port", std::to_string(robot->ports().file));
    }

    ScratchProgrammingView* view = nullptr;
    Vector2 pointer{};
};

TEST_F(EditorEndToEndTest, BuildRunSaveReopenAndSendAProgramThatTheRobotRuns) {
    StartCurrentRobot();
    app::EntryOptions opts = DefaultOptions();
    opts.desktopHost = true;  // messages to the robot go out through the host, as in the app
    StartApp(1280, 800, "English", opts);
    Tap(HomeElement("Actions/ConnectBtn"));
    auto* scanning = ui::UIManager::instance()->GetView<connection::ScanningView>(connection::ScanningView::PATH);
    ASSERT_NE(scanning, nullptr);
    Tap(scanning->hotspotBtn->gameObject());
    ASSERT_TRUE(Pump([&] { return Status()->state() == app::ConnectionStatus::State::Connected; }));

    Tap(HomeElement("Actions/NewProjectBtn"));
    view = ScratchProgrammingView::Current();
    ASSERT_NE(view, nullptr);
    Frames(3);
    EXPECT_TRUE(view->connected());
    editor::blocks::MainProgramInstructionItem* head = view->headBlock();
    ASSERT_NE(head, nullptr);

    // Head -> move forward -> If (distance sensor) { move } : dragged out of the palette.
    auto* move = FromPalette("Move", 1001, TopLeft(Area(head, AdsorbColliderType::Subsequent)->rectTransform()));
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(head->subsequentInstructionItem(), move);
    auto* branch = FromPalette("Logic", 4001, TopLeft(Area(move, AdsorbColliderType::Subsequent)->rectTransform()));
    ASSERT_NE(branch, nullptr);
    ASSERT_EQ(move->subsequentInstructionItem(), branch);
    auto* sensor = FromPalette("Special", 3004, TopLeft(Area(branch, AdsorbColliderType::ConditionAcceptor)->rectTransform()));
    ASSERT_NE(sensor, nullptr);
    ASSERT_EQ(branch->ifConditionInstructionItem(), sensor);
    auto* inner = FromPalette("Move", 1001, TopLeft(Area(branch, AdsorbColliderType::IfTrue)->rectTransform()));
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(branch->ifTrueInstructionItem(), inner);
    EXPECT_FALSE(view->isMainPanelEmpty());

    // A live run: each block lights in turn, the chain completes.
    Tap(E("TopBar/Buttons/ExecuteBtn"));
    auto done = [&] { return program::ScratchProgrammingProxy::IsInstructionChainExecuteComplete(head->mainProgramInstruction.get()); };
    std::vector<InstructionItemBase*> order;
    for (int i = 0; i < 400 && (i == 0 || !done()); ++i) {
        for (auto* b : {move, branch, sensor, inner})
            if (Lit(b) && std::find(order.begin(), order.end(), b) == order.end()) order.push_back(b);
        Frames(1);
    }
    EXPECT_TRUE(done());
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], move);
    EXPECT_EQ(order[1], branch);
    for (auto* b : {move, branch, sensor, inner}) EXPECT_FALSE(Lit(b));

    // Stop reaches the robot: the stop message (code pair 36 1).
    auto stops = [&] {
        int n = 0;
        for (const auto& f : robot->Received())
            if (f.first == 36 && f.second == 1) ++n;
        return n;
    };
    const int before = stops();
    Tap(E("TopBar/Buttons/StopBtn"));
    ASSERT_TRUE(Pump([&] { return stops() > before; }, 3000));

    // The program as it was built, compiled.
    auto* dc = download::ScratchDownloadController::instance();
    ASSERT_NE(dc, nullptr);
    const int16_t firstSlot = dc->CurrentRefIndex();  // the value slots continue from compile to compile
    const std::vector<uint8_t> built = dc->GetCompiledInstructionBytes("Program", view->AssembleMainProgram().get());
    const std::string text = view->GetCurrentProjectJsonString();

    // Save, a new empty project, reopen.
    using editor::dialogs::DownloadProjectView;
    using editor::dialogs::OpenProjectView;
    using editor::dialogs::SaveProjectView;
    auto* ui = ui::UIManager::instance();
    Tap(E("TopBar/Buttons/SaveBtn"));
    auto* save = ui->GetView<SaveProjectView>(SaveProjectView::PATH);
    ASSERT_NE(save, nullptr);
    save->projectNameInputField->SetText("Program");
    Tap(save->confirmButton->gameObject());
    EXPECT_EQ(Tip(), ui::Localization::Get(SaveProjectView::SAVED_TIPS));
    ASSERT_TRUE(view->OpenProjectText(R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":90,"y":-90}]})"));
    Frames(1);
    EXPECT_TRUE(view->isMainPanelEmpty());
    Tap(E("TopBar/Buttons/OpenBtn"));
    auto* open = ui->GetView<OpenProjectView>(OpenProjectView::PATH);
    ASSERT_NE(open, nullptr);
    Frames(2);
    ASSERT_FALSE(open->ProjectItems().empty());
    Tap(open->ProjectItems().front()->gameObject());
    Frames(1);
    EXPECT_EQ(view->GetCurrentProjectJsonString(), text);

    // Send: the file holds the same records, and the robot runs it to its end.
    dc->SetCurrentRefIndex(firstSlot);
    Tap(E("TopBar/Buttons/DownloadBtn"));
    auto* dl = ui->GetView<DownloadProjectView>(DownloadProjectView::PATH);
    ASSERT_NE(dl, nullptr);
    dl->projectNameInputField->SetText("Program");
    Tap(dl->confirmButton->gameObject());
    EXPECT_EQ(Tip(), ui::Localization::Get(DownloadProjectView::READY_TIPS));
    const fs::path file = fs::path(resources::ResUtil::GetLocalRootDirectory()) / program::ScratchProgrammingProxy::LastDownloadFileName();
    ASSERT_TRUE(fs::exists(file));
    const std::vector<uint8_t> sent = bbtest::ReadBytes(file);
    EXPECT_EQ(sent, built);
    ASSERT_EQ(sent.size() % 40, 0u);
    std::string why;
    ASSERT_TRUE(robot->RunProgram(sent, &why)) << why;
    ASSERT_TRUE(robot->WaitProgramEnd(10));
    const std::string summary = robot->LastProgramSummary();
    EXPECT_NE(summary.find("\"status\":\"finished\""), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"program\":\"Program\""), std::string::npos) << summary;
}

TEST_F(EditorEndToEndTest, AProjectFileGivenToTheAppOpensInTheEditorAndRunsThroughTheScripts) {
    bbtest::TempDir dir("bbproject");
    const std::string project = (dir / "robot_dance.json").string();
    std::ofstream(project) << R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":300,"y":-200,)"
                              R"("subsequentInstructionString":"{\"instructionItemType\":1001,\"x\":0,\"y\":0}"}]})";
    app::EntryOptions opts = DefaultOptions();
    opts.projectFile = project;
    StartApp(1280, 800, "English", opts);
    view = ScratchProgrammingView::Current();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(Blocks().size(), 2u);
    EXPECT_EQ(view->headBlock()->rectTransform()->anchoredPosition().x, 300);
    // The scripts see the same workspace and its operations.
    EXPECT_EQ(Lua("ScratchProgrammingView.Current():GetCurrentProjectJsonString()"), view->GetCurrentProjectJsonString());
    EXPECT_EQ(Lua("ScratchProgrammingView.Current():isMainPanelEmpty()"), "false");
    // Without a robot a run from the scripts only shows the tip.
    EXPECT_EQ(Lua("ScratchProgrammingView.Current().connected"), "false");
    EXPECT_EQ(Lua("ScratchProgrammingView.Current():Run() == nil"), "true");
    EXPECT_EQ(Tip(), ui::Localization::Get("ui.scratch_programming_view.robot_not_connected_tips"));
    // Home from the editor's own button.
    Tap(E("TopBar/HomeBtn"));
    Frames(2);
    EXPECT_EQ(Lua("require('ScreenFlow').screen"), "home");
    EXPECT_EQ(ui::UIManager::instance()->GetView(ScratchProgrammingView::PATH), nullptr);
}

}  // namespace

// The programming screen builds the worked first program by dragging from the palette and typing
// on the keypad: head -> move forward at 50 -> If (distance ahead < 20) { stop moving } -> wait 1 s.
// Its download file is record for record the compile of the same program built as a tree, and
// the robot runs the file to its end.
TEST_F(EditorEndToEndTest, TheWorkedFirstProgramBuiltByDraggingCompilesToItsRecords) {
    StartCurrentRobot();
    app::EntryOptions opts = DefaultOptions();
    opts.desktopHost = true;
    StartApp(1280, 800, "English", opts);
    Tap(HomeElement("Actions/NewProjectBtn"));
    view = ScratchProgrammingView::Current();
    ASSERT_NE(view, nullptr);
    Frames(3);
    editor::blocks::MainProgramInstructionItem* head = view->headBlock();
    ASSERT_NE(head, nullptr);

    auto* move = FromPalette("Move", 1001, TopLeft(Area(head, AdsorbColliderType::Subsequent)->rectTransform()));
    ASSERT_NE(move, nullptr);
    ASSERT_EQ(head->subsequentInstructionItem(), move);
    TypeNumber(dynamic_cast<editor::kinds::MoveItem*>(move)->speedButton, "50");
    auto* branch = FromPalette("Logic", 4001, TopLeft(Area(move, AdsorbColliderType::Subsequent)->rectTransform()));
    ASSERT_NE(branch, nullptr);
    ASSERT_EQ(move->subsequentInstructionItem(), branch);
    auto* less = FromPalette("Algorithm", 5005, TopLeft(Area(branch, AdsorbColliderType::ConditionAcceptor)->rectTransform()));
    ASSERT_NE(less, nullptr);
    ASSERT_EQ(branch->ifConditionInstructionItem(), less);
    auto* distance = FromPalette("Special", 3004, TopLeft(Area(less, AdsorbColliderType::Operand1Acceptor)->rectTransform()));
    ASSERT_NE(distance, nullptr);
    ASSERT_EQ(less->operand1InstructionItem(), distance);
    TypeNumber(dynamic_cast<editor::kinds::CompareLessThanInstructionItem*>(less)->operandBButton, "20");
    auto* stop = FromPalette("Move", 1004, TopLeft(Area(branch, AdsorbColliderType::IfTrue)->rectTransform()));
    ASSERT_NE(stop, nullptr);
    ASSERT_EQ(branch->ifTrueInstructionItem(), stop);
    auto* wait = FromPalette("Logic", 4003, TopLeft(Area(branch, AdsorbColliderType::Subsequent)->rectTransform()));
    ASSERT_NE(wait, nullptr);
    ASSERT_EQ(branch->subsequentInstructionItem(), wait);

    auto* dc = download::ScratchDownloadController::instance();
    ASSERT_NE(dc, nullptr);
    dc->SetCurrentRefIndex(0);
    const auto built = dc->GetCompiledInstructionBytes("Program", view->AssembleMainProgram().get());
    namespace t = bbtest::tree;
    auto expected = t::Program({t::Move(0, 50), t::If(t::Less(t::Distance(0), 0, nullptr, 20), t::StopMove()), t::Wait(1)});
    dc->SetCurrentRefIndex(0);
    EXPECT_EQ(built, dc->GetCompiledInstructionBytes("Program", expected.get()));
    EXPECT_EQ(built.size(), 360u);

    dc->SetCurrentRefIndex(0);
    Tap(E("TopBar/Buttons/DownloadBtn"));
    auto* dl = ui::UIManager::instance()->GetView<editor::dialogs::DownloadProjectView>(editor::dialogs::DownloadProjectView::PATH);
    ASSERT_NE(dl, nullptr);
    dl->projectNameInputField->SetText("Program");
    Tap(dl->confirmButton->gameObject());
    const fs::path file = fs::path(resources::ResUtil::GetLocalRootDirectory()) / "Program";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(bbtest::ReadBytes(file), built);
    std::string why;
    ASSERT_TRUE(robot->RunProgram(bbtest::ReadBytes(file), &why)) << why;
    ASSERT_TRUE(robot->WaitProgramEnd(10));
    EXPECT_NE(robot->LastProgramSummary().find("\"status\":\"finished\""), std::string::npos) << robot->LastProgramSummary();
}
