// The connection dialog from its packaged layout, used with injected taps and typing, and the
// scanning line on the hand-driven loop.
#include <gtest/gtest.h>

#include "connection/ScanningComponent.h"
#include "connection/ScanningController.h"
#include "connection/ScanningView.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/Scene.h"
#include "platform/engine/store/CredentialStore.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/host/Net.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/NetSettings.h"
#include "resources/ResMgr.h"
#include "shell/Facade.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "support/UiTestSupport.h"
#include "ui/Localization.h"
#include "ui/LocalizationController.h"
#include "ui/UIManager.h"

namespace {

using connection::BrainType;
using connection::ScanningController;
using connection::ScanningView;
using engine::PlayerPrefs;
using protocol::NetSettings;

// Binding to port 0 makes the system choose an unused port, which is read back before the socket
// goes out of scope. The port is therefore free when handed out but not reserved, and a failed
// bind yields 0.
uint16_t FreeUdpPort() {
    auto s = hostactivity::Socket::BindUdp(*hostactivity::ParseIPv4("127.0.0.1"), 0, false, nullptr);
    return s ? s->LocalPort() : 0;
}

// Builds the services, the UI root and the view manager that the dialog needs, then offers helpers
// that act through injected input. The tests compare what the view shows with what the shared
// controller `sc` holds, since the dialog reads from it and writes to it.
class ScanningViewTest : public bbtest::UiTest {
protected:
    void SetUp() override {
        // The size is set before the base SetUp runs, so that the base can already see it.
        width = 1280;
        height = 800;
        UiTest::SetUp();
        creds = std::make_unique<bbtest::TempDir>("bbcred");
        // Saved passwords go to a file in a temporary directory, so each test starts with no saved
        // networks and leaves the user's own store alone.
        engine::CredentialStore::SetStore(
            std::make_shared<engine::FileCredentialStore>((creds->path() / "credentials").string()));
        // Attempts go to a loopback port nobody answers on.
        PlayerPrefs::SetString(NetSettings::BROADCAST_ADDRESS_KEY, "127.0.0.1");
        PlayerPrefs::SetString(NetSettings::LOCAL_IP_KEY, "127.0.0.1");
        PlayerPrefs::SetInt(NetSettings::BROADCAST_PORT_KEY, FreeUdpPort());
        PlayerPrefs::SetInt(NetSettings::REPLY_PORT_KEY, FreeUdpPort());
        PlayerPrefs::SetInt(NetSettings::LOCAL_8890_PORT_KEY, 0);
        // A reporter that does nothing takes the results of attempts, which no test here looks at.
        ScanningController::SetConnectResultReporter([](const std::string&) {});
        auto* go = engine::GameObject::Create("services");
        go->AddComponent<shell::Facade>();
        go->AddComponent<resources::ResMgr>();
        go->AddComponent<ui::LocalizationController>()->SetLanguage("English");
        go->AddComponent<protocol::MessageConf>();
        go->AddComponent<protocol::MessageController>();
        sc = go->AddComponent<ScanningController>();
        // One broadcast and a 20 ms interval keep the attempts started by the buttons short.
        sc->maxBroadcasts = 1;
        sc->broadcastIntervalMs = 20;
        auto* root = engine::RectTransform::Create("UIRoot");
        camera->gameObject()->SetParent(root->gameObject());
        mgr = root->gameObject()->AddComponent<ui::UIManager>();
        // One frame lets the components just added start before a test uses them.
        Frames(1);
    }
    void TearDown() override {
        // The scene goes first, so its components are gone before the reporter and the store they
        // use are taken away.
        engine::Scene::Current().Reset();
        ScanningController::SetConnectResultReporter({});
        engine::CredentialStore::SetStore(nullptr);
        ui::Localization::Reset();
        UiTest::TearDown();
    }
    // The extra frames let the new view start and be laid out, because Centre reads its
    // rectangles. The null check doesn't stop the test, so a failed opening still returns null to
    // the caller.
    ScanningView* Open() {
        ScanningView* v = ScanningView::OpenView();
        EXPECT_NE(v, nullptr);
        Frames(3);
        return v;
    }
    // Asks the manager by path instead of using the view pointer, which must not be followed once
    // the dialog has closed.
    bool IsOpen() const { return mgr->GetView(ScanningView::PATH) != nullptr; }
    static engine::Vector2 Centre(engine::Component* c) {
        return c->gameObject()->GetComponent<engine::RectTransform>()->worldRect().center();
    }
    // Press and release each get their own frame, so the UI sees them as two separate steps of one
    // tap.
    void Tap(engine::Vector2 p) {
        engine::Input::InjectPointerDown(p);
        Frames(1);
        engine::Input::InjectPointerUp(p);
        Frames(1);
    }
    void Tap(engine::Component* c) { Tap(Centre(c)); }
    // Taps the field, types, and ends editing with Return.
    void Type(engine::InputField* field, const std::string& text) {
        // The tap gives the field the focus. Selecting everything then makes the typed text
        // replace the old content; without it, "homework" typed into a field showing "home" would
        // be added to that text.
        Tap(field);
        field->SelectAll();
        engine::Input::InjectText(text);
        Frames(1);
        engine::Input::InjectKey(engine::KeyCode::Return);
        Frames(1);
    }
    // The name must come first: the password setter takes no name, so it applies to whichever
    // network is current.
    void SaveNetwork(const std::string& name, const std::string& password) {
        sc->SetSsid(name);
        sc->SetSsidPassword(password);
    }

