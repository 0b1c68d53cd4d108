/*
 * Runs a simulated robot inside the app and plays downloaded programs on it, so the rest of the
 * app can connect to it as it would to a robot on the network. Starting it puts a settings layer
 * over the store that points the app's addresses and ports at it, and stopping it takes that layer
 * away again. Programs arrive from the app's own compile or through the robot's handlers, which
 * only leave work for Update to pick up under a mutex. One player at a time runs a program, and
 * its end pose is handed on so that the next run continues from there. Changing the world, placing
 * or resetting the robot ends the current run first.
 */
#include "app/virtualrobot/VirtualRobotService.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/ConnectionStatus.h"
#include "app/RunSettings.h"
#include "app/virtualrobot/RobotPanel.h"  // registers the panel's component class
#include "app/virtualrobot/RobotView.h"  // registers the view's component class
#include "connection/ScanningController.h"
#include "connection/ScanningView.h"
#include "download/ScratchDownloadController.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/core/Paths.h"
#include "platform/engine/prefab/AssetSource.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/Clock.h"
#include "platform/host/DesktopHostActivity.h"
#include "platform/host/Net.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"
#include "shell/DebugUtil.h"
#include "ui/LocalizationController.h"
#include "ui/ToastView.h"

namespace app::virtualrobot {

using shell::DebugUtil;

namespace {
// The name becomes part of a file path, so it must be 1 to 64 ASCII letters, digits, '_' or '-'.
// "../x" is refused for its dots and slash. LoadWorld and WorldNames share this test, so a listed
// name is also one that can be loaded.
bool IsWorldName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}
}  // namespace

VirtualRobotService::VirtualRobotService() = default;

// Takes the handlers off again, since they hold a plain pointer to this object. StopRobot returns
// at once when OnDestroy has already stopped the robot.
VirtualRobotService::~VirtualRobotService() {
    if (auto* dc = _compiler.get())
        dc->onDownloadWritten.Remove(engine::Delegate<void(const std::string&)>::Member(this, &VirtualRobotService::OnDownloadWritten));
    connection::ScanningView::onAttemptStarting().Remove(
        engine::Delegate<void(int)>::Member(this, &VirtualRobotService::OnRealAttempt));
    connection::ScanningView::onVirtualChosen().Remove(
        engine::Delegate<void()>::Member(this, &VirtualRobotService::OnVirtualChosen));
    StopRobot();
}

void VirtualRobotService::Awake() {
    SingletonMono<VirtualRobotService>::Awake();
    connection::ScanningView::onAttemptStarting().Add(
        engine::Delegate<void(int)>::Member(this, &VirtualRobotService::OnRealAttempt));
    connection::ScanningView::onVirtualChosen().Add(
        engine::Delegate<void()>::Member(this, &VirtualRobotService::OnVirtualChosen));
    // The download controller may not exist yet at this point; Start and each Update try again.
    FollowDownloads();
}

void VirtualRobotService::Start() { FollowDownloads(); }

// Keeps the handler on the current download controller only. When the instance changes, the
// handler moves from the old one to the new one, so one written download is handled once. With
// nothing changed, or no controller before or now, it returns at the first comparison, which makes
// it cheap enough to call each frame.
void VirtualRobotService::FollowDownloads() {
    auto* dc = download::ScratchDownloadController::instance();
    if (dc == _compiler.get()) return;
    const auto handler = engine::Delegate<void(const std::string&)>::Member(this, &VirtualRobotService::OnDownloadWritten);
    if (auto* old = _compiler.get()) old->onDownloadWritten.Remove(handler);
    if (dc) dc->onDownloadWritten.Add(handler);
    _compiler = dc;
}

void VirtualRobotService::OnDownloadWritten(const std::string& path) {
    // A download for a robot on the network stays a file; the virtual robot runs it at once.
    if (!_robot) return;
    // The view opens only when the run has really begun; a failure has already been shown by Fail.
    if (!RunDownload(path)) return;
    RobotPanel::OpenView();
}

