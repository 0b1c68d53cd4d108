// botblocks: the app's entry point. Creates the entry scene's services, opens the window (or
// SDL's offscreen driver when there is no display) and runs the frame loop; the scripts open the
// screens. With --frames/--screenshot it renders a few frames, writes a screenshot and exits.
// --robot ADDR points every robot address at ADDR for this run and --setting KEY=VALUE sets any
// other setting for this run (the ports of a virtual robot); --connect starts a hotspot
// connection attempt at start. --script FILE.lua runs a Lua file in the script host once start-up
// is done; a PROJECT_FILE argument is handed to the editor.
#include <SDL.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/core/AppVersion.h"
#include "app/ApplicationEntry.h"
#include "app/EntryScene.h"
#include "app/RunSettings.h"
#include "connection/ScanningController.h"
#include "editor/workspace/RecoveryAutosave.h"
#include "editor/workspace/RecoveryOfferView.h"
#include "resources/ResChecker.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/Paths.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/RenderLimits.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/time/FrameLoop.h"
#include "ui/UIManager.h"

namespace {

bool IsConnected() {
    auto* sc = connection::ScanningController::instance();
    auto* r = host::RecvDataManager::instance();
    return (sc && sc->connected()) || (r && r->IsConnected());
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();
    CLI::App cli{"botblocks: program an educational robot with blocks"};
    cli.set_version_flag("--version", std::string("botblocks ") + engine::PACKAGED_APP_VERSION);
    int frames = 0;
    std::string screenshot;
    int width = 1280, height = 800;
    std::string robot;
    std::vector<std::string> settings;
    bool connect = false;
    double connectWait = 5.0;
    std::string scriptFile, projectFile;
    cli.add_option("--frames", frames, "Run this many frames, then exit (0 = until the window closes)");
    cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame to this path");
    cli.add_option("--width", width, "Window width");
    cli.add_option("--height", height, "Window height");
    cli.add_option("--robot", robot, "For this run: the robot's address (discovery, local and host addresses)")
        ->check(CLI::ValidIPV4);
    // One KEY=VALUE per --setting (repeat the option for more), so a project file after it stays
    // the positional.
    cli.add_option("--setting", settings, "For this run: a setting KEY=VALUE (e.g. net_port_tcp=10086); repeatable")
        ->allow_extra_args(false);
    cli.add_flag("--connect", connect, "Start a hotspot connection attempt at start");
    bool timing = false;
    cli.add_flag("--timing", timing, "Print when the first frame has been drawn (start-up measurements)");
    cli.add_option("--connect-wait", connectWait,
                   "With --frames: run on until the resource check is done and the robot is connected, at most this many seconds")
        ->check(CLI::Range(0.0, 60.0));
    cli.add_option("--script", scriptFile, "Run this Lua file in the app's script host once start-up is done")
        ->check(CLI::ExistingFile);
    cli.add_option("PROJECT_FILE", projectFile, "A project file to open in the editor");
    CLI11_PARSE(cli, argc, argv);

    if (!robot.empty() || !settings.empty()) {
        auto run = app::RunSettings::Install();
        if (!robot.empty()) run->PointAtRobot(robot);
        for (const auto& kv : settings) {
            auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "botblocks: --setting \"%s\": expected KEY=VALUE\n", kv.c_str());
                return 2;
            }
            run->Override(kv.substr(0, eq), kv.substr(eq + 1));
        }
    }

    const bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    if (headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (frames == 0) frames = 10;
        if (screenshot.empty()) screenshot = engine::Paths::StatePath() + "/screenshots/botblocks.png";
    }
    std::string err;
    auto renderer = engine::Renderer::CreateWindowed("botblocks", width, height, headless, true, &err);
    if (!renderer) {
        // No video driver at all: draw offscreen so screenshots still work.
        std::fprintf(stderr, "botblocks: %s; drawing offscreen\n", err.c_str());
        renderer = engine::Renderer::CreateOffscreen(width, height, &err);
        if (!renderer) {
            std::fprintf(stderr, "botblocks: %s\n", err.c_str());
            return 1;
        }
        if (frames == 0) frames = 10;
    }

    {
        auto o = renderer->options();
        o.buildBudgetMs = engine::RenderLimits::INTERACTIVE_BUILD_BUDGET_MS;
        renderer->SetOptions(o);
    }

    app::EntryOptions options;
    options.connectAtStart = connect;
    options.scriptFile = scriptFile;
    options.projectFile = projectFile;
    if (!projectFile.empty() && !std::filesystem::is_regular_file(projectFile))
        std::fprintf(stderr, "botblocks: no project file %s\n", projectFile.c_str());
    app::EntryScene::Create(options);
    bool quit = false;
    ui::UIManager::quitHandler = [&quit] { quit = true; };
    renderer->SetAutoRender(true);

    auto& loop = engine::FrameLoop::Main();
    int frame = 0;
    bool reported = false;
    bool checked = false;  // the start-up resource check has finished (the update view is closed)
    constexpr int SETTLE_FRAMES = 5;
    constexpr int MAX_REFINE_FRAMES = 600;
    int settledAt = -1;  // the frame from which nothing more was waited for
    resources::ResChecker::onCheckFinished.Add([&checked] { checked = true; });
    const auto began = std::chrono::steady_clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(); };
    // The entry service sets the target frame rate when it starts, in the first frame.
    loop.RunRealtime(app::ApplicationEntry::TARGET_FRAME_RATE, [&] {
        if (!engine::Input::PollSdlEvents()) quit = true;
        ++frame;
        if (timing && frame == 2) {
            const double ms = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() * 1000;
            std::printf("botblocks: first frame drawn after %.0f ms\n", ms);
            std::fflush(stdout);
        }
        if (connect && !reported && IsConnected()) {
            reported = true;
            auto* sc = connection::ScanningController::instance();
            std::printf("botblocks: robot connected at %s\n", sc && !sc->ip.empty() ? sc->ip.c_str() : "?");
            std::fflush(stdout);
        }
        if (quit) return false;
        if (frames == 0 || frame <= frames) return true;
        // Past the frame count: wait a bounded time for the resource check and for the connection
        // the run asked for, so the picture shows the screen the user would see; then a few
        // frames more, for the screens the end of the check opened to lay themselves out.
        if ((!checked || (connect && !reported)) && elapsed() < connectWait) return true;
        if (settledAt < 0) settledAt = frame;
        // The picture shows every block drawn properly (a large program refines over frames).
        if (renderer->Refining() && frame < settledAt + SETTLE_FRAMES + MAX_REFINE_FRAMES) return true;
        return frame < settledAt + SETTLE_FRAMES;
    });
    if (connect && !reported) std::printf("botblocks: no robot connected within %.1f s\n", connectWait);
    // A clean end: the editor's recovery project goes (unless its offer is still unanswered).
    if (auto* mgr = ui::UIManager::instance(); !mgr || !mgr->GetView(editor::workspace::RecoveryOfferView::PATH))
        editor::workspace::RecoveryAutosave::RemoveRecovery();
    renderer->SetAutoRender(false);

    int rc = 0;
    if (!screenshot.empty()) {
        renderer->Render();
        if (renderer->Screenshot(screenshot, &err)) {
            std::printf("botblocks: screenshot written to %s\n", screenshot.c_str());
        } else {
            std::fprintf(stderr, "botblocks: %s\n", err.c_str());
            rc = 1;
        }
    }
    // Services first (their threads end with them), then what they used.
    engine::Scene::Current().Reset();
    app::EntryScene::Shutdown();
    app::RunSettings::Uninstall();
    renderer.reset();
    SDL_Quit();
    return rc;
}
