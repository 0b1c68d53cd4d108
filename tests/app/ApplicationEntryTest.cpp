// The entry service on its own: its start applies the "password" logging switch both ways,
// whatever the logger was before.
#include <gtest/gtest.h>

#include "app/ApplicationEntry.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "scripting/LuaMgr.h"
#include "shell/DebugUtil.h"
#include "support/TestEnv.h"

namespace {

// Runs the entry service on an otherwise empty scene and puts the logger and script loader back
// afterwards.
class ApplicationEntryTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // Answers every path with nothing, so a script host started by the entry service gets no
        // script from this loader.
        scripting::LuaMgr::SetResourceLoader([](const std::string&) { return std::optional<scripting::Bytes>(); });
    }
    void TearDown() override {
        // The scene goes first, so its components are gone before the loader they may use is
        // cleared.
        engine::Scene::Current().Reset();
        scripting::LuaMgr::SetResourceLoader({});
        shell::DebugUtil::SetEnabled(false);
        LoopTest::TearDown();
    }
};

TEST_F(ApplicationEntryTest, StartSwitchesLoggingByThePasswordSetting) {
    struct Case {
        const char* password;
        bool before, after;
    };
    // An empty password ends with logging off from either earlier state, and "x" turns it on from
    // off.
    for (const Case& c : {Case{"", true, false}, Case{"x", false, true}, Case{"", false, false}}) {
        SCOPED_TRACE(std::string("password \"") + c.password + "\"");
        // Removes the previous case's entry service, so each case starts a new one.
        engine::Scene::Current().Reset();
        engine::PlayerPrefs::SetString(app::ApplicationEntry::PASSWORD_KEY, c.password);
        shell::DebugUtil::SetEnabled(c.before);
        auto* entry = engine::GameObject::Create("ApplicationEntry")->AddComponent<app::ApplicationEntry>();
        EXPECT_EQ(app::ApplicationEntry::instance(), entry);
        // Creating the component must not switch anything yet; the change belongs to the first
        // frame.
        EXPECT_EQ(shell::DebugUtil::IsEnabled(), c.before) << "switched before the start";
        Frames(1);
        EXPECT_EQ(shell::DebugUtil::IsEnabled(), c.after);
        // Acts once: a later change of the setting waits for the next start.
        engine::PlayerPrefs::SetString(app::ApplicationEntry::PASSWORD_KEY, c.after ? "" : "y");
        Frames(2);
        EXPECT_EQ(shell::DebugUtil::IsEnabled(), c.after);
    }
}

}  // namespace