// Reads the whole file, starts it through RunFile, and then ties the run's records to the blocks
// they came from so that those can light up.
bool VirtualRobotService::RunDownload(const std::string& path, std::string* why) {
    std::vector<uint8_t> bytes;
    {
        std::ifstream f(path, std::ios::binary);
        if (!f) return Fail("ui.virtual_robot.file_failed", "cannot read " + path, why);
        bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // The compile that wrote the file is the last one: its record map names the blocks.
    std::vector<const program::Instruction*> map, inert;
    if (auto* dc = download::ScratchDownloadController::instance()) {
        map = dc->RecordInstructions();
        inert = dc->InstructionsWithoutActingRecord();
        // The map fits only if it has one entry per record: 10 entries need a file of exactly 10 *
        // COMMAND_BYTES_LENGTH bytes. Otherwise both lists are emptied and the program runs
        // without lighting blocks.
        if (map.size() * download::ScratchDownloadCommand::COMMAND_BYTES_LENGTH != bytes.size())
            map.clear(), inert.clear();  // not that compile's file
    }
    // This must come before _lights.Begin: Play, called inside, ends the lights and would wipe a
    // map handed over earlier.
    if (!RunFile(bytes, why)) return false;
    _lights.Begin(std::move(map), inert);
    return true;
}

void VirtualRobotService::OnVirtualChosen() { StartRobot(); }

// Treats every value of the argument alike. StopRobot also takes the settings layer away, so the
// robot's local address and ports no longer stand in for the stored ones.
void VirtualRobotService::OnRealAttempt(int) {
    if (!_robot) return;
    DebugUtil::MyLog("virtual robot: a real robot was chosen; stopping");
    StopRobot();
}

void VirtualRobotService::OnDestroy() {
    connection::ScanningView::onAttemptStarting().Remove(
        engine::Delegate<void(int)>::Member(this, &VirtualRobotService::OnRealAttempt));
    connection::ScanningView::onVirtualChosen().Remove(
        engine::Delegate<void()>::Member(this, &VirtualRobotService::OnVirtualChosen));
    StopRobot();
    SingletonMono<VirtualRobotService>::OnDestroy();
}

// Reports a failure in three ways: the reason goes to the log and to `why` (which may be null),
// while the user sees the localized text of `key`. The result is false in every case, so callers
// can write "return Fail(...)".
bool VirtualRobotService::Fail(const std::string& key, const std::string& reason, std::string* why) const {
    DebugUtil::MyLogError("virtual robot: {0}", reason);
    if (why) *why = reason;
    ui::ToastView::PlayEffB(ui::LocalizationController::Get(key));
    return false;
}

// Fills `out` only on success and shows nothing to the user; ChooseWorld turns the reason into a
// message. `why` may be null.
bool VirtualRobotService::LoadWorld(const std::string& name, sim::SimWorld& out, std::string* why) const {
    if (!IsWorldName(name)) {
        if (why) *why = "\"" + name + "\" is not a world name";
        return false;
    }
    std::vector<uint8_t> bytes;
    const std::string path = std::string(WORLDS_DIR) + "/" + name + ".json";
    if (!engine::AssetSource::Load(path, bytes)) {
        if (why) *why = "no world file " + path;
        return false;
    }
    std::string err;
    auto w = sim::SimWorld::Parse(std::string(bytes.begin(), bytes.end()), &err);
    if (!w) {
        if (why) *why = path + ": " + err;
        return false;
    }
    out = std::move(*w);
    return true;
}

std::vector<std::string> VirtualRobotService::WorldNames() {
    std::vector<std::string> names;
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::path(engine::Paths::PackagedDataPath()) / WORLDS_DIR;
    // With the error code given, a missing folder yields an empty list instead of an exception.
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".json") continue;
        std::string n = e.path().stem().string();
        if (IsWorldName(n)) names.push_back(n);
    }
    // Directory order is unspecified, so sorting gives the names a stable order.
    std::sort(names.begin(), names.end());
    return names;
}

