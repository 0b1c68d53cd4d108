/*
 * Checks that releasing a cancel key leads to one bus notification in the next frame. Key names
 * enter through KeyEvent::ReportKeyUp or the engine's input layer, the KeyEvent component
 * publishes "key_event_cancle_handler", and the fixture's handler counts it. Nothing is published
 * until a frame runs, so each test steps frames by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/input/Input.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/FrameLoop.h"
#include "shell/Facade.h"
#include "shell/KeyEvent.h"
#include "support/TestEnv.h"

namespace {

class KeyEventTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        bus = engine::GameObject::Create("Facade")->AddComponent<shell::Facade>();
        engine::GameObject::Create("keys")->AddComponent<shell::KeyEvent>();
        // Besides counting, the handler checks that each notification carries no body and an empty
        // type.
        bus->RegisterObserver("key_event_cancle_handler", shell::NotifyHandler([this](const shell::INotificationPtr& n) {
                                  ++cancels;
                                  EXPECT_EQ(n->Body(), nullptr);
                                  EXPECT_EQ(n->Type(), "");
                                  return true;
                              }));
        Frames(1);  // Start
    }
    shell::Facade* bus = nullptr;
    int cancels = 0;
};

TEST_F(KeyEventTest, CancelKeysPublishOncePerFrame) {
    std::vector<std::string> keysThisFrame;
    // PreUpdate comes ahead of the update phase, so keys reported here count in the same frame.
    engine::FrameLoop::Main().AddHook(engine::LoopPhase::PreUpdate, [&] {
        for (auto& k : keysThisFrame) shell::KeyEvent::ReportKeyUp(k);
        // Without clearing, the same release would be reported again in each later frame.
        keysThisFrame.clear();
    });
    keysThisFrame = {"Escape"};
    Frames(1);
    EXPECT_EQ(cancels, 1);
    Frames(3);
    EXPECT_EQ(cancels, 1);  // only in the frame of the release
    keysThisFrame = {"a", "Escape"};
    Frames(1);
    EXPECT_EQ(cancels, 2);
    keysThisFrame = {"B", "Return"};
    Frames(1);
    // Neither key is a cancel key, so the count stays at 2.
    EXPECT_EQ(cancels, 2);
    keysThisFrame = {"AC Back"};
    Frames(1);
    EXPECT_EQ(cancels, 3);
}

TEST_F(KeyEventTest, ReleaseBetweenFramesCountsForTheNextFrame) {
    shell::KeyEvent::ReportKeyUp("A");
    // Reporting alone publishes nothing; the release waits for the next frame.
    EXPECT_EQ(cancels, 0);
    Frames(1);
    EXPECT_EQ(cancels, 1);
    Frames(1);
    EXPECT_EQ(cancels, 1);
}

// Releases read from the platform (SDL key-up events) come through the input layer.
TEST_F(KeyEventTest, PlatformKeyReleasesReachTheBus) {
    engine::Input::InjectKeyUp("Escape");
    engine::Input::InjectKeyUp("Return");
    Frames(1);
    EXPECT_EQ(cancels, 1);
    // Return on its own publishes nothing, so the earlier notification came from Escape.
    engine::Input::InjectKeyUp("Return");
    Frames(1);
    EXPECT_EQ(cancels, 1);
}

}  // namespace
