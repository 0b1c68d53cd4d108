/*
 * Builds the entry scene from one ordered table, where each row can create its service and later
 * tell whether it is alive. Create first prepares what the services may call while waking (logger
 * switch, hooks, desktop host), then walks the table, then adds the script-facing pieces.
 * ServiceNames and MissingServices read the same table, so a new row reaches all three. The hooks
 * are static function slots that outlive the scene objects, which is why Shutdown has to clear
 * them separately.
 */
#include "app/EntryScene.h"

#include <filesystem>
#include <functional>
#include <utility>

#include "app/AppFlow.h"
#include "app/ApplicationEntry.h"
#include "app/ConnectionStatus.h"
#include "app/HomeView.h"
#include "app/virtualrobot/VirtualRobotService.h"
#include "connection/NetController.h"
#include "connection/ScanningController.h"
#include "download/ScratchDownloadController.h"
#include "firmware/FirmwareUpgradeController.h"
#include "host/CallManager.h"
#include "host/HostSetup.h"
#include "host/RecvDataManager.h"
#include "platform/engine/core/AppVersion.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/time/FrameLoop.h"
#include "program/ScratchProgrammingController.h"
#include "program/ScratchProgrammingProxy.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "resources/DownloadView.h"
#include "resources/DownloadViewController.h"
#include "resources/ResChecker.h"
#include "resources/ResMgr.h"
#include "scripting/LuaMgr.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace app {

namespace {

// Gives the service a scene object of its own, so the name passed here is also the name the object
// is found by.
template <typename T>
T* Service(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<T>();
}

// One service of the entry scene: its name (also its scene object's), how it is made and whether
// it is alive. The one list of the services, in creation order.
struct Entry {
    const char* name;
    std::function<void()> create;
    std::function<bool()> exists;
};

// The lambda captures the name as a bare pointer, and the table keeps it for the rest of the run,
// so pass string literals only. It suits types whose instance() tells whether they are alive;
// others need a hand-written row, as ResChecker has.
template <typename T>
Entry Single(const char* name) {
    return {name, [name] { Service<T>(name); }, [] { return T::instance() != nullptr; }};
}

// Built on the first call and kept, so callers may hold the reference. Building the table creates
// no service; that happens only when a row's create is called. Row order is creation order, so
// moving a row changes which services already exist when a later one wakes.
const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        Single<ApplicationEntry>("ApplicationEntry"),
        {"UIManager", [] { ui::UIManager::CreateUIRoot(); }, [] { return ui::UIManager::instance() != nullptr; }},
        Single<resources::ResMgr>("ResMgr"),
        // Not a single-instance service: it destroys itself once the check is over.
        {"ResChecker", [] { Service<resources::ResChecker>("ResChecker"); },
         [] { return engine::Scene::Current().FindObjectOfType<resources::ResChecker>() != nullptr; }},
        Single<resources::DownloadViewController>("DownloadViewController"),
        Single<ui::LocalizationController>("LocalizationController"),
        Single<connection::NetController>("NetController"),
        Single<protocol::MessageConf>("MessageConf"),
        Single<protocol::MessageController>("MessageController"),
        Single<host::CallManager>("CallManager"),
        Single<host::RecvDataManager>("RecvDataManager"),
        {"ScanningController",
         [] {
             auto* scanning = Service<connection::ScanningController>("ScanningController");
             // The robot model chosen last time (or given for this run), not the controller's default.
             if (engine::PlayerPrefs::HasKey(HomeView::SELECT_MACHINE_TYPE_KEY))
                 scanning->machineType = protocol::MessageConf::machineType();
         },
         [] { return connection::ScanningController::instance() != nullptr; }},
        Single<program::ScratchProgrammingController>("ScratchProgrammingController"),
        Single<program::ScratchProgrammingProxy>("ScratchProgrammingProxy"),
        // The editor's download compiler.
        Single<download::ScratchDownloadController>("ScratchDownloadController"),
        Single<firmware::FirmwareUpgradeController>("FirmwareUpgradeController"),
        // The connection state the screens show.
        Single<ConnectionStatus>("ConnectionStatus"),
    };
    return entries;
}

