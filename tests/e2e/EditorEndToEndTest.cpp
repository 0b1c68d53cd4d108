// The editor end to end, on the hand-driven loop, against the in-process virtual robot on
// loopback: the child connects, opens a new project, builds a program by dragging blocks out of
// the palette, runs it live (each block lights in turn), stops the robot, saves, reopens and
// sends the program; the virtual robot runs the sent file. And without a robot: a download on the
// virtual robot inside the app lights its blocks as its records run.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/virtualrobot/RobotPanel.h"
#include "app/virtualrobot/RobotView.h"
#include "app/virtualrobot/VirtualRobotService.h"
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
#include "editor/workspace/EditHistory.h"
#include "editor/workspace/RecoveryAutosave.h"
#include "editor/workspace/RecoveryOfferView.h"
#include "editor/workspace/ScratchProgrammingView.h"
#include "resources/FileUtil.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/Toggle.h"
#include "program/ScratchProgrammingProxy.h"
#include "resources/ResUtil.h"
#include "support/AppScreens.h"
#include "support/KilledChild.h"
#include "support/UiTestSupport.h"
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

// A run that was killed left its workspace in the recovery project: the next start offers it on
// the home screen, and "Get it back" opens it in the editor as a new program, kept by the
// autosave. Without a recovery project the home screen opens alone.
TEST_F(EditorEndToEndTest, AProgramLeftByAKilledRunIsOfferedAtStartAndComesBackInTheEditor) {
    using editor::workspace::RecoveryAutosave;
    using editor::workspace::RecoveryOfferView;
    const std::string lost =
        R"({"serializableInstructionItemList":[{"instructionItemType":1,"x":260,"y":-180,)"
        R"("subsequentInstructionString":"{\"instructionItemType\":1001,\"x\":0,\"y\":0,\"serializableInstructionItemData\":{\"keys\":[\"MoveDirectionIndex\",\"MoveSpeed\"],\"values\":[\"1\",\"35\"]}}"},)"
        R"({"instructionItemType":5001,"x":820,"y":-400,)"
        R"("serializableInstructionItemData":{"keys":["Operand1","Operand2"],"values":["",""]}}]})";
    ASSERT_TRUE(resources::FileUtil::ReplaceFile(RecoveryAutosave::RecoveryPath(), lost.data(), lost.size()));
    StartApp(1280, 800, "English");
    auto* mgr = ui::UIManager::instance();
    auto* offer = mgr->GetView<RecoveryOfferView>(RecoveryOfferView::PATH);
    ASSERT_NE(offer, nullptr) << "no offer on the home screen";
    EXPECT_GT(offer->canvas->sortingOrder, Home()->canvas->sortingOrder) << "the offer shows over the home screen";
    EXPECT_EQ(ScratchProgrammingView::Current(), nullptr);

    Tap(offer->restoreButton->gameObject());
    Frames(3);
    EXPECT_EQ(mgr->GetView(RecoveryOfferView::PATH), nullptr);
    view = ScratchProgrammingView::Current();
    ASSERT_NE(view, nullptr) << "the editor did not open";
    EXPECT_EQ(Lua("require('ScreenFlow').screen"), "editor");
    const auto expected = program::ProjectJson::Read(lost);
    ASSERT_TRUE(expected.project);
    EXPECT_EQ(view->GetCurrentProjectJsonString(), program::ProjectJson::Write(*expected.project));
    ASSERT_NE(view->headBlock(), nullptr);
    auto* move = view->headBlock()->subsequentInstructionItem();
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->instructionItemType, 1001);
    EXPECT_EQ(view->projectName(), "") << "a recovered program has no name of its own";
    EXPECT_FALSE(view->history()->CanUndo()) << "the recovered program is where the history starts";
    // The next edit is autosaved over it.
    InstructionItemBase* sum = nullptr;
    for (auto* b : Blocks())
        if (b->instructionItemType == 5001) sum = b;
    ASSERT_NE(sum, nullptr);
    pointer = TopLeft(sum->rectTransform()) + Vector2{12, -12};
    engine::Input::InjectPointerDown(pointer);
    Frames(1);
    Move({900, 300}, 10);
    Frames(2);
    engine::Input::InjectPointerUp(pointer);
    Frames(3);
    EXPECT_EQ(RecoveryAutosave::ReadRecovery().value_or(""), view->GetCurrentProjectJsonString());
    EXPECT_NE(view->GetCurrentProjectJsonString(), program::ProjectJson::Write(*expected.project));

    // A start without a recovery project: the home screen alone.
    engine::Scene::Current().Reset();
    app::EntryScene::Shutdown();
    RecoveryAutosave::RemoveRecovery();
    StartApp(1280, 800, "English");
    EXPECT_EQ(ui::UIManager::instance()->GetView(RecoveryOfferView::PATH), nullptr);
}

