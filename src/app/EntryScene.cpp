#include "app/EntryScene.h"

#include <functional>
#include <utility>

#include "app/ApplicationEntry.h"
#include "app/virtualrobot/VirtualRobotService.h"
#include "connection/NetController.h"
#include "connection/ScanningController.h"
#include "firmware/FirmwareUpgradeController.h"
#include "host/CallManager.h"
#include "host/HostSetup.h"
#include "host/RecvDataManager.h"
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
#include "shell/DebugUtil.h"
#include "shell/Facade.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace app {

namespace {

template <typename T>
T* Service(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<T>();
}

struct Entry {
    std::string name;
    std::function<bool()> exists;
};

const std::vector<Entry>& Entries() {
    static const std::vector<Entry> entries = {
        {"ApplicationEntry", [] { return ApplicationEntry::instance() != nullptr; }},
        {"UIManager", [] { return ui::UIManager::instance() != nullptr; }},
        {"ResMgr", [] { return resources::ResMgr::instance() != nullptr; }},
        // Not a single-instance service: it destroys itself once the check is over.
        {"ResChecker", [] { return engine::Scene::Current().FindObjectOfType<resources::ResChecker>() != nullptr; }},
        {"DownloadViewController", [] { return resources::DownloadViewController::instance() != nullptr; }},
        {"LocalizationController", [] { return ui::LocalizationController::instance() != nullptr; }},
        {"NetController", [] { return connection::NetController::instance() != nullptr; }},
        {"MessageConf", [] { return protocol::MessageConf::instance() != nullptr; }},
        {"MessageController", [] { return protocol::MessageController::instance() != nullptr; }},
        {"CallManager", [] { return host::CallManager::instance() != nullptr; }},
        {"RecvDataManager", [] { return host::RecvDataManager::instance() != nullptr; }},
        {"ScanningController", [] { return connection::ScanningController::instance() != nullptr; }},
        {"ScratchProgrammingController", [] { return program::ScratchProgrammingController::instance() != nullptr; }},
        {"ScratchProgrammingProxy", [] { return program::ScratchProgrammingProxy::instance() != nullptr; }},
        {"FirmwareUpgradeController", [] { return firmware::FirmwareUpgradeController::instance() != nullptr; }},
    };
    return entries;
}

void JoinHooks() {
    using resources::DownloadView;
    resources::DownloadViewController::openView = []() -> DownloadView* {
        auto* ui = ui::UIManager::instance();
        engine::GameObject* go = ui ? ui->OpenView(DownloadView::PREFAB_PATH) : nullptr;
        if (!go) return nullptr;  // the controller falls back to a bare view
        auto* v = go->GetComponent<DownloadView>();
        return v ? v : go->AddComponent<DownloadView>();
    };
    resources::DownloadViewController::closeView = [](DownloadView* v) {
        auto* ui = ui::UIManager::instance();
        if (ui && ui->GetView(DownloadView::PREFAB_PATH))
            ui->CloseView(DownloadView::PREFAB_PATH);
        else if (v)
            engine::GameObject::Destroy(v->gameObject());
    };
    DownloadView::localize = [](const std::string& key) { return ui::LocalizationController::Get(key); };
    resources::ResChecker::packVersionSource = [] {
        auto* cm = host::CallManager::instance();
        return cm ? cm->GetPackVersionNum() : std::string("2.2.5.2");
    };
    resources::ResChecker::clearLanguagePack = [] { ui::LocalizationController::ClearLanguagePack(); };
}

void ConnectInSecondFrame() {
    // Scheduled before the first frame, this fires in the first frame before the services start;
    // the call it schedules then fires in the second.
    engine::FrameLoop::Main().Delay(0, [] {
        engine::FrameLoop::Main().Delay(0, [] {
            auto* sc = connection::ScanningController::instance();
            if (!sc) return;
            shell::DebugUtil::MyLog("start: hotspot connection attempt");
            sc->HotspotUdpConnect();
        });
    });
}

}  // namespace

const std::vector<std::string>& EntryScene::ServiceNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const auto& e : Entries()) n.push_back(e.name);
        return n;
    }();
    return names;
}

std::vector<std::string> EntryScene::MissingServices() {
    std::vector<std::string> missing;
    for (const auto& e : Entries())
        if (!e.exists()) missing.push_back(e.name);
    return missing;
}

ApplicationEntry* EntryScene::Create(const EntryOptions& options) {
    shell::DebugUtil::SetEnabled(!engine::PlayerPrefs::GetString(ApplicationEntry::PASSWORD_KEY).empty());
    JoinHooks();
    if (options.desktopHost) host::HostSetup::InstallDesktopHost();

    if (!shell::Facade::Instance()) Service<shell::Facade>("Facade");
    auto* entry = Service<ApplicationEntry>("ApplicationEntry");
    ui::UIManager::CreateUIRoot();
    Service<resources::ResMgr>("ResMgr");
    Service<resources::ResChecker>("ResChecker");
    Service<resources::DownloadViewController>("DownloadViewController");
    Service<ui::LocalizationController>("LocalizationController");
    Service<connection::NetController>("NetController");
    Service<protocol::MessageConf>("MessageConf");
    Service<protocol::MessageController>("MessageController");
    Service<host::CallManager>("CallManager");
    Service<host::RecvDataManager>("RecvDataManager");
    Service<connection::ScanningController>("ScanningController");
    Service<program::ScratchProgrammingController>("ScratchProgrammingController");
    Service<program::ScratchProgrammingProxy>("ScratchProgrammingProxy");
    Service<firmware::FirmwareUpgradeController>("FirmwareUpgradeController");
    // Started only when a child picks it (the scripts' "VirtualRobotService.StartRobot()").
    Service<virtualrobot::VirtualRobotService>("VirtualRobotService");
    virtualrobot::VirtualRobotService::RegisterScriptBinding();

    if (options.connectAtStart) ConnectInSecondFrame();
    return entry;
}

void EntryScene::Shutdown() {
    host::HostSetup::UninstallDesktopHost();
    resources::DownloadViewController::openView = nullptr;
    resources::DownloadViewController::closeView = nullptr;
    resources::DownloadView::localize = nullptr;
    resources::ResChecker::packVersionSource = nullptr;
    resources::ResChecker::clearLanguagePack = nullptr;
}

}  // namespace app
