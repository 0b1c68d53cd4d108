/*
 * Builds a small live UI scene for each test and undoes its global effects afterwards. SetUp adds
 * the components on top of the base fixture's camera. Layout redirects packaged resources through
 * an environment variable, and TearDown restores that along with the static hooks.
 */
#include "ui/ViewTestEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ui/ViewScripts.h"

namespace bbtest {

void ViewTest::SetUp() {
    UiTest::SetUp();
    bus = engine::GameObject::Create("Facade")->AddComponent<shell::Facade>();
    res = engine::GameObject::Create("ResMgr")->AddComponent<resources::ResMgr>();
    lang = engine::GameObject::Create("LocalizationController")->AddComponent<ui::LocalizationController>();
    lang->SetLanguage("English");
    auto* root = engine::RectTransform::Create("UIRoot");
    // The camera therefore counts as one of the root's children, next to the views.
    camera->gameObject()->SetParent(root->gameObject());
    mgr = root->gameObject()->AddComponent<ui::UIManager>();
}

void ViewTest::TearDown() {
    ui::UIManager::releaseUnusedAssets = nullptr;
    ui::UIManager::quitHandler = nullptr;
    ui::UIManager::ResetQuitRequest();
    ui::ViewScripts::SetFinder(nullptr);
    UiTest::TearDown();
    // The variable is restored before the directory it names is deleted.
    _resources.reset();
    _packaged.reset();
}

void ViewTest::Layout(const std::string& path, const std::string& json) {
    if (!_packaged) {
        _packaged = std::make_unique<TempDir>("bbviews");
        _resources.emplace("BOTBLOCKS_RESOURCES", _packaged->str());
    }
    auto file = _packaged->path() / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // view is opened from it.
    std::ofstream(file) << json;
}

std::string ViewTest::BareView(const std::string& name) {
    return R"({"name": ")" + name +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
               "components": [{"type": "Canvas"}, {"type": "CanvasScaler"}, {"type": "BaseView"}]})";
}

void ViewTest::Watch(const std::string& path) {
    bus->RegisterObserver(path, shell::NotifyHandler([this](const shell::INotificationPtr& n) {
        notes.emplace_back(n->Type(), n->Body());
        return true;
    }));
}

}  // namespace bbtest