// Fills the static hooks through which the resource layer reaches the UI, localisation and host
// code. It runs before those services exist, so the lambdas look up UIManager and CallManager when
// called; a pointer taken here would be null.
void JoinHooks() {
    using resources::DownloadView;
    resources::DownloadViewController::openView = []() -> DownloadView* {
        auto* ui = ui::UIManager::instance();
        engine::GameObject* go = ui ? ui->OpenView(DownloadView::PREFAB_PATH) : nullptr;
        if (!go) return nullptr;  // the controller falls back to a bare view
        // Reuses the DownloadView the opened object already carries and adds one only if there is
        // none, so an opened view never comes back as null.
        auto* v = go->GetComponent<DownloadView>();
        return v ? v : go->AddComponent<DownloadView>();
    };
    resources::DownloadViewController::closeView = [](DownloadView* v) {
        auto* ui = ui::UIManager::instance();
        // A view the manager knows must be closed through the manager. Otherwise the view did not
        // come from it, as with the controller's bare fallback view, and its object is destroyed
        // directly; with neither, nothing happens.
        if (ui && ui->GetView(DownloadView::PREFAB_PATH))
            ui->CloseView(DownloadView::PREFAB_PATH);
        else if (v)
            engine::GameObject::Destroy(v->gameObject());
    };
    DownloadView::localize = [](const std::string& key) { return ui::LocalizationController::Get(key); };
    resources::ResChecker::packVersionSource = [] {
        // Without a CallManager the version falls back to the packaged one, so the checker still
        // gets a version to compare.
        auto* cm = host::CallManager::instance();
        return cm ? cm->GetPackVersionNum() : std::string(engine::PACKAGED_APP_VERSION);
    };
    resources::ResChecker::clearLanguagePack = [] { ui::LocalizationController::ClearLanguagePack(); };
}

void ConnectInSecondFrame() {
    // Scheduled before the first frame, this fires in the first frame before the services start;
    // the call it schedules then fires in the second.
    engine::FrameLoop::Main().Delay(0, [] {
        engine::FrameLoop::Main().Delay(0, [] {
            // Both services are looked up when the call fires, two frames' work after scheduling,
            // because either may be missing by then; in that case the attempt is dropped silently.
            auto* status = ConnectionStatus::instance();
            if (!status || !connection::ScanningController::instance()) return;
            shell::DebugUtil::MyLog("start: hotspot connection attempt");
            status->Connect();
        });
    });
}

}  // namespace

// Copied from the table once and then shared; the names do not depend on which services are alive.
const std::vector<std::string>& EntryScene::ServiceNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& e : Entries()) n.push_back(e.name);
        return n;
    }();
    return names;
}

// Asks every row afresh, so the answer changes over time. ResChecker is listed again after its
// check, since it destroys itself then; that entry alone does not mean start-up failed.
std::vector<std::string> EntryScene::MissingServices() {
    std::vector<std::string> missing;
    for (const auto& e : Entries())
        if (!e.exists()) missing.push_back(e.name);
    return missing;
}

// The order matters: hooks and host come before the services that may use them, and the bus before
// the table. Everything here only creates and registers; the connection attempt is left to the
// frame loop.
ApplicationEntry* EntryScene::Create(const EntryOptions& options) {
    shell::DebugUtil::SetEnabled(!engine::PlayerPrefs::GetString(ApplicationEntry::PASSWORD_KEY).empty());
    JoinHooks();
    if (options.desktopHost) host::HostSetup::InstallDesktopHost();

    // A Facade that already exists is kept, so listeners registered on it stay registered.
    if (!shell::Facade::Instance()) Service<shell::Facade>("Facade");
    for (const auto& e : Entries()) e.create();
    // The reset comes before the two setters, so the files given in these options are the last
    // thing written.
    AppFlow::Reset();
    // A path that is empty, names nothing or names a directory is ignored without an error. The
    // accepted path is made absolute, so a later change of working directory cannot redirect it.
    if (!options.projectFile.empty() && std::filesystem::is_regular_file(options.projectFile))
        AppFlow::SetProjectFile(std::filesystem::absolute(options.projectFile).string());
    AppFlow::SetScriptFile(options.scriptFile);
    // Set before the first frame because ApplicationEntry adds LuaMgr only when it starts, and the
    // app's bindings must be in place by then.
    scripting::LuaMgr::extraBindings = &AppFlow::Bind;
    engine::GameObject::Create("AppFlow")->AddComponent<AppFlow>();
    // Started only when a child picks it (the scripts' "VirtualRobotService.StartRobot()").
    Service<virtualrobot::VirtualRobotService>("VirtualRobotService");
    virtualrobot::VirtualRobotService::RegisterScriptBinding();

    if (options.connectAtStart) ConnectInSecondFrame();
    return ApplicationEntry::instance();
}

// The counterpart of JoinHooks and of the binding hook set in Create: a hook added there needs its
// line here, or it would go on being called after the scene is gone. The host is uninstalled
// whether or not the options asked for it.
void EntryScene::Shutdown() {
    host::HostSetup::UninstallDesktopHost();
    resources::DownloadViewController::openView = nullptr;
    resources::DownloadViewController::closeView = nullptr;
    resources::DownloadView::localize = nullptr;
    resources::ResChecker::packVersionSource = nullptr;
    resources::ResChecker::clearLanguagePack = nullptr;
    scripting::LuaMgr::extraBindings = nullptr;
    AppFlow::Reset();
}

}  // namespace app
