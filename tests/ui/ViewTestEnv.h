#pragma once
// Fixture of the view suites: the offscreen UI fixture plus the bus, the resource manager, the
// language controller and a UI root with the view manager bound to the fixture's camera.
// Layouts() points the packaged resources at a temp directory for made-up layouts.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "resources/ResMgr.h"
#include "shell/Facade.h"
#include "support/TestEnv.h"
#include "support/UiTestSupport.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace bbtest {

class ViewTest : public UiTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes <packaged>/<path>.json into a temp packaged directory (made on first use).
    void Layout(const std::string& path, const std::string& json);
    // A minimal view layout: a root canvas with a BaseView.
    static std::string BareView(const std::string& name);
    // Records every notification of `path` as (type, body).
    void Watch(const std::string& path);

    shell::Facade* bus = nullptr;
    resources::ResMgr* res = nullptr;
    ui::LocalizationController* lang = nullptr;
    ui::UIManager* mgr = nullptr;
    std::vector<std::pair<std::string, engine::ObjectPtr>> notes;

private:
    std::unique_ptr<TempDir> _packaged;
    std::optional<ScopedEnv> _resources;
};

}  // namespace bbtest
