#pragma once
// Fixture of the screen suites: the whole app (entry scene, the scripts from the packaged
// resources) on an offscreen screen of a given size, with every robot address on loopback and the
// discovery port silent unless a virtual robot is started. Input is injected as a child would
// give it: taps at the centre of an element, keys.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/ApplicationEntry.h"
#include "app/ConnectionStatus.h"
#include "app/EntryScene.h"
#include "app/HomeView.h"
#include "app/RunSettings.h"
#include "connection/ScanningController.h"
#include "firmware/FirmwareUpgradeController.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/CredentialStore.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/host/Net.h"
#include "platform/script/LuaClass.h"
#include "platform/script/LuaState.h"
#include "protocol/NetSettings.h"
#include "scripting/LuaMgr.h"
#include "shell/Adapter.h"
#include "sim/VirtualRobot.h"
#include "support/TestEnv.h"
#include "ui/Localization.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace bbtest {

inline uint16_t FreeLoopbackUdpPort() {
    auto s = hostactivity::Socket::BindUdp(*hostactivity::ParseIPv4("127.0.0.1"), 0, false, nullptr);
    return s ? s->LocalPort() : 0;
}

class AppScreensTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        engine::Input::Reset();
        shell::Adapter::Reset();
        creds = std::make_unique<TempDir>("bbcred");
        engine::CredentialStore::SetStore(
            std::make_shared<engine::FileCredentialStore>((creds->path() / "credentials").string()));
        run = app::RunSettings::Install();
        run->PointAtRobot("127.0.0.1");
        replyPort = FreeLoopbackUdpPort();
        run->Override(protocol::NetSettings::REPLY_PORT_KEY, std::to_string(replyPort));
        run->Override(protocol::NetSettings::BROADCAST_PORT_KEY, std::to_string(FreeLoopbackUdpPort()));
        run->Override(protocol::NetSettings::LOCAL_8890_PORT_KEY, "0");
    }
    void TearDown() override {
        engine::Scene::Current().Reset();  // services first: their threads end with them
        robot.reset();
        app::EntryScene::Shutdown();
        app::RunSettings::Uninstall();
        engine::CredentialStore::SetStore(nullptr);
        ui::Localization::Reset();
        engine::Input::Reset();
        shell::Adapter::Reset();
        renderer.reset();
        LoopTest::TearDown();
    }

    // A virtual robot on loopback that the app's attempts reach (what ./run passes).
    void StartRobot(int machineType = 8) {
        sim::RobotConfig cfg;
        cfg.kind = sim::RobotKind::Cerida;
        cfg.machineType = machineType;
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

    // The app on a w x h screen, run until the scripts show the home screen; an empty language
    // leaves the one the app chose.
    void StartApp(int w = 1280, int h = 800, const std::string& language = "English",
                  app::EntryOptions opts = DefaultOptions()) {
        renderer = engine::Renderer::CreateOffscreen(w, h);
        ASSERT_TRUE(renderer);
        engine::Screen::SetSize(w, h);
        app::EntryScene::Create(opts);
        if (auto* lc = ui::LocalizationController::instance(); lc && !language.empty()) lc->SetLanguage(language);
        if (auto* sc = connection::ScanningController::instance()) {
            sc->broadcastIntervalMs = 50;
            sc->tcpSendIntervalMs = 20;
        }
        for (int i = 0; i < 400 && !Home(); ++i) Frames(1);
        ASSERT_NE(Home(), nullptr) << "the scripts did not open the home screen";
        Frames(3);
    }
    // The in-app virtual robot is offered its firmware update once enough heartbeats came back,
    // which on a slow machine can be within a picture test's frames. Pictures of other screens
    // call this once connected.
    static void NoFirmwareOffer() {
        if (auto* f = firmware::FirmwareUpgradeController::instance()) f->checkFirmwareUpgrade = false;
    }
    static app::EntryOptions DefaultOptions() {
        app::EntryOptions o;
        o.desktopHost = false;
        return o;
    }

    app::HomeView* Home() const {
        auto* ui = ui::UIManager::instance();
        return ui ? ui->GetView<app::HomeView>(app::HomeView::PATH) : nullptr;
    }
    app::ConnectionStatus* Status() const { return app::ConnectionStatus::instance(); }
    engine::GameObject* HomeElement(const std::string& path) const {
        return Home() ? Home()->gameObject()->Find(path) : nullptr;
    }
    std::string StatusLine() const {
        return Home() && Home()->statusText ? Home()->statusText->text() : std::string("(no status line)");
    }

    // A Lua expression evaluated in the app's script host, as text ("nil" when there is none).
    std::string Lua(const std::string& expression) {
        auto* host = scripting::LuaMgr::instance();
        if (!host || !host->luaEnv) return "(no script host)";
        auto fn = host->luaEnv->DoString("return function() return tostring(" + expression + ") end", "test",
                                         host->scriptEnv);
        return fn.Call<std::string>();
    }

    static engine::Vector2 Centre(engine::GameObject* go) {
        return go->GetComponent<engine::RectTransform>()->worldRect().center();
    }
    void Tap(engine::Vector2 p) {
        engine::Input::InjectPointerDown(p);
        Frames(1);
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    // Taps the element's centre; fails the test when there is no such element.
    void Tap(engine::GameObject* go) {
        ASSERT_NE(go, nullptr);
        Tap(Centre(go));
    }
    void Key(const std::string& name) {
        engine::Input::InjectKeyUp(name);
        Frames(1);
    }

    // Frames of 0.02 s with a little real time for the sockets, until pred holds (at most `ms` of
    // real time).
    bool Pump(const std::function<bool()>& pred, int ms = 8000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            if (pred()) return true;
            Frames(1, 0.02);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return pred();
    }

    std::unique_ptr<TempDir> creds;
    uint16_t replyPort = 0;
    std::shared_ptr<app::RunSettings> run;
    std::unique_ptr<sim::VirtualRobot> robot;
    std::unique_ptr<engine::Renderer> renderer;
};

}  // namespace bbtest
