/*
 * Checks the one-instance rule in four singleton flavours. UIManager claims its slot when it is
 * added to an object and gives it up when destroyed, while Lazy and Plain are created on access.
 * Each sample class passes itself as the template argument, which keeps the slots separate.
 */
#include <gtest/gtest.h>

#include "platform/engine/scene/Scene.h"
#include "shell/SingletonMono.h"
#include "support/TestEnv.h"

namespace sample {
class UIManager : public shell::SingletonMono<UIManager> {};
class Lazy : public shell::SingletonMonoNewGO<Lazy> {};
class Plain : public shell::SingletonPersistent<Plain> {
public:
    int value = 0;
};
class Timed : public shell::PXSingleInstance<Timed> {};
}  // namespace sample

namespace {
using bbtest::LoopTest;
class SingletonTest : public LoopTest {};

TEST_F(SingletonTest, SecondSingletonMonoThrowsWithClassNameAndKeepsFirst) {
    auto* first = engine::GameObject::Create("a")->AddComponent<sample::UIManager>();
    EXPECT_EQ(sample::UIManager::instance(), first);
    auto* other = engine::GameObject::Create("b");
    try {
        other->AddComponent<sample::UIManager>();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message holds the class name without its namespace.
        EXPECT_STREQ(e.what(), "UIManager must be singleton!");
    }
    EXPECT_EQ(sample::UIManager::instance(), first);
    EXPECT_EQ(other->GetComponent<sample::UIManager>(), nullptr);
}

TEST_F(SingletonTest, DestroyedServiceEmptiesItsSlot) {
    auto* go = engine::GameObject::Create("a");
    go->AddComponent<sample::UIManager>();
    engine::GameObject::Destroy(go);
    // The slot is checked only after a frame has run, so nothing here requires Destroy to empty it
    // at once.
    Frames(1);
    EXPECT_EQ(sample::UIManager::instance(), nullptr);
    // A new one may now take the slot.
    auto* again = engine::GameObject::Create("b")->AddComponent<sample::UIManager>();
    EXPECT_EQ(sample::UIManager::instance(), again);
}

TEST_F(SingletonTest, NewGOCreatesOneObjectNamedAfterClass) {
    auto* a = sample::Lazy::instance();
    auto* b = sample::Lazy::instance();
    EXPECT_EQ(a, b);
    int count = 0;
    // Counting the roots shows that the second access made no second object; the name is the class
    // name behind an underscore.
    for (auto& r : engine::Scene::Current().roots()) count += r->name() == "_Lazy" ? 1 : 0;
    EXPECT_EQ(count, 1);
}

TEST_F(SingletonTest, PlainSingletonsCreateOnFirstAccess) {
    sample::Plain::DestroyInstance();
    EXPECT_FALSE(sample::Plain::HasInstance());
    sample::Plain::instance()->value = 5;
    EXPECT_EQ(sample::Plain::instance()->value, 5);
    sample::Plain::DestroyInstance();
    // Zero is the member's default, so this is a newly created object and not the one that held 5.
    EXPECT_EQ(sample::Plain::instance()->value, 0);
    EXPECT_EQ(sample::Timed::Instance(), sample::Timed::Instance());
}

}  // namespace