// The app killed (SIGKILL, a child process of the test) while a child edits in the editor: the
// next start offers the work, and "Get it back" shows the last edit.
TEST_F(EditorEndToEndTest, KilledWhileEditingTheNextStartBringsTheLastEditBack) {
    using editor::workspace::RecoveryAutosave;
    using editor::workspace::RecoveryOfferView;
    const auto report = bbtest::RunChildUntilKilled(
        [&] {
            StartApp(1280, 800, "English");
            Tap(HomeElement("Actions/NewProjectBtn"));
            Frames(3);
            view = ScratchProgrammingView::Current();
            if (!view) _exit(3);
            InstructionItemBase* move = FromPalette("Move", 1001, {700, 300});
            if (!move) _exit(4);
            pointer = TopLeft(move->rectTransform()) + Vector2{20, -20};
            engine::Input::InjectPointerDown(pointer);
            Frames(1);
            Move({820, 420}, 12);
            engine::Input::InjectPointerUp(pointer);
            Frames(60);  // the autosave's second write is due within a second
            return view->GetCurrentProjectJsonString();
        },
        30);
    ASSERT_TRUE(report.killed) << "the editing run ended by itself";
    ASSERT_TRUE(report.said) << "the editing run said nothing";
    const std::string lastEdit = report.text;

    StartApp(1280, 800, "English");
    auto* offer = ui::UIManager::instance()->GetView<RecoveryOfferView>(RecoveryOfferView::PATH);
    ASSERT_NE(offer, nullptr) << "no offer after the kill";
    Tap(offer->restoreButton->gameObject());
    Frames(3);
    view = ScratchProgrammingView::Current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetCurrentProjectJsonString(), lastEdit);
    EXPECT_EQ(Blocks().size(), 2u) << "the head block and the dragged move block";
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

