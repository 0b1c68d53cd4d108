/*
 * Checks the Facade bus, where handlers are registered under a name and SendNotification calls
 * them in order of registration before it returns. Handlers write to a shared log, so the tests
 * can compare order as well as number. Only one bus may exist at a time, so the fixture creates it
 * on a game object and tests reach it through a plain pointer. Changes to the list during a
 * delivery, nested sends, exceptions and several threads are covered as well.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/scene/GameObject.h"
#include "shell/Facade.h"
#include "shell/Notification.h"
#include "shell/Notifier.h"
#include "support/TestEnv.h"

using shell::Facade;
using shell::INotificationPtr;
using shell::NotifyHandler;

namespace {

// Empty payload; its class name is what the text form prints after the "Body:" label.
class Body : public engine::Object {};

// Records each delivery as "tag:name". It does not own the log, and handlers are made from its
// address, so both must outlive any delivery to it.
struct Listener {
    std::vector<std::string>* log;
    std::string tag;
    bool On(const INotificationPtr& n) {
        log->push_back(tag + ":" + n->Name());
        return true;
    }
};

class FacadeTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        bus = engine::GameObject::Create("Facade")->AddComponent<Facade>();
    }
    Facade* bus = nullptr;
    std::vector<std::string> log;
};

TEST_F(FacadeTest, SecondBusThrowsAndFirstStays) {
    EXPECT_EQ(Facade::Instance(), bus);
    auto* other = engine::GameObject::Create("other");
    // Caught by hand and not with EXPECT_THROW because the message text is compared too.
    try {
        other->AddComponent<Facade>();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Facade must be singleton");
    }
    // The failed second bus must neither replace nor clear the registered instance.
    EXPECT_EQ(Facade::Instance(), bus);
}

TEST_F(FacadeTest, DestroyedBusEmptiesSlotAndMap) {
    Listener a{&log, "a"};
    bus->RegisterObserver("x", NotifyHandler::Member(&a, &Listener::On));
    engine::GameObject::Destroy(bus->gameObject());
    // The slot is expected to be empty only after a frame has run.
    Frames(1);
    EXPECT_EQ(Facade::Instance(), nullptr);
    auto* again = engine::GameObject::Create("Facade2")->AddComponent<Facade>();
    EXPECT_EQ(Facade::Instance(), again);
    // The observer of the old bus must not carry over to the new one.
    EXPECT_FALSE(again->HasObserver("x"));
}

TEST_F(FacadeTest, SameHandlerRegisteredOnceAndRemovedOnce) {
    Listener a{&log, "a"};
    bus->RegisterObserver("HeartbeatResponse", NotifyHandler::Member(&a, &Listener::On));
    bus->RegisterObserver("HeartbeatResponse", NotifyHandler::Member(&a, &Listener::On));  // a new delegate, same handler
    bus->SendNotification("HeartbeatResponse");
    EXPECT_EQ(log, (std::vector<std::string>{"a:HeartbeatResponse"}));
    // Handlers made from the same object and member compare equal, so a freshly built one finds
    // the registration, and a single removal is enough after two calls to register.
    bus->RemoveObserver("HeartbeatResponse", NotifyHandler::Member(&a, &Listener::On));
    EXPECT_FALSE(bus->HasObserver("HeartbeatResponse"));
    bus->SendNotification("HeartbeatResponse");
    EXPECT_EQ(log.size(), 1u);
    // Unknown names and handlers are ignored.
    bus->RemoveObserver("nothing", NotifyHandler::Member(&a, &Listener::On));
    bus->SendNotification("nothing");
}

TEST_F(FacadeTest, RemovingOneOfSeveralKeepsOthersInOrder) {
    Listener a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
    for (auto* l : {&a, &b, &c}) bus->RegisterObserver("n", NotifyHandler::Member(l, &Listener::On));
    bus->RemoveObserver("n", NotifyHandler::Member(&b, &Listener::On));
    EXPECT_TRUE(bus->HasObserver("n"));
    bus->SendNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"a:n", "c:n"}));
    // Same object, same member, another name: separate registration.
    bus->RegisterObserver("m", NotifyHandler::Member(&a, &Listener::On));
    // Clears every name at once, here "n" with two handlers and "m" with one.
    bus->RemoveAllObserver();
    EXPECT_FALSE(bus->HasObserver("n"));
    EXPECT_FALSE(bus->HasObserver("m"));
}

TEST_F(FacadeTest, RemovalDuringDeliveryTakesEffectNextTime) {
    Listener second{&log, "second"};
    // Kept in a variable because the first handler needs it to remove the second one.
    NotifyHandler secondHandler = NotifyHandler::Member(&second, &Listener::On);
    NotifyHandler first = [&](const INotificationPtr& n) {
        log.push_back("first:" + n->Name());
        bus->RemoveObserver("n", secondHandler);
        return true;
    };
    bus->RegisterObserver("n", first);
    bus->RegisterObserver("n", secondHandler);
    // The delivery uses the list as it was when the send began, so the second handler still runs
    // once after its removal.
    bus->SendNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first:n", "second:n"}));
    log.clear();
    bus->SendNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"first:n"}));
}

TEST_F(FacadeTest, AdditionDuringDeliveryWaitsForNextDelivery) {
    Listener late{&log, "late"};
    NotifyHandler adder = [&](const INotificationPtr& n) {
        log.push_back("adder:" + n->Name());
        bus->RegisterObserver("n", NotifyHandler::Member(&late, &Listener::On));
        // The result does not stop a delivery: in the second round "late" runs after this handler
        // has returned false.
        return false;
    };
    bus->RegisterObserver("n", adder);
    bus->SendNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"adder:n"}));
    // The adder registers the late listener again in this round, but an equal handler is ignored,
    // so "late:n" appears once.
    bus->SendNotification("n");
    EXPECT_EQ(log, (std::vector<std::string>{"adder:n", "adder:n", "late:n"}));
}

TEST_F(FacadeTest, NestedNotificationCompletesBeforeNextHandler) {
    Listener innerListener{&log, "inner"};
    bus->RegisterObserver("inner", NotifyHandler::Member(&innerListener, &Listener::On));
    bus->RegisterObserver("outer", NotifyHandler([&](const INotificationPtr&) {
                              log.push_back("outer1 start");
                              // The inner send is not queued: its handlers finish before this call
                              // returns, which puts "inner:inner" between the two outer1 entries.
                              bus->SendNotification("inner");
                              log.push_back("outer1 end");
                              return true;
                          }));
    bus->RegisterObserver("outer", NotifyHandler([&](const INotificationPtr&) {
                              log.push_back("outer2");
                              return true;
                          }));
    bus->SendNotification("outer");
    EXPECT_EQ(log, (std::vector<std::string>{"outer1 start", "inner:inner", "outer1 end", "outer2"}));
}

TEST_F(FacadeTest, HandlerExceptionEndsDeliveryAndBusStaysUsable) {
    // The exception passes through SendNotification to the sender, and handlers later in the list
    // are skipped for that delivery.
    bus->RegisterObserver("n", NotifyHandler([](const INotificationPtr&) -> bool { throw std::runtime_error("bad"); }));
    Listener after{&log, "after"};
    bus->RegisterObserver("n", NotifyHandler::Member(&after, &Listener::On));
    EXPECT_THROW(bus->SendNotification("n"), std::runtime_error);
    EXPECT_TRUE(log.empty());
    // Not deadlocked: registering and sending still work.
    bus->RegisterObserver("m", NotifyHandler::Member(&after, &Listener::On));
    bus->SendNotification("m");
    EXPECT_EQ(log, (std::vector<std::string>{"after:m"}));
}

TEST_F(FacadeTest, BodyAndTypeReachHandlerAndTextForm) {
    auto body = std::make_shared<Body>();
    INotificationPtr got;
    bus->RegisterObserver("ui/scratch/open_project_view", NotifyHandler([&](const INotificationPtr& n) {
                              // Keeping the shared pointer lets the test inspect the notification
                              // after the delivery has ended.
                              got = n;
                              return true;
                          }));
    bus->SendNotification("ui/scratch/open_project_view", body, "open");
    ASSERT_TRUE(got);
    // Compares pointers, so the handler must have received the very same body object.
    EXPECT_EQ(got->Body(), body);
    EXPECT_EQ(got->Type(), "open");
    EXPECT_EQ(got->ToString(), "Notification Name: ui/scratch/open_project_view\nBody:Body\nType:open");
    // Without a body the text says "null", and an empty type leaves nothing after its label.
    EXPECT_EQ(shell::Notification("a").ToString(), "Notification Name: a\nBody:null\nType:");
}

TEST_F(FacadeTest, NotifierSendsToCurrentBus) {
    Listener a{&log, "a"};
    bus->RegisterObserver("key_event_cancle_handler", NotifyHandler::Member(&a, &Listener::On));
    // The notifier is given no bus; it has to find the current instance by itself.
    shell::Notifier notifier;
    notifier.SendNotification("key_event_cancle_handler");
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(FacadeTest, HandlersMayUseBusFromOtherThreads) {
    // A handler that registers from inside a delivery while other threads send: no deadlock,
    // every delivery reaches the long-lived handler.
    std::atomic<int> hits{0};
    bus->RegisterObserver("n", NotifyHandler([&](const INotificationPtr&) {
                              ++hits;
                              return true;
                          }));
    std::vector<NotifyHandler> extra;
    // Held in a vector that outlives the threads, so that registering and removing use the same
    // handler object.
    for (int i = 0; i < 50; ++i) extra.emplace_back([](const INotificationPtr&) { return true; });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Each thread starts seven places further on, so the threads share handlers at
                // different moments: thread 1 begins with number 7, which thread 0 reaches at its
                // eighth step.
                const auto& h = extra[static_cast<size_t>((t * 7 + i) % 50)];
                bus->RegisterObserver("n", h);
                bus->SendNotification("n");
                bus->RemoveObserver("n", h);
            }
        });
    }
    for (auto& th : threads) th.join();
    // Four threads with 200 sends each make 800; one missed or doubled delivery would change the
    // count.
    EXPECT_EQ(hits.load(), 800);
    EXPECT_TRUE(bus->HasObserver("n"));
}

}  // namespace