    std::unique_ptr<bbtest::TempDir> creds;
    ScanningController* sc = nullptr;
    ui::UIManager* mgr = nullptr;
};

TEST_F(ScanningViewTest, WithNoSavedNamesTheListIsEmptyAndCannotBeOpened) {
    ScanningView* v = Open();
    ASSERT_NE(v->dropdown, nullptr);
    EXPECT_TRUE(v->dropdown->options.empty());
    EXPECT_FALSE(v->dropdown->gameObject()->activeInHierarchy());
    // A tap where the list sits reaches the field below it, never an open list.
    Tap(Centre(v->dropdown));
    EXPECT_FALSE(v->dropdown->IsExpanded());
    EXPECT_TRUE(v->dropdown->items().empty());
    EXPECT_EQ(v->ssidInputField->text(), "");
    EXPECT_EQ(v->passwordField->text(), "");
}

TEST_F(ScanningViewTest, StartsFromTheSavedNetworkAndAPickedEntryFillsBothFields) {
    SaveNetwork("school", "s-pass");
    SaveNetwork("home", "h-pass");  // the current network now
    ScanningView* v = Open();
    // The list keeps the order of saving, while the fields show the network saved last.
    EXPECT_EQ(v->dropdown->options, (std::vector<std::string>{"school", "home"}));
    EXPECT_EQ(v->ssidInputField->text(), "home");
    EXPECT_EQ(v->passwordField->text(), "h-pass");

    Tap(v->dropdown);
    ASSERT_TRUE(v->dropdown->IsExpanded());
    auto items = v->dropdown->items();
    ASSERT_EQ(items.size(), 2u);
    Tap(items[0]);  // "school": the entry already shown in the caption counts as well
    EXPECT_FALSE(v->dropdown->IsExpanded());
    EXPECT_EQ(v->ssidInputField->text(), "school");
    // Picking an entry also changes the controller's current network, not just the text on screen.
    EXPECT_EQ(sc->ssid(), "school");
    EXPECT_EQ(v->passwordField->text(), "s-pass");
}

TEST_F(ScanningViewTest, OnlyTheSavedNameTypedAgainBringsBackItsPassword) {
    SaveNetwork("home", "h-pass");
    ScanningView* v = Open();
    v->passwordField->SetText("typed");
    // "homework" merely begins with the saved name, so the password typed by hand must survive.
    // Only the exact name "home" replaces "typed" with "h-pass".
    Type(v->ssidInputField, "homework");
    EXPECT_EQ(v->passwordField->text(), "typed");
    Type(v->ssidInputField, "home");
    EXPECT_EQ(v->passwordField->text(), "h-pass");
}

TEST_F(ScanningViewTest, HotspotSavesTheTrimmedNameAndPasswordStartsAnAttemptAndCloses) {
    ScanningView* v = Open();
    // Blanks and the tab at the ends are dropped on saving, but the spaces between the words stay.
    Type(v->ssidInputField, "  my robot wifi \t");
    Type(v->passwordField, " secret  ");
    int attempts = 0;
    // Adds 1 for an argument of 0 and 100 for any other, so a total of 1 proves a single event
    // carrying 0. Two such events would give 2, and one with another argument 100.
    auto counter = [&attempts](int a) { attempts += a == 0 ? 1 : 100; };
    ScanningView::onAttemptStarted().Add(counter);
    bbtest::LogCapture cap;
    Tap(v->hotspotBtn);
    // The event is static and the counter refers to a local variable, so it must be removed before
    // the test ends.
    ScanningView::onAttemptStarted().Remove(counter);
    EXPECT_EQ(sc->ssid(), "my robot wifi");
    EXPECT_EQ(sc->ssidPassword(), "secret");
    EXPECT_EQ(sc->ssids(), (std::vector<std::string>{"my robot wifi"}));
    EXPECT_EQ(attempts, 1);
    Frames(2);
    EXPECT_FALSE(IsOpen());
}

TEST_F(ScanningViewTest, WifiSavesForCereboButNeitherNameNorPasswordForCerida) {
    struct Case {
        BrainType kind;
        bool saves;
    };
    for (Case c : {Case{BrainType::Cerida, false}, Case{BrainType::Cerebo, true}}) {
        SCOPED_TRACE(c.saves ? "Cerebo" : "Cerida");
        // Saved afresh in each round, so "old" is the current network again whatever the round
        // before left behind.
        SaveNetwork("old", "old-pass");
        // Set before opening, because the dialog takes its kind from the controller.
        sc->brainType = c.kind;
        ScanningView* v = Open();
        // The name and password sit in the Cerebo group; fill them whatever is shown.
        v->ssidInputField->SetText(" new ");
        v->passwordField->SetText("new-pass ");
        Tap(v->wifiBtn);
        Frames(2);
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(sc->ssid(), c.saves ? "new" : "old");
        EXPECT_EQ(sc->ssidPassword(), c.saves ? "new-pass" : "old-pass");
    }
}

TEST_F(ScanningViewTest, KindTogglesFollowTheControllerAndSetIt) {
    sc->brainType = BrainType::Cerida;
    ScanningView* v = Open();
    EXPECT_TRUE(v->ceridaToggle->isOn());
    EXPECT_FALSE(v->cereboToggle->isOn());
    EXPECT_TRUE(v->rootCeridaGO->activeSelf());
    EXPECT_FALSE(v->rootCereboGO->activeSelf());

    // One tap must switch both toggles and both groups, and reach the controller at once, without
    // a confirming button.
    Tap(v->cereboToggle);
    EXPECT_EQ(sc->brainType, BrainType::Cerebo);
    EXPECT_TRUE(v->cereboToggle->isOn());
    EXPECT_FALSE(v->ceridaToggle->isOn());
    EXPECT_TRUE(v->rootCereboGO->activeSelf());
    EXPECT_FALSE(v->rootCeridaGO->activeSelf());

    Tap(v->cancelBtn);
    Frames(1);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(sc->brainType, BrainType::Cerebo);  // the choice stays
}

// Inner blanks are kept, and text made of nothing but white space becomes empty.
TEST(ScanningViewTrim, RemovesWhiteSpaceAtBothEndsOnly) {
    EXPECT_EQ(ScanningView::Trim("  a b \t\r\n"), "a b");
    EXPECT_EQ(ScanningView::Trim(" \t "), "");
    EXPECT_EQ(ScanningView::Trim("x"), "x");
}

// The line runs from `from` to `to` in `duration`, then starts again, logging each pass.
class ScanningComponentTest : public bbtest::LoopTest {};

TEST_F(ScanningComponentTest, LineRunsLinearlyAndRepeatsUntilHidden) {
    bbtest::LogCapture cap;
    auto* box = engine::RectTransform::Create("Scanning");
    auto* line = engine::RectTransform::Create("Line", box);
    // A horizontal position other than 0 shows whether the animation leaves it alone.
    line->SetLocalPosition({5, 0, 0});
    auto* img = line->gameObject()->AddComponent<engine::Image>();
    auto* scan = box->gameObject()->AddComponent<connection::ScanningComponent>();
    scan->scanningLineImg = img;
    Frames(1);
    scan->SetShow(true);
    EXPECT_TRUE(box->gameObject()->activeSelf());
    // No frame has run since SetShow, so the call itself must put the line at its starting height.
    EXPECT_FLOAT_EQ(line->localPosition().y, 22);
    // 25 frames of 0.02 s make 0.5 s. Starting from 22, the line is then at 0, halfway through a
    // pass of one second.
    Frames(25, 0.02);  // half a pass
    EXPECT_NEAR(line->localPosition().y, 0, 0.01);
    EXPECT_FLOAT_EQ(line->localPosition().x, 5);  // only the vertical position moves
    EXPECT_EQ(cap.Count("OnComplete"), 0);
    Frames(25, 0.02);  // the pass ends and the next starts at the top
    EXPECT_EQ(cap.Count("OnComplete"), 1);
    EXPECT_FLOAT_EQ(line->localPosition().y, 22);
    // Another 100 frames are 2 s, so two more passes end and the count goes from 1 to 3.
    Frames(100, 0.02);
    EXPECT_EQ(cap.Count("OnComplete"), 3);

    scan->SetShow(false);
    EXPECT_FALSE(box->gameObject()->activeSelf());
    scan->SetShow(true);  // shown again: a fresh pass from the top
    EXPECT_FLOAT_EQ(line->localPosition().y, 22);
    EXPECT_DOUBLE_EQ(scan->elapsed(), 0);
}

}  // namespace