// Playing without a robot: the worked first program, built by dragging, is downloaded while the
// virtual robot inside the app is the robot. The download runs from its file on it at once, the
// robot panel opens beside the editor, the blocks light up one after another as their records
// run, and the distance block (a record of function code 0, which a file cannot tell from the
// other code-0 devices) has a grey frame for the run. Then the same, held and stepped one record
// at a time from the panel, with a picture of the screen while the If's record is held
// ("screens/editor_virtual_step_en_1280x800").
TEST_F(EditorEndToEndTest, ADownloadRunsOnTheVirtualRobotFromItsFileAndLightsItsBlocksInTurn) {
    using app::virtualrobot::RobotPanel;
    using app::virtualrobot::VirtualRobotService;
    StartApp(1280, 800, "English");
    Tap(HomeElement("VirtualBar/PlayVirtualBtn"));
    auto* service = VirtualRobotService::instance();
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(Pump([&] { return service->IsConnectedRobotVirtual(); }));
    NoFirmwareOffer();
    // A new virtual robot has the first firmware: the app offers the update, as for any robot.
    auto offer = [] { return ui::UIManager::instance()->GetView("ui/component/popup_view"); };
    if (Pump([&] { return offer() != nullptr; }, 3000)) Tap(offer()->gameObject()->Find("Panel/Buttons/CancelBtn"));
    ASSERT_EQ(offer(), nullptr);
    Tap(HomeElement("Actions/NewProjectBtn"));
    view = ScratchProgrammingView::Current();
    ASSERT_NE(view, nullptr);
    Frames(3);
    editor::blocks::MainProgramInstructionItem* head = view->headBlock();
    ASSERT_NE(head, nullptr);
    auto* move = FromPalette("Move", 1001, TopLeft(Area(head, AdsorbColliderType::Subsequent)->rectTransform()));
    ASSERT_NE(move, nullptr);
    TypeNumber(dynamic_cast<editor::kinds::MoveItem*>(move)->speedButton, "50");
    auto* branch = FromPalette("Logic", 4001, TopLeft(Area(move, AdsorbColliderType::Subsequent)->rectTransform()));
    ASSERT_NE(branch, nullptr);
    auto* less = FromPalette("Algorithm", 5005, TopLeft(Area(branch, AdsorbColliderType::ConditionAcceptor)->rectTransform()));
    ASSERT_NE(less, nullptr);
    auto* distance = FromPalette("Special", 3004, TopLeft(Area(less, AdsorbColliderType::Operand1Acceptor)->rectTransform()));
    ASSERT_NE(distance, nullptr);
    ASSERT_EQ(less->operand1InstructionItem(), distance);
    TypeNumber(dynamic_cast<editor::kinds::CompareLessThanInstructionItem*>(less)->operandBButton, "20");
    auto* stop = FromPalette("Move", 1004, TopLeft(Area(branch, AdsorbColliderType::IfTrue)->rectTransform()));
    ASSERT_NE(stop, nullptr);
    auto* wait = FromPalette("Logic", 4003, TopLeft(Area(branch, AdsorbColliderType::Subsequent)->rectTransform()));
    ASSERT_NE(wait, nullptr);
    ASSERT_EQ(branch->subsequentInstructionItem(), wait);

    // The connection indicator shows the virtual robot beside the workspace.
    auto panelOpen = [] { return ui::UIManager::instance()->GetView<RobotPanel>(RobotPanel::PATH); };
    Tap(E("TopBar/Connection"));
    ASSERT_NE(panelOpen(), nullptr);
    Tap(panelOpen()->closeBtn->gameObject());
    ASSERT_EQ(panelOpen(), nullptr);

    // Every block the robot lights as a record runs, each time the lit block changes.
    std::vector<InstructionItemBase*> lit;
    service->onRecordRun.Add([&](size_t) {
        InstructionItemBase* b = service->lights().lit();
        if (b && (lit.empty() || lit.back() != b)) lit.push_back(b);
        if (b) EXPECT_TRUE(Lit(b));
    });
    auto download = [&] {
        Tap(E("TopBar/Buttons/DownloadBtn"));
        auto* dl = ui::UIManager::instance()->GetView<editor::dialogs::DownloadProjectView>(editor::dialogs::DownloadProjectView::PATH);
        ASSERT_NE(dl, nullptr);
        dl->projectNameInputField->SetText("Program");
        Tap(dl->confirmButton->gameObject());
    };
    ASSERT_NO_FATAL_FAILURE(download());
    ASSERT_TRUE(service->FilePlaying()) << "the download did not start on the virtual robot";
    auto* panel = ui::UIManager::instance()->GetView<RobotPanel>(RobotPanel::PATH);
    ASSERT_NE(panel, nullptr) << "the robot panel opens beside the editor";
    Frames(1);
    EXPECT_EQ(panel->robotView()->note->text(), ui::Localization::Get("ui.robot_view.inert_note"));
    EXPECT_EQ(service->lights().marked(), std::vector<InstructionItemBase*>{distance});
    EXPECT_TRUE(distance->runningStateIndicator()->isInert());
    EXPECT_FALSE(move->runningStateIndicator()->isInert());
    ASSERT_TRUE(Pump([&] { return !service->FilePlaying(); }));
    EXPECT_EQ(service->player()->executor().status(), sim::ProgramExecutor::Status::Finished);
    // The empty floor reads 0 for a code-0 record: nearer than 20, so the robot stops.
    const std::vector<InstructionItemBase*> order{move, distance, less, branch, stop, wait};
    EXPECT_EQ(lit, order);
    Frames(1);
    EXPECT_EQ(panel->robotView()->note->text(), "") << "the note goes with the frames";
    for (auto* b : order) {
        EXPECT_FALSE(Lit(b));
        EXPECT_FALSE(b->runningStateIndicator()->isInert()) << "the grey frames go with the run";
    }

    // Held from the panel's "Next step": each tap runs one record and lights its block.
    lit.clear();
    Tap(panel->robotView()->stepButton->gameObject());
    ASSERT_TRUE(service->stepping());
    ASSERT_NO_FATAL_FAILURE(download());
    Frames(30);
    EXPECT_TRUE(lit.empty()) << "nothing runs until the first step";
    for (size_t i = 0; i < order.size(); ++i) {
        Tap(panel->robotView()->stepButton->gameObject());
        ASSERT_EQ(lit.size(), i + 1);
        EXPECT_EQ(lit.back(), order[i]) << "step " << i + 1;
        EXPECT_TRUE(Lit(order[i]));
        if (order[i] == branch) {
            Frames(325, 0.02);  // held: nothing runs while the tips fade (the lit frame at its brightest)
            EXPECT_EQ(lit.size(), i + 1);
            renderer->Render();
            EXPECT_EQ(bbtest::CompareWithReference(*renderer, "screens/editor_virtual_step_en_1280x800", 0.01), "");
        }
    }
    Tap(panel->robotView()->stepButton->gameObject());  // the end record
    EXPECT_FALSE(service->FilePlaying());
    EXPECT_FALSE(Lit(wait));

    // A teacher saves the steps from the panel; the toast says in which folder they are.
    Tap(panel->robotView()->saveStepsButton->gameObject());
    const std::string dir = VirtualRobotService::TraceDirectory();
    EXPECT_NE(Lua("require('Popup').lastToast").find(dir), std::string::npos);
    ASSERT_TRUE(fs::is_directory(dir));
    std::vector<fs::path> saved;
    for (const auto& e : fs::directory_iterator(dir)) saved.push_back(e.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(saved[0]))["records"], 7) << "the stepped run, to its end record";
}
