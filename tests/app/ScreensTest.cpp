// The app's screens as the scripts open them: the home screen and the connection view from their
// packaged layouts, in English and Chinese, at the four screen sizes the app must hold.
#include <gtest/gtest.h>

#include <string>

#include "support/AppScreens.h"

#include "app/AppFlow.h"
#include "app/ApplicationEntry.h"
#include "app/EntryScene.h"
#include "app/HomeView.h"
#include "app/RemoteControlView.h"
#include "shell/Adapter.h"
#include "app/RunSettings.h"
#include "connection/ConnectionTypes.h"
#include "connection/ScanningController.h"
#include "connection/ScanningView.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "scripting/LuaMgr.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "support/UiTestSupport.h"
#include "ui/Localization.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace {

using app::EntryScene;
using app::HomeView;

// Renders the app's screens and compares each picture with a stored reference. Shots() builds the
// combinations of screen, language and size, and the parameterised suite runs one test for each
// Shot. A test starts the app, opens its screen, lets frames pass, checks the captured log and
// only then renders. Shot::Name() ties it together, as it gives the test's name, its printed form
// and the reference to compare with.
struct Size {
    int w, h;
    const char* name;
};
const Size kSizes[] = {{1024, 768, "1024x768"}, {1280, 800, "1280x800"}, {1920, 1080, "1920x1080"}, {800, 1280, "800x1280"}};

using ScreensTest = bbtest::AppScreensTest;

struct Shot {
    std::string screen, language, lang;
    Size size;
    std::string Name() const { return screen + "_" + lang + "_" + size.name; }
};
void PrintTo(const Shot& s, std::ostream* os) { *os << s.Name(); }

// Four screens, two languages and four sizes give 32 shots. The first is named "home_en_1024x768".
std::vector<Shot> Shots() {
    std::vector<Shot> out;
    for (const char* screen : {"home", "scanning", "scanning_cerida", "controller"})
        for (auto [language, lang] : {std::pair{"English", "en"}, std::pair{"ChineseSimplified", "zh"}})
            for (const Size& s : kSizes) out.push_back({screen, language, lang, s});
    return out;
}

class ScreenPictureTest : public ScreensTest, public ::testing::WithParamInterface<Shot> {};

TEST_P(ScreenPictureTest, MatchesReference) {
    const Shot& s = GetParam();
    bbtest::LogCapture cap;
    StartApp(s.size.w, s.size.h, s.language);
    // The brain type is set before the view opens, so that the view is built with it already in
    // place.
    if (s.screen == "scanning_cerida") connection::ScanningController::instance()->brainType = connection::BrainType::Cerida;
    // rfind with position 0 is a prefix test, so it matches both "scanning" and "scanning_cerida".
    if (s.screen.rfind("scanning", 0) == 0) ASSERT_NE(connection::ScanningView::OpenView(), nullptr);
    if (s.screen == "controller") {
        shell::Adapter::SwitchScene(app::RemoteControlView::SCENE);
        Frames(2);
        ASSERT_NE(ui::UIManager::instance()->GetView(app::RemoteControlView::PATH), nullptr);
    }
    Frames(10);  // past the toggles' fade
    for (const auto& line : cap.PlainLines()) EXPECT_EQ(line.find("[["), std::string::npos) << line;
    renderer->Render();
    EXPECT_EQ(bbtest::CompareWithReference(*renderer, "screens/" + s.Name(), 0.01), "");
}

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique,
// so a new screen or size name has to keep to that.
INSTANTIATE_TEST_SUITE_P(Screens, ScreenPictureTest, ::testing::ValuesIn(Shots()),
                         [](const auto& info) { return info.param.Name(); });

}  // namespace
