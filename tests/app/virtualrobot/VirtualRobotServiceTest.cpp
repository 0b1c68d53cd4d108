// The in-app virtual robot end to end on loopback: found and connected through the app's own
// connection controller (hotspot mode) and host path, driven live as the scripts drive a robot,
// and running the download file of the same program on the frame loop.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "app/virtualrobot/VirtualRobotService.h"
#include "connection/ScanningController.h"
#include "download/ScratchDownloadController.h"
#include "download/TreeBuilders.h"
#include "host/CallManager.h"
#include "host/HostSetup.h"
#include "host/RecvDataManager.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/host/DesktopHostActivity.h"
#include "program/ControlInstructions.h"
#include "program/MessageIDUtil.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "program/SensorInstructions.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/Q3456Requests.h"
#include "resources/ResUtil.h"
#include "shell/Facade.h"
#include "sim/ProgramPlayer.h"
#include "support/TestEnv.h"

namespace {

using namespace bbtest::tree;
using app::virtualrobot::VirtualRobotService;
using program::Instruction;
using program::InstructionPtr;

// What the scripts do during a live run: as each block starts, send the robot its command (the
// models 3 to 6 family), with a fresh message id for a sensor block to wait for.
class ScriptCommands {
public:
    explicit ScriptCommands(const InstructionPtr& root) { Walk(root); }

private:
    static void Send(std::shared_ptr<protocol::IMessage> m) { protocol::MessageController::instance()->Send(m); }
    void Walk(const InstructionPtr& x) {
        if (!x) return;
        Instruction* raw = x.get();
        x->onExecuteStartDelegate.Add([raw] { OnStart(raw); });
        for (const auto* next : {&x->subsequentInstruction, &x->ifConditionInstruction, &x->ifTrueInstruction,
                                 &x->ifFalseInstruction, &x->loopInstruction, &x->operand1Instruction, &x->operand2Instruction})
            Walk(*next);
    }
    static void OnStart(Instruction* x) {
        const int id = program::MessageIDUtil::GetNewID();
        if (auto* m = dynamic_cast<program::MovementInstuction*>(x))
            Send(std::make_shared<protocol::Q3456MoveRequest>(id, m->direction, m->speed));
        else if (auto* r = dynamic_cast<program::RotateInstruction*>(x))
            Send(std::make_shared<protocol::Q3456RotateRequest>(id, r->direction, r->speed));
        else if (dynamic_cast<program::StopMovementInstruction*>(x))
            Send(std::make_shared<protocol::Q3456StopMovementRequest>(id));
        else if (auto* d = dynamic_cast<program::ObstaclesDistanceInstruction*>(x)) {
            d->cacheMessId = id;
            Send(std::make_shared<protocol::Q3456ObstaclesDistanceRequest>(id, d->direction));
        } else if (auto* t = dynamic_cast<program::FeelTouchInstruction*>(x)) {
            t->cacheMessId = id;
            Send(std::make_shared<protocol::Q3456FeelTouchRequest>(id));
        }
    }
};

// The robot's state without its pose: a live block runs 0.2 s where its record runs 0.01 s, so
// the two runs drive for different times; everything else must agree.
nlohmann::json StateOf(const sim::SimRobot& r) {
    auto j = nlohmann::json::parse(sim::ProgramPlayer::RobotJson(r));
    for (const char* k : {"x", "y", "heading", "blocked"}) j.erase(k);
    return j;
}

class VirtualRobotServiceTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        protocol::MessageConf::SetMachineType(8);
        host::HostSetup::InstallDesktopHost();  // from the settings store, as the app does
        auto* go = engine::GameObject::Create("services");
        bus = go->AddComponent<shell::Facade>();
        go->AddComponent<protocol::MessageConf>();
        auto* mc = go->AddComponent<protocol::MessageController>();
        go->AddComponent<host::CallManager>();
        rdm = engine::GameObject::Create("RecvDataManager")->AddComponent<host::RecvDataManager>();
        protocol::MessageController::HostLink link;
        link.sendData = [](const protocol::Bytes& b) { host::CallManager::instance()->SendData(b); };
        link.robotIp = [this] { return rdm->ip(); };
        link.isConnected = [this] { return rdm->IsConnected(); };
        mc->SetHostLink(link);
        rdm->receiveDataHandler.Add([mc](const std::vector<uint8_t>& b) { mc->Receive(b); });
        sc = go->AddComponent<connection::ScanningController>();
        sc->broadcastIntervalMs = 100;
        sc->maxBroadcasts = 20;
        go->AddComponent<program::ScratchProgrammingProxy>();
        auto* spc = go->AddComponent<program::ScratchProgrammingController>();
        compiler = go->AddComponent<download::ScratchDownloadController>();
        service = engine::GameObject::Create("VirtualRobotService")->AddComponent<VirtualRobotService>();
        // The scripts register the scratch-callback observer; so does this test. The reply's code
        // pair (160, 32) has no name of its own: it is published as "32".
        bus->RegisterObserver("32", shell::NotifyHandler([spc](const shell::INotificationPtr& n) {
                                  return spc->ReceiveScratchCallback(n);
                              }));
        Frames(3);
    }
    void TearDown() override {
        if (service) service->StopRobot();
        host::HostSetup::UninstallDesktopHost();
        LoopTest::TearDown();
    }

    // Frames of 0.02 s, with a little real time for the sockets in between, until pred holds: at
    // most `seconds` of loop time and 20 s of real time.
    bool RunUntil(const std::function<bool()>& pred, double seconds = 30) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (double t = 0; t < seconds && std::chrono::steady_clock::now() < until; t += 0.02) {
            if (pred()) return true;
            engine::FrameLoop::Main().Step(0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return pred();
    }

    void Connect() {
        std::string why;
        ASSERT_TRUE(service->StartRobot(&why)) << why;
        ASSERT_TRUE(RunUntil([&] { return service->IsConnectedRobotVirtual() && rdm->IsConnected(); }))
            << "no connection to the virtual robot";
    }

    // Runs `main` live to the end of its chain; answers the live robot.
    sim::SimRobot RunLive(const std::shared_ptr<program::MainProgramInstruction>& main) {
        service->ResetRobot();
        ScriptCommands commands(main);
        main->Execute();
        EXPECT_TRUE(RunUntil([&] { return program::ScratchProgrammingProxy::IsInstructionChainExecuteComplete(main.get()); }))
            << "the live run did not end";
        RunUntil([] { return false; }, 0.2);  // the last commands reach the robot
        return service->robot()->LiveRobot();
    }

    // Downloads `main` as the editor does (the file is written) while the virtual robot runs, so
    // the robot plays the file at once; answers the file's robot.
    sim::SimRobot RunFromFile(const std::shared_ptr<program::MainProgramInstruction>& main) {
        service->ResetRobot();
        const auto written = compiler->SendDownload("Program", main.get());
        EXPECT_TRUE(written.ok) << written.error;
        EXPECT_TRUE(service->FilePlaying()) << "the download did not start on the virtual robot";
        EXPECT_TRUE(RunUntil([&] { return !service->FilePlaying(); })) << "the file run did not end";
        EXPECT_EQ(service->player()->executor().status(), sim::ProgramExecutor::Status::Finished)
            << service->player()->executor().error();
        return service->player()->executor().robot();
    }

    shell::Facade* bus = nullptr;
    host::RecvDataManager* rdm = nullptr;
    connection::ScanningController* sc = nullptr;
    download::ScratchDownloadController* compiler = nullptr;
    VirtualRobotService* service = nullptr;
};

}  // namespace