// Loads into a local world first, so a bad name or file leaves the current world and a running
// program as they were.
bool VirtualRobotService::ChooseWorld(const std::string& name, std::string* why) {
    sim::SimWorld w;
    std::string err;
    if (!LoadWorld(name, w, &err)) return Fail("ui.virtual_robot.world_failed", err, why);
    UseWorld(std::move(w), name);
    return true;
}

void VirtualRobotService::UseWorld(sim::SimWorld world, const std::string& name) {
    // This comes first because ending a run stores its end pose, in the live robot or in _placed.
    // Both are reset below; done later, the old world's pose would carry over into the new one.
    StopFile();
    _world = std::move(world);
    _worldName = name;
    _worldLoaded = true;
    _placed.reset();
    // Lets a viewer that remembers the last number notice that the world was replaced, even by one
    // of the same name.
    ++_worldVersion;
    if (_robot) {
        _robot->SetLiveWorld(_world);
        _robot->ResetLive();
    }
}

// Returns true at once when the robot already runs. Otherwise the order is: world, free reply
// port, robot, settings layer, connection attempt.
bool VirtualRobotService::StartRobot(std::string* why) {
    if (_robot) return true;
    std::string err;
    if (!_worldLoaded && !ChooseWorld(_worldName, why)) return false;

    // The app's port for discovery replies: a free one, so that another app or robot on this
    // machine is never in the way.
    const uint32_t address = *hostactivity::ParseIPv4(ADDRESS);
    {
        // Port 0 asks the system to pick a free port, and LocalPort tells which one it was. The
        // probe lives only in this block, so it is gone before the robot and the connection start.
        auto probe = hostactivity::Socket::BindUdp(address, 0, false, &err);
        if (!probe) return Fail("ui.virtual_robot.start_failed", "no free reply port: " + err, why);
        _replyPort = probe->LocalPort();
    }
    sim::RobotConfig cfg;
    cfg.host = ADDRESS;
    // Zero leaves the choice of these ports open; the real numbers are read from ports() once the
    // robot has started, and go into the settings below.
    cfg.discoveryPort = cfg.tcpPort = cfg.dataPort = cfg.filePort = 0;
    cfg.replyPort = static_cast<uint16_t>(_replyPort);
    cfg.name = "virtual robot";
    // Its firmware and files survive a restart (one firmware update, not one per start), in the
    // same place as the robot ./run starts.
    cfg.stateDir = engine::Paths::PersistentDataPath() + "/virtual-robot";
    auto robot = std::make_unique<sim::VirtualRobot>(cfg);
    // The handlers only store the request under the lock, and Update acts on it, so the player is
    // never touched from here. A new file drops a waiting stop, because that stop was meant for
    // the program before it and Play ends that program anyway.
    robot->programHandler = [this](sim::DownloadFile file) {
        std::lock_guard lock(_pendingMutex);
        _pendingFile = std::move(file);
        _pendingStop = false;
    };
    robot->stopHandler = [this] {
        std::lock_guard lock(_pendingMutex);
        _pendingStop = true;
    };
    robot->SetLiveWorld(_world);
    // On failure the local robot is discarded here, before _robot is set or any setting
    // overridden, so StartRobot can simply be called again.
    if (!robot->Start(&err)) return Fail("ui.virtual_robot.start_failed", err, why);
    robot->SetLiveWorld(_world);
    robot->ResetLive();
    const sim::RobotPorts p = robot->ports();
    _robot = std::move(robot);

    // This run only: a layer over the store that answers the robot's addresses and ports.
    _storeBefore = engine::PlayerPrefs::Store();
    _settings = std::make_shared<RunSettings>(_storeBefore);
    _settings->PointAtRobot(ADDRESS);
    _settings->Override("net_port_reply", std::to_string(_replyPort));
    _settings->Override("net_port_broadcast", std::to_string(p.discovery));
    _settings->Override("net_port_tcp", std::to_string(p.tcp));
    _settings->Override("net_port_robot_data", std::to_string(p.data));
    // The screen setting gets the same port as the data setting.
    _settings->Override("net_port_robot_screen", std::to_string(p.data));
    _settings->Override("host_file_port", std::to_string(p.file));
    _settings->Override("net_port_local_8890", "0");  // the virtual robot has no second data port
    // The layer must be in place before the connection attempt below, so that the attempt finds
    // this robot's address and ports.
    engine::PlayerPrefs::SetStore(_settings);
    DebugUtil::MyLog("virtual robot: {0}", _robot->Describe());

    // Without a scanning controller the robot still runs and the result is still true; there is
    // just no connection attempt.
    if (auto* sc = connection::ScanningController::instance()) {
        sc->HotspotUdpConnect();
        // The status line follows this attempt like one of the connection view's.
        if (auto* status = ConnectionStatus::instance())
            status->OnAttemptStarted(static_cast<int>(connection::ScanningView::Attempt::Hotspot));
    }
    return true;
}

