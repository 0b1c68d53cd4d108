#pragma once
// VirtualRobotService: the virtual robot inside the app, for a child without a robot at hand.
//
// StartRobot starts a sim::VirtualRobot in this process on 127.0.0.1 with ports it picks itself,
// points the app's robot settings at it for this run only (a RunSettings layer over the settings
// store, taken off again by StopRobot; nothing the user stored changes) and makes a hotspot
// connection attempt through ScanningController, so it is found, connected and driven through
// the same connection controller and host path as a real robot. Nothing else in the app knows the
// difference; IsConnectedRobotVirtual says it for the screens. A real attempt started in the
// connection view stops it first (its settings come off before that attempt reads them).
//
// Each frame the live robot's clock moves on by the frame's time, so live commands animate it.
// A download file (RunFile, or one the robot receives on its file port) plays on the frame loop
// through sim::ProgramPlayer: 1x or 2x, or one record at a time, with a trace that ExportTrace
// writes as JSON. While a file plays, RobotNow is the file's robot; otherwise the live one.
// onRecordRun names each record as it runs. A download the editor writes while the virtual
// robot runs (ScratchDownloadController::onDownloadWritten) is read back from its file and played
// at once, with the panel open: the blocks light up as their records run (BlockLights, with the
// compile's record map) and the blocks without a record a file can act on get a grey frame (the
// robot view says what the frame means).
// ExportTraceToDocuments writes the trace where a teacher finds it and says where on screen.
//
// Worlds: resources/worlds/<name>.json (WorldNames), read through AssetSource; ChooseWorld
// switches (the live robot goes back to the world's start).
// Failures a child can meet (the robot cannot start, a world or a file cannot be read) are shown
// as a toast in the current language and answered as false with the reason.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/virtualrobot/BlockLights.h"
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/store/SettingsStore.h"
#include "shell/SingletonMono.h"
#include "sim/ProgramPlayer.h"
#include "sim/SimWorld.h"
#include "sim/VirtualRobot.h"

namespace app {
class RunSettings;
}
namespace download {
class ScratchDownloadController;
}

namespace app::virtualrobot {

class VirtualRobotService : public shell::SingletonMono<VirtualRobotService> {
public:
    static constexpr const char* ADDRESS = "127.0.0.1";
    static constexpr const char* WORLDS_DIR = "worlds";
    static constexpr const char* DEFAULT_WORLD = "empty";

    VirtualRobotService();
    ~VirtualRobotService() override;

    // Starts the robot and the connection attempt; false (and a reason) when it cannot start.
    bool StartRobot(std::string* why = nullptr);
    // Stops the robot and any file run, and takes its settings back off.
    void StopRobot();
    bool IsRunning() const { return _robot != nullptr; }
    // True while the app's connection is to this robot.
    bool IsConnectedRobotVirtual() const;
    sim::VirtualRobot* robot() { return _robot.get(); }
    // The ports the robot got (all 0 while it is not running) and the app's discovery reply port.
    sim::RobotPorts ports() const;
    int replyPort() const { return _replyPort; }

    // Worlds.
    static std::vector<std::string> WorldNames();
    bool ChooseWorld(const std::string& name, std::string* why = nullptr);
    // A world from elsewhere (a teacher's file, a test); `name` is what worldName() answers.
    void UseWorld(sim::SimWorld world, const std::string& name);
    const std::string& worldName() const { return _worldName; }
    const sim::SimWorld& world() const { return _world; }
    // Bumped whenever the world changes (a view rebuilds its floor then).
    uint64_t worldVersion() const { return _worldVersion; }

    // Plays a download file from its bytes (the editor's compile, or a received file); the robot
    // starts where it stands now.
    bool RunFile(const std::vector<uint8_t>& bytes, std::string* why = nullptr);
    // Plays the download file at `path` that the last compile wrote, lighting its blocks.
    bool RunDownload(const std::string& path, std::string* why = nullptr);
    const BlockLights& lights() const { return _lights; }
    // While a download plays: some of its blocks have a grey frame (the view says what it means).
    bool FileHasInertBlocks() const { return FilePlaying() && !_lights.marked().empty(); }
    void StopFile();
    bool FilePlaying() const { return _player && _player->Running(); }
    sim::ProgramPlayer* player() { return _player.get(); }
    // 1 or 2 (simulated seconds per second); kept for the next file too.
    void SetSpeed(double speed);
    double speed() const { return _speed; }
    void SetStepping(bool on);
    bool stepping() const { return _stepping; }
    // Runs the next record of the file (step mode).
    bool StepOne();
    // Writes the trace of the last file run as JSON.
    bool ExportTrace(const std::string& path, std::string* why = nullptr) const;
    // Writes it as "<documents>/botblocks-traces/<program>-<date>-<time>.json" and says in a toast
    // which folder it is in; answers the path ("" when nothing was written; the toast says why).
    std::string ExportTraceToDocuments();
    // Where ExportTraceToDocuments writes: engine::Paths::DocumentsPath() + "/botblocks-traces".
    static std::string TraceDirectory();
    std::string TraceJson() const;

    // What a view shows.
    sim::SimRobot RobotNow() const;
    // Puts the robot at a place (a child dragging it): the live robot, and where the next file starts.
    void PlaceRobot(double x, double y, double headingDeg);
    // Back to the world's start; a file run stops.
    void ResetRobot();

    // After each record of a file run: its position in the file (the compiler's list index).
    engine::CallbackList<void(size_t)> onRecordRun;
    // When a file run ends (finished, stopped, limit or error).
    engine::CallbackList<void()> onFileEnd;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The scripts' class "VirtualRobotService" (added to the script host's bindings).
    static void RegisterScriptBinding();

private:
    std::unique_ptr<sim::VirtualRobot> _robot;
    std::shared_ptr<RunSettings> _settings;
    std::shared_ptr<engine::ISettingsStore> _storeBefore;
    int _replyPort = 0;
    std::string _worldName = DEFAULT_WORLD;
    sim::SimWorld _world;
    uint64_t _worldVersion = 0;
    bool _worldLoaded = false;
    std::optional<sim::SimRobot> _placed;  // where the robot stands while none is running

    std::unique_ptr<sim::ProgramPlayer> _player;
    double _speed = 1;
    bool _stepping = false;
    bool _fileEndReported = true;
    BlockLights _lights;
    engine::WeakRef<download::ScratchDownloadController> _compiler;  // whose downloads we follow

    // Files that reach the robot on its own threads wait here for the frame loop.
    std::mutex _pendingMutex;
    std::optional<sim::DownloadFile> _pendingFile;
    bool _pendingStop = false;

    bool Fail(const std::string& key, const std::string& reason, std::string* why) const;
    void Play(sim::DownloadFile file);
    bool LoadWorld(const std::string& name, sim::SimWorld& out, std::string* why) const;
    void RestoreSettings();
    // A real connection attempt from the connection view: the virtual robot gives way.
    void OnRealAttempt(int attempt);
    // The connection view's "Play without a robot".
    void OnVirtualChosen();
    void FollowDownloads();
    void OnDownloadWritten(const std::string& path);
};

}  // namespace app::virtualrobot
