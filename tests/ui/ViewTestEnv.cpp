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
    camera->gameObject()->SetParent(root->gameObject());
    mgr = root->gameObject()->AddComponent<ui::UIManager>();
}

void ViewTest::TearDown() {
    ui::UIManager::releaseUnusedAssets = nullptr;
    ui::UIManager::quitHandler = nullptr;
    ui::UIManager::ResetQuitRequest();
    ui::ViewScripts::SetFinder(nullptr);
    UiTest::TearDown();
    if (_packaged) {
        if (_hadRes)
            setenv("BOTBLOCKS_RESOURCES", _oldRes.c_str(), 1);
        else
            unsetenv("BOTBLOCKS_RESOURCES");
        _packaged.reset();
    }
}

void ViewTest::Layout(const std::string& path, const std::string& json) {
    if (!_packaged) {
        _packaged = std::make_unique<TempDir>("bbviews");
        if (const char* old = std::getenv("BOTBLOCKS_RESOURCES")) {
            _hadRes = true;
            _oldRes = old;
        }
        setenv("BOTBLOCKS_RESOURCES", _packaged->str().c_str(), 1);
    }
    auto file = _packaged->path() / (path + ".json");
    std::filesystem::create_directories(file.parent_path());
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