void VirtualRobotService::RestoreSettings() {
    if (!_settings) return;
    // The old store goes back only if our layer is still the current one. Otherwise setting it
    // would throw out the layer that someone else put on top.
    if (engine::PlayerPrefs::Store() == _settings)
        engine::PlayerPrefs::SetStore(_storeBefore);
    else
        DebugUtil::MyLogWarning("virtual robot: another settings layer sits over ours; left in place");
    _settings.reset();
    _storeBefore.reset();
}

void VirtualRobotService::StopRobot() {
    if (!_robot) return;
    // Must be asked before the robot goes: without _robot the answer is always false, and the
    // connection would never be marked as ended.
    const bool wasConnected = IsConnectedRobotVirtual();
    // Needs _robot alive, because it hands the program's end pose to it.
    StopFile();
    _robot->Stop();
    _robot.reset();
    {
        // Its stop (and any file still waiting) must not reach a run started after this.
        std::lock_guard lock(_pendingMutex);
        _pendingStop = false;
        _pendingFile.reset();
    }
    RestoreSettings();
    // Only a connection to this robot is ended; one to another robot stays.
    if (auto* sc = connection::ScanningController::instance(); sc && wasConnected) sc->SetConnected(false);
}

bool VirtualRobotService::IsConnectedRobotVirtual() const {
    if (!_robot) return false;
    auto* sc = connection::ScanningController::instance();
    // The address alone doesn't settle it, so the robot must also have answered at least one
    // heartbeat itself.
    return sc && sc->connected() && sc->ip == ADDRESS && _robot->HeartbeatsAnswered() > 0;
}

sim::RobotPorts VirtualRobotService::ports() const { return _robot ? _robot->ports() : sim::RobotPorts{}; }

// ---- file runs ----

bool VirtualRobotService::RunFile(const std::vector<uint8_t>& bytes, std::string* why) {
    std::string err;
    // Parsed before anything is stopped, so bytes that are no valid file leave a running program
    // alone.
    auto file = sim::DownloadFile::Parse(bytes, &err);
    if (!file) return Fail("ui.virtual_robot.file_failed", err, why);
    // A file can run without StartRobot, so the world may not be loaded yet.
    if (!_worldLoaded && !ChooseWorld(_worldName, why)) return false;
    {
        std::lock_guard lock(_pendingMutex);
        _pendingStop = false;  // an older stop request is not for this run
    }
    Play(std::move(*file));
    return true;
}

void VirtualRobotService::Play(sim::DownloadFile file) {
    // Ends the previous run first, which stores its end pose where RobotNow finds it below.
    StopFile();
    _lights.End();  // a file without its compile's map lights nothing
    sim::SimWorld w = _world;
    // The new run starts where the robot stands now: if the last program ended at x = 30, this one
    // starts at x = 30. Only the copy `w` gets this start, so _world keeps its own for ResetRobot.
    const sim::SimRobot at = RobotNow();
    w.startX = at.x;
    w.startY = at.y;
    w.startHeading = at.heading;
    _player = std::make_unique<sim::ProgramPlayer>(std::move(file), std::move(w));
    _player->SetSpeed(_speed);
    _player->SetStepping(_stepping);
    _player->onRecord = [this](const sim::PlayedRecord& r) {
        _lights.OnRecord(r.position);
        onRecordRun.Invoke(r.position);
    };
    // From here on RobotNow and Update use the player instead of the live robot.
    _fileEndReported = false;
}