TEST_F(VirtualRobotServiceTest, FoundAndConnectedThroughTheAppsOwnPathOnPortsItPickedItself) {
    engine::PlayerPrefs::SetInt("net_port_tcp", 10086);  // what the user stored stays untouched
    Connect();
    const auto ports = service->ports();
    EXPECT_NE(ports.tcp, 0);
    EXPECT_EQ(engine::PlayerPrefs::GetInt("net_port_tcp"), ports.tcp);
    EXPECT_EQ(engine::PlayerPrefs::GetString("net_broadcast_address"), "127.0.0.1");
    EXPECT_EQ(sc->ip, "127.0.0.1");
    EXPECT_EQ(sc->ReplyLocalPort(), service->replyPort());
    EXPECT_GT(service->robot()->HeartbeatsAnswered(), 0);
    // The host took the robot's ports when the connection started.
    auto host = hostactivity::DesktopHostActivity::Installed();
    ASSERT_TRUE(host);
    EXPECT_EQ(host->settings().dataPort, ports.data);
    EXPECT_EQ(host->settings().filePort, ports.file);

    service->StopRobot();
    EXPECT_FALSE(service->IsConnectedRobotVirtual());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("net_port_tcp"), 10086) << "the run's settings are gone with the robot";
    EXPECT_EQ(engine::PlayerPrefs::GetString("net_broadcast_address", "255.255.255.255"), "255.255.255.255");
}

