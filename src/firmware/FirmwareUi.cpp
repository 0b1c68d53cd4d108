#include "firmware/FirmwareUi.h"

#include <map>

#include "firmware/FirmwareUpgradeView.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/WeakRef.h"
#include "shell/DebugUtil.h"
#include "ui/UIManager.h"

namespace firmware {

namespace {
std::shared_ptr<FirmwareUi>& Slot() {
    static std::shared_ptr<FirmwareUi> ui;
    return ui;
}
std::map<std::string, engine::WeakRef<engine::GameObject>>& Views() {
    static std::map<std::string, engine::WeakRef<engine::GameObject>> v;
    return v;
}
}  // namespace

FirmwareUi& FirmwareUi::Get() {
    if (!Slot()) Slot() = std::make_shared<BuiltInFirmwareUi>();
    return *Slot();
}

void FirmwareUi::Set(std::shared_ptr<FirmwareUi> ui) { Slot() = std::move(ui); }

void BuiltInFirmwareUi::OpenPopup(const std::string& title, const std::string& msg, PopupType, std::function<void()>,
                                  std::function<void()>) {
    shell::DebugUtil::MyLogWarning("popup (no popup service): {0} / {1}", title, msg);
}

void BuiltInFirmwareUi::ClosePopup() {}

void BuiltInFirmwareUi::Toast(const std::string& msg) { shell::DebugUtil::MyLog("toast (no toast service): {0}", msg); }

engine::GameObject* BuiltInFirmwareUi::OpenView(const std::string& path) {
    if (auto* mgr = ui::UIManager::instance())
        if (engine::GameObject* go = mgr->OpenView(path)) return go;
    // No view manager, or no layout for the view: the progress view is built in code.
    auto& ref = Views()[path];
    if (auto* go = ref.get()) return go;
    if (path != FirmwareUpgradeView::PREFAB_PATH) return nullptr;
    engine::GameObject* go = FirmwareUpgradeView::BuildInCode();
    ref = engine::WeakRef<engine::GameObject>(go);
    return go;
}

void BuiltInFirmwareUi::CloseView(const std::string& path) {
    if (auto* mgr = ui::UIManager::instance()) mgr->CloseView(path);
    auto it = Views().find(path);
    if (it == Views().end()) return;
    if (auto* go = it->second.get()) engine::GameObject::Destroy(go);
    Views().erase(it);
}

}  // namespace firmware