// Ends the current run, whether it was cut short or came to its end by itself. It takes effect
// once per run, so callers need not check first. The player is kept afterwards, because the trace
// is still read from it.
void VirtualRobotService::StopFile() {
    if (!_player || _fileEndReported) return;
    if (_player->Running()) {
        _player->Stop();
        _player->StepOne();  // ends the run before its next record
    }
    // Set before the listeners are told, so a listener that calls StopFile again returns at once
    // and RobotNow already gives the stored pose.
    _fileEndReported = true;
    _lights.End();
    // The robot stays where the program left it.
    if (_robot)
        _robot->SetLiveRobot(_player->executor().robot());
    else
        _placed = _player->executor().robot();
    onFileEnd.Invoke();
}

void VirtualRobotService::SetSpeed(double speed) {
    // Written this way round so that NaN is refused along with zero and negative speeds.
    if (!(speed > 0)) return;
    // Kept for later runs too: Play hands it to each new player, as it does with _stepping.
    _speed = speed;
    if (_player) _player->SetSpeed(speed);
}

void VirtualRobotService::SetStepping(bool on) {
    _stepping = on;
    if (_player) _player->SetStepping(on);
}

bool VirtualRobotService::StepOne() {
    if (!_player || !_player->Running()) return false;
    bool more = _player->StepOne();
    // Ends the run right after its last record instead of waiting for the next Update.
    if (!more) StopFile();
    return more;
}

std::string VirtualRobotService::TraceJson() const { return _player ? _player->TraceJson() : std::string(); }

// Works during a run as well as after it; only before the first run is there nothing to write.
bool VirtualRobotService::ExportTrace(const std::string& path, std::string* why) const {
    if (!_player) return Fail("ui.virtual_robot.trace_failed", "no program has run yet", why);
    const std::string text = _player->TraceJson();
    // Written beside the target and then renamed, so `path` doesn't show a half-written trace. The
    // block closes the stream before the rename.
    const std::string temp = path + ".part";
    {
        std::ofstream f(temp, std::ios::binary | std::ios::trunc);
        // The flush brings out write errors, such as a full disk, that buffering would otherwise
        // hide until the stream closes.
        if (!f || !f.write(text.data(), std::streamsize(text.size())) || !f.flush())
            return Fail("ui.virtual_robot.trace_failed", "cannot write " + path, why);
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return Fail("ui.virtual_robot.trace_failed", "cannot write " + path, why);
    }
    return true;
}

std::string VirtualRobotService::TraceDirectory() { return engine::Paths::DocumentsPath() + "/botblocks-traces"; }

// Returns the path of the written file, or an empty string on failure, which has then already been
// shown.
std::string VirtualRobotService::ExportTraceToDocuments() {
    if (!_player) {
        Fail("ui.virtual_robot.trace_none", "no program has run yet", nullptr);
        return {};
    }
    // The program's name as a file name: letters and digits kept, anything else a '_'.
    std::string name;
    for (unsigned char c : _player->executor().file().programName())
        name += (c >= 0x80 || std::isalnum(c) || c == '-') ? char(c) : '_';
    if (name.empty()) name = "program";
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    const std::string dir = TraceDirectory();
    std::filesystem::create_directories(dir, ec);
    std::string path = dir + "/" + name + "-" + stamp + ".json";
    // A second export of the same program within one second gets "-2", the next "-3", up to "-99".
    for (int i = 2; std::filesystem::exists(path, ec) && i < 100; ++i)
        path = dir + "/" + name + "-" + stamp + "-" + std::to_string(i) + ".json";
    if (!ExportTrace(path)) return {};
    DebugUtil::MyLog("virtual robot: trace written to {0}", path);
    // The folder is what a teacher looks for (the file is named by the program and the time);
    // the home directory shows as "~", so the words fit the toast.
    std::string folder = dir;
    // The added "/" makes only whole folder names match: with home "/home/a", "/home/a/docs"
    // becomes "~/docs", but "/home/ab/docs" stays as it is.
    if (const char* home = std::getenv("HOME"); home && *home && folder.rfind(std::string(home) + "/", 0) == 0)
        folder = "~" + folder.substr(std::string(home).size());
    std::string said = ui::LocalizationController::Get("ui.virtual_robot.trace_saved");
    if (auto at = said.find("{0}"); at != std::string::npos) said.replace(at, 3, folder);
    ui::ToastView::PlayEffB(said);
    return path;
}

