#pragma once
// Shared fixture of the resource tests: a fresh data directory, a resource manager on its own
// scene object, captured logs, and a loop driver that lets real loopback transfers progress.
#include <functional>
#include <string>

#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/web/WebRequest.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "shell/ApplicationConfig.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"

namespace bbtest {

class ResTest : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        log = std::make_unique<LogCapture>();
        shell::ApplicationConfig::SetIsEncrypt(true);
        resources::ResUtil::remoteResVersion = -1;
        auto* go = engine::GameObject::Create("ResMgr");
        mgr = go->AddComponent<resources::ResMgr>();
    }
    void TearDown() override {
        ResetEngine();
        shell::ApplicationConfig::SetIsEncrypt(true);
        resources::ResUtil::remoteResVersion = -1;
        log.reset();
        LoopTest::TearDown();
    }
    // One frame of 0.02 s, then up to `waitMs` for network activity.
    void Frame(int waitMs = 5) {
        engine::FrameLoop::Main().Step(0.02);
        engine::WebRequest::WaitForActivity(waitMs);
    }
    // Frames until pred() holds (checked after each frame); false after maxFrames.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 1500) {
        for (int i = 0; i < maxFrames; ++i) {
            Frame();
            if (pred()) return true;
        }
        return false;
    }
    double LoopTime() const { return engine::Time::realtimeSinceStartup(); }

    std::unique_ptr<LogCapture> log;
    resources::ResMgr* mgr = nullptr;
};

}  // namespace bbtest
