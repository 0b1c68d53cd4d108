/*
 * Exercises string-keyed event dispatch and the relay of effect callbacks. Callbacks are
 * registered under a key, a dispatch hands an event pointer to those under that key, and the tests
 * then read the counters, logs and pointers the callbacks filled. The lambdas hold references to
 * locals, so these must live as long as dispatches can happen. The last test calls the relay
 * component directly and swaps its callbacks at run time.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/FxEventDispatcher.h"
#include "shell/PXEventDispatcher.h"
#include "support/TestEnv.h"

using shell::PXEventCallBack;
using shell::PXEventPtr;

namespace {

class Body : public engine::Object {};

struct Counter {
    std::vector<std::string> got;
    void On(const PXEventPtr& e) { got.push_back(e ? e->ID : "<none>"); }
};

TEST(PXEventDispatcherTest, DuplicatesCalledAsOftenAndRemovedFromTheEnd) {
    shell::PXEventDispatcher d;
    Counter c;
    std::vector<std::string> order;
    PXEventCallBack other = [&](const PXEventPtr&) { order.push_back("other"); };
    PXEventCallBack mine = PXEventCallBack::Member(&c, &Counter::On);
    d.RegisterEvent("k", mine);
    d.RegisterEvent("k", other);
    // Built separately from mine yet equal to it: the two removals with mine below take out both
    // registrations.
    d.RegisterEvent("k", PXEventCallBack::Member(&c, &Counter::On));
    auto body = std::make_shared<Body>();
    d.Dispatch("k", body);
    EXPECT_EQ(c.got, (std::vector<std::string>{"k", "k"}));
    EXPECT_EQ(order.size(), 1u);

    d.UnRegisterEvent("k", mine);  // the last occurrence
    c.got.clear();
    d.Dispatch("k");
    EXPECT_EQ(c.got, (std::vector<std::string>{"<none>"}));
    d.UnRegisterEvent("k", mine);
    d.UnRegisterEvent("k", other);
    EXPECT_FALSE(d.HasRegister("k"));
    c.got.clear();
    d.Dispatch("k", body);
    EXPECT_TRUE(c.got.empty());
}

TEST(PXEventDispatcherTest, EventCarriesBodyAndKey) {
    shell::PXEventDispatcher d;
    PXEventPtr seen;
    d.RegisterEvent("timer", [&](const PXEventPtr& e) { seen = e; });
    auto body = std::make_shared<Body>();
    d.Dispatch("timer", body);
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->Body, body);
    EXPECT_EQ(seen->ID, "timer");
    EXPECT_EQ(seen->sender, nullptr);
    auto e = std::make_shared<shell::PXEvent>(nullptr, "timer");
    // Passing a ready-made event forwards that same object, so seen and e must be the same
    // pointer.
    d.Dispatch(e);
    EXPECT_EQ(seen, e);
}

TEST(PXEventDispatcherTest, UnregisterKeyAndClearAll) {
    shell::PXEventDispatcher d;
    int hits = 0;
    PXEventCallBack cb = [&](const PXEventPtr&) { ++hits; };
    d.RegisterEvent("a", cb);
    d.RegisterEvent("b", cb);
    d.UnRegisterEvent("a");
    EXPECT_FALSE(d.HasRegister("a"));
    EXPECT_TRUE(d.HasRegister("b"));
    d.ClearAllEvents();
    EXPECT_FALSE(d.HasRegister("b"));
    d.Dispatch("a");
    d.Dispatch("b");
    EXPECT_EQ(hits, 0);
}

TEST(PXEventDispatcherTest, CallbackRemovingItsKeyDuringDispatch) {
    shell::PXEventDispatcher d;
    int later = 0;
    // Removing the key also drops the second callback from the registry, yet the dispatch under
    // way must go on to call it.
    d.RegisterEvent("k", [&](const PXEventPtr&) { d.UnRegisterEvent("k"); });
    d.RegisterEvent("k", [&](const PXEventPtr&) { ++later; });
    d.Dispatch("k", nullptr);
    EXPECT_EQ(later, 1);  // that dispatch still reaches it
    EXPECT_FALSE(d.HasRegister("k"));
}

class FxTest : public bbtest::LoopTest {};

TEST_F(FxTest, RelaysToReplaceableCallbacks) {
    auto* fx = engine::GameObject::Create("fx")->AddComponent<shell::FxEventDispatcher>();
    fx->OnFxEnd();  // default callbacks do nothing
    fx->OnFxWillEnd();
    fx->OnFxMiddle();
    std::vector<std::string> log;
    // The callback receives the component it was called from, so one handler could serve several
    // of them.
    fx->onFxEndAction = [&](shell::FxEventDispatcher* d) { log.push_back(d == fx ? "end" : "?"); };
    fx->onFxMiddleAction = [&](shell::FxEventDispatcher*) { log.push_back("middle"); };
    fx->OnFxMiddle();
    fx->OnFxEnd();
    EXPECT_EQ(log, (std::vector<std::string>{"middle", "end"}));
}

}  // namespace