TEST_F(VirtualRobotServiceTest, WorkedExamplesEndInTheSameStateLiveAndFromTheirFile) {
    Connect();
    ASSERT_TRUE(service->ChooseWorld("box"));  // a box 15 cm ahead of the robot's front
    struct Case {
        const char* name;
        std::function<std::shared_ptr<program::MainProgramInstruction>()> program;
        const char* motion;
    };
    const std::vector<Case> cases = {
        {"example 1: move, stop when near, wait",
         [] { return Program({Move(0, 50), If(Less(Distance(0), 0, nullptr, 20), StopMove()), Wait(1)}); }, "none"},
        {"example 2: repeat 3 times rotate", [] { return Program({RepeatTimes(3, Rotate(0, 25))}); }, "rotate"},
        {"example 3: if-else", [] { return Program({IfElse(Less(Distance(0), 0, nullptr, 20), StopMove(), Rotate(1, 20))}); },
         "none"},
        {"example 5: wait until near, then move", [] { return Program({WaitUntil(Less(Distance(0), 0, nullptr, 30)), Move(0, 20)}); },
         "move"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto live = RunLive(c.program());
        const auto file = RunFromFile(c.program());
        EXPECT_EQ(StateOf(live), StateOf(file));
        EXPECT_EQ(StateOf(file)["motion"], c.motion);
    }
    // Example 1 stopped in front of the box, never inside it, on the distance the robot measured.
    auto distance = Distance(0);
    const auto live = RunLive(Program({Move(0, 50), If(Less(distance, 0, nullptr, 20), StopMove()), Wait(1)}));
    EXPECT_GT(live.x, 0.5);
    EXPECT_LT(live.x, 15.01);
    EXPECT_GT(distance->result, 0) << "the robot's reply reached the sensor block";
    EXPECT_LT(distance->result, 15.5);
}

TEST_F(VirtualRobotServiceTest, WorkedExampleFourStopsWhenTouchedLiveAndFromItsFile) {
    Connect();
    // Touched from the start: the live touch request reads the touch event, the file's touch
    // record (function code 0) the world's code-0 reading.
    std::string why;
    auto touched = sim::SimWorld::Parse(R"({"touch":[{"at":0,"duration":100000}],"readings":{"0":1}})", &why);
    ASSERT_TRUE(touched) << why;
    service->UseWorld(*touched, "touched");
    auto program = [] { return Program({RepeatUntil(Touch(), Move(0, 50)), StopMove()}); };
    const auto live = RunLive(program());
    const auto file = RunFromFile(program());
    EXPECT_EQ(StateOf(live), StateOf(file));
    EXPECT_EQ(StateOf(file)["motion"], "none");
    // The file tests first and never moves; a live run polls the condition beside its body, whose
    // first pass has begun by then.
    EXPECT_EQ(file.x, 0);
    EXPECT_GT(live.x, 0);
}

TEST_F(VirtualRobotServiceTest, AFileRunLightsEveryBlockWithARecordInProgramOrder) {
    service->ChooseWorld("box");
    auto move = Move(0, 50);
    auto distance = Distance(0);
    auto less = Less(distance, 0, nullptr, 20);
    auto stop = StopMove();
    auto cond = If(less, stop);
    auto wait = Wait(1);
    auto main = Program({move, cond, wait});
    auto bytes = compiler->GetCompiledInstructionBytes("Program", main.get());
    const auto map = compiler->RecordInstructions();
    std::vector<const Instruction*> lit;
    service->onRecordRun.Add([&](size_t position) {
        ASSERT_LT(position, map.size());
        if (map[position] && (lit.empty() || lit.back() != map[position])) lit.push_back(map[position]);
    });
    std::string why;
    ASSERT_TRUE(service->RunFile(bytes, &why)) << why;  // no robot needed for a file run
    ASSERT_TRUE(RunUntil([&] { return !service->FilePlaying(); }));
    EXPECT_EQ(lit, (std::vector<const Instruction*>{move.get(), distance.get(), less.get(), cond.get(), stop.get(), wait.get()}));
    // The run took the program's time on the frame loop: the wait is a second.
    EXPECT_NEAR(service->player()->executor().time(), 1.06, 0.001);
}

TEST_F(VirtualRobotServiceTest, ADownloadSentThroughTheHostRunsOnTheVirtualRobotFromItsFile) {
    Connect();
    ASSERT_TRUE(service->ChooseWorld("box"));
    auto main = Program({Move(0, 50), If(Less(Distance(0), 0, nullptr, 20), StopMove()), Wait(1)});
    ASSERT_TRUE(compiler->SendDownload("Program", main.get()).ok);
    const std::string path = resources::ResUtil::GetLocalRootDirectory() + "/Program";
    ASSERT_TRUE(std::filesystem::exists(path));
    host::CallManager::instance()->SendFileToRobot(path, 4, 0);
    ASSERT_TRUE(RunUntil([&] { return service->FilePlaying(); })) << "the file did not reach the robot";
    ASSERT_TRUE(RunUntil([&] { return !service->FilePlaying(); }));
    EXPECT_EQ(service->player()->executor().status(), sim::ProgramExecutor::Status::Finished);
    EXPECT_EQ(service->player()->executor().executed(), 7u);
    EXPECT_EQ(service->robot()->LiveRobot().motion, sim::SimRobot::Motion::None) << "the file's robot is handed back";

    // The same file held, stepped three records, then let go at twice the speed.
    service->SetStepping(true);
    ASSERT_TRUE(service->RunFile(bbtest::ReadBytes(path)));
    RunUntil([] { return false; }, 0.5);
    EXPECT_EQ(service->player()->executor().executed(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(service->StepOne());
    EXPECT_EQ(service->player()->trace().back().entry.index, 3);
    service->SetStepping(false);
    service->SetSpeed(2);
    int frames = 0;
    ASSERT_TRUE(RunUntil([&] { return ++frames, !service->FilePlaying(); }));
    EXPECT_NEAR(frames, 1.05 / 2 / 0.02, 3) << "a second's wait at 2x takes half a second of frames";
    auto trace = nlohmann::json::parse(service->TraceJson());
    EXPECT_EQ(trace["status"], "finished");
    EXPECT_EQ(trace["trace"].size(), 7u);
    const std::string out = (dataDir() / "trace.json").string();
    ASSERT_TRUE(service->ExportTrace(out));
    EXPECT_EQ(nlohmann::json::parse(std::ifstream(out)), trace);
}