// ---- what a view shows ----

sim::SimRobot VirtualRobotService::RobotNow() const {
    // The sources are asked in order: a program that is running, then the live robot, then the
    // pose left by a drag or by a run without a robot, and last the world's start.
    if (_player && !_fileEndReported) return _player->DisplayRobot();
    if (_robot) return _robot->LiveRobot();
    if (_placed) return *_placed;
    sim::SimRobot r;
    r.PlaceAt(_world.startX, _world.startY, _world.startHeading);
    return r;
}

void VirtualRobotService::PlaceRobot(double x, double y, double headingDeg) {
    // Must come first: it stores the program's end pose, which would otherwise overwrite the new
    // place.
    StopFile();
    if (_robot) _robot->PlaceLive(x, y, headingDeg);
    sim::SimRobot r;
    r.PlaceAt(x, y, headingDeg);
    // Kept even while the robot runs, as RobotNow falls back on it once the robot is stopped.
    _placed = r;
}

void VirtualRobotService::ResetRobot() {
    // Comes before the resets, since it stores the end pose that they are to clear.
    StopFile();
    _placed.reset();
    if (_robot) _robot->ResetLive();
}

// Carries out what the robot's handlers left behind, then moves either the program or the live
// robot by the frame's time, never both.
void VirtualRobotService::Update() {
    FollowDownloads();
    const double dt = engine::Time::deltaTime();
    std::optional<sim::DownloadFile> file;
    bool stop = false;
    {
        std::lock_guard lock(_pendingMutex);
        // The requests are taken out under the lock and carried out after it is released. StopFile
        // calls listeners, and one that started a file through RunFile would take this same mutex.
        file.swap(_pendingFile);
        stop = std::exchange(_pendingStop, false);
    }
    // The stop comes before the new file, so it ends the old program and not the one about to
    // start.
    if (stop) StopFile();
    if (file) Play(std::move(*file));
    if (_player && !_fileEndReported) {
        // Advance returns false once the program is over; StopFile then stores the pose and tells
        // the listeners.
        if (!_player->Advance(dt)) StopFile();
    } else if (_robot) {
        _robot->AdvanceLive(dt);
    }
}

// ---- scripts ----

void VirtualRobotService::RegisterScriptBinding() {
    scripting::AddBinder("VirtualRobotService", [](script::LuaState& lua) {
        using S = VirtualRobotService;
        // Methods with an optional `why` are wrapped in lambdas, because a member pointer doesn't
        // carry default arguments. Scripts therefore get only true or false from them, and the
        // reason is found in the log.
        lua.Class<S>("VirtualRobotService")
            .Service(&S::instance)
            .Method("StartRobot", [](S& s) { return s.StartRobot(); })
            .Method("StopRobot", &S::StopRobot)
            .Method("IsRunning", &S::IsRunning)
            .Method("IsConnectedRobotVirtual", &S::IsConnectedRobotVirtual)
            .Static("WorldNames", &S::WorldNames)
            .Method("ChooseWorld", [](S& s, const std::string& name) { return s.ChooseWorld(name); })
            .Method("WorldName", [](S& s) { return s.worldName(); })
            .Method("SetSpeed", &S::SetSpeed)
            .Method("SetStepping", &S::SetStepping)
            .Method("StepOne", &S::StepOne)
            .Method("StopFile", &S::StopFile)
            .Method("ResetRobot", &S::ResetRobot)
            .Method("ExportTrace", [](S& s, const std::string& path) { return s.ExportTrace(path); })
            .Method("ExportTraceToDocuments", &S::ExportTraceToDocuments);
    });
}

}  // namespace app::virtualrobot
