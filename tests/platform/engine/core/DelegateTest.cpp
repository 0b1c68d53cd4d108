/*
 * Checks when two delegates count as equal, and the callback list that relies on it: Remove finds
 * its entry by that equality. The list tests then cover changes made while handlers run, from
 * inside a handler and from other threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/engine/core/CallbackList.h"

using namespace engine;

namespace {
struct Target {
    int hits = 0;
    void OnA(int v) { hits += v; }
    void OnB(int v) { hits -= v; }
};
int g_free = 0;
void FreeA(int v) { g_free += v; }
void FreeB(int v) { g_free -= v; }

// Member delegates compare by object and method, free ones by function. Keyed ones compare by
// pointer and number and ignore the callable: the two lambdas given for key 7 have different
// types, yet the delegates are equal.
TEST(DelegateTest, EqualityRules) {
    Target t1, t2;
    using D = Delegate<void(int)>;
    EXPECT_EQ(D::Member(&t1, &Target::OnA), D::Member(&t1, &Target::OnA));
    EXPECT_NE(D::Member(&t1, &Target::OnA), D::Member(&t2, &Target::OnA));
    EXPECT_NE(D::Member(&t1, &Target::OnA), D::Member(&t1, &Target::OnB));
    EXPECT_EQ(D::Free(&FreeA), D::Free(&FreeA));
    EXPECT_NE(D::Free(&FreeA), D::Free(&FreeB));
    EXPECT_EQ(D::Keyed(&t1, 7, [](int) {}), D::Keyed(&t1, 7, [](int) {}));
    EXPECT_NE(D::Keyed(&t1, 7, [](int) {}), D::Keyed(&t1, 8, [](int) {}));
    auto lambda = [](int) {};
    // Each wrapping of a lambda gets an identity of its own, which copies share. Code that wants
    // to remove a lambda later has to keep the delegate.
    D l1 = lambda, l2 = lambda;
    D copy = l1;
    EXPECT_EQ(l1, copy);
    EXPECT_NE(l1, l2);
}

TEST(CallbackListTest, RemoveTakesLastOccurrenceAndInvokeUsesSnapshot) {
    Target t;
    CallbackList<void(int)> list;
    auto a = Delegate<void(int)>::Member(&t, &Target::OnA);
    std::vector<int> order;
    list.Add([&](int) { order.push_back(1); });
    list.Add(a);
    list.Add([&](int) { order.push_back(3); });
    list.Add(a);
    // The list holds 1, a, 3, a. Taking the last a leaves 1, a, 3, so Invoke(2) adds 2 to the hits
    // once.
    EXPECT_TRUE(list.Remove(a));
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_FALSE(list.Remove(Delegate<void(int)>::Member(&t, &Target::OnB)));

    // A handler that adds during the call: the new one runs from the next call on.
    int added = 0;
    list.Add([&](int) { list.Add([&](int) { ++added; }); });
    list.Invoke(2);
    EXPECT_EQ(t.hits, 2);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_EQ(added, 0);
    // Runs the counter added during the first call, and adds another that waits in turn, so the
    // count is 1.
    list.Invoke(0);
    EXPECT_EQ(added, 1);
}

TEST(CallbackListTest, ConcurrentAddRemoveKeepsEveryChange) {
    CallbackList<void()> list;
    constexpr int kThreads = 4, kEach = 500;
    std::vector<std::thread> threads;
    std::vector<Delegate<void()>> kept[kThreads];
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                Delegate<void()> d = [] {};
                list.Add(d);
                if (i % 2) list.Remove(d); else kept[t].push_back(d);
                list.Invoke();
            }
        });
    }
    for (auto& th : threads) th.join();
    // Each thread removes its odd entries and keeps 250 of 500, which makes 1000. A lost update
    // would change the sum.
    EXPECT_EQ(list.Count(), size_t(kThreads * kEach / 2));
}

}  // namespace
