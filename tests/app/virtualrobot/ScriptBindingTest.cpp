// The home screen's "virtual robot" choice is a script call: the class the app adds to the
// script host's bindings.
#include <gtest/gtest.h>

#include "app/virtualrobot/VirtualRobotService.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"
#include "support/TestEnv.h"

namespace {
using app::virtualrobot::VirtualRobotService;

class VirtualRobotScriptTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        service = engine::GameObject::Create("VirtualRobotService")->AddComponent<VirtualRobotService>();
        // The binder is registered before BindAll, so that the pass which fills this test's Lua
        // state already includes VirtualRobotService.
        VirtualRobotService::RegisterScriptBinding();
        scripting::BindAll(lua);
    }
    void TearDown() override {
        service->StopRobot();
        // The registration is static, not part of the fixture, so it is taken back by name;
        // otherwise it would still be there for the tests that run later.
        scripting::RemoveBinder("VirtualRobotService");
        LoopTest::TearDown();
    }
    template <typename T>
    T Eval(const std::string& code) {
        // Push leaves the chunk's return value on top of the Lua stack, where index -1 reads it.
        // It is copied into v before the Pop, so the stack is as high after the call as before.
        lua.DoString(code).Push(lua.L());
        T v = script::LuaValue<T>::Get(lua.L(), -1);
        script::api::Pop(lua.L(), 1);
        return v;
    }
    VirtualRobotService* service = nullptr;
    script::LuaState lua;
};
}  // namespace

TEST_F(VirtualRobotScriptTest, TheScriptsPickAWorldAndStartAndStopTheRobot) {
    EXPECT_EQ(Eval<std::vector<std::string>>("return VirtualRobotService.WorldNames()"),
              (std::vector<std::string>{"box", "empty", "maze"}));
    EXPECT_TRUE(Eval<bool>("return VirtualRobotService.ChooseWorld('maze')"));
    EXPECT_FALSE(Eval<bool>("return VirtualRobotService.ChooseWorld('../secret')"));
    // The refused name in between changed nothing: the world is still the one from the first call.
    EXPECT_EQ(service->worldName(), "maze");
    EXPECT_TRUE(Eval<bool>("return VirtualRobotService.StartRobot()"));
    EXPECT_TRUE(service->IsRunning());
    EXPECT_TRUE(Eval<bool>("return VirtualRobotService.IsRunning()"));
    EXPECT_FALSE(Eval<bool>("return VirtualRobotService.IsConnectedRobotVirtual()")) << "no connection controller here";
    lua.DoString("VirtualRobotService.StopRobot()");
    EXPECT_FALSE(service->IsRunning());
}
