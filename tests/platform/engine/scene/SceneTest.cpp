/*
 * Drives a live scene through frames and checks when component callbacks run, when destroyed
 * objects vanish and are freed, and how lookup and reparenting behave. The tests build small trees
 * with GameObject::Create and AddComponent, and most then advance them with FrameLoop::Main().Step
 * and compare what the components recorded. Probe writes to the shared g_log, which SetUp empties,
 * while Freed and ChildWatcher keep their own records. Creation, activation and destruction act at
 * different points of a frame, so where a Step stands between two checks is part of what is
 * tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/scene/Scene.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/time/FrameLoop.h"
#include "support/TestEnv.h"

using namespace engine;

namespace {
// One log for every Probe, so the order of callbacks across objects can be compared, not just
// within one. Entries read tag.Callback, such as "child.OnDestroy".
std::vector<std::string> g_log;

class Probe : public Component {
public:
    explicit Probe(std::string tag = "p") : tag(std::move(tag)) {}
    std::string tag;
    // Counted instead of logged: an Update entry would follow "p.Start" in the same frame and
    // break the checks on g_log.back().
    int updates = 0;
    void Awake() override { g_log.push_back(tag + ".Awake"); }
    void OnEnable() override { g_log.push_back(tag + ".OnEnable"); }
    void Start() override { g_log.push_back(tag + ".Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { g_log.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_log.push_back(tag + ".OnDestroy"); }
};

class Other : public Component {};

class SceneTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        // The log is a global and outlives each test, so entries from an earlier test in the same
        // process would otherwise spoil the exact comparisons.
        g_log.clear();
    }
};

TEST_F(SceneTest, LifecycleOrder) {
    auto* go = GameObject::Create("obj");
    auto* p = go->AddComponent<Probe>("p");
    // Awake and OnEnable have run by the time AddComponent returns; Start waits for the first
    // frame.
    EXPECT_EQ(g_log, (std::vector<std::string>{"p.Awake", "p.OnEnable"}));
    FrameLoop::Main().Step(0.02);
    EXPECT_EQ(g_log.back(), "p.Start");
    EXPECT_EQ(p->updates, 1);
    go->SetActive(false);
    // A full frame passes while the object is inactive, so the unchanged count shows that Update
    // was skipped and not merely not due yet.
    FrameLoop::Main().Step(0.02);
    EXPECT_EQ(p->updates, 1);
    EXPECT_EQ(g_log.back(), "p.OnDisable");
    go->SetActive(true);
    FrameLoop::Main().Step(0.02);
    EXPECT_EQ(p->updates, 2);
}

// A component made during a frame's Update starts before that frame ends (it is drawn started);
// its first Update is the next frame's.
TEST_F(SceneTest, MadeDuringAFrameStartsBeforeTheFrameEnds) {
    struct Maker : Component {
        Probe* made = nullptr;
        void Update() override {
            // The guard limits Maker to one probe; without it every frame would add another and
            // the exact log below would not match.
            if (!made) made = GameObject::Create("made")->AddComponent<Probe>("m");
        }
    };
    auto* maker = GameObject::Create("maker")->AddComponent<Maker>();
    FrameLoop::Main().Step(0.02);
    ASSERT_NE(maker->made, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"m.Awake", "m.OnEnable", "m.Start"}));
    // Start has run but Update has not: the probe missed the update pass it was created in, and
    // gets its first one in the next Step.
    EXPECT_EQ(maker->made->updates, 0);
    FrameLoop::Main().Step(0.02);
    EXPECT_EQ(maker->made->updates, 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "m.Start"), 1);
}

TEST_F(SceneTest, InactiveObjectAwakesOnFirstActivation) {
    auto* parent = GameObject::Create("parent");
    parent->SetActive(false);
    auto* child = GameObject::Create("child", parent);
    // The child is not switched off itself, yet its inactive parent holds back Awake and OnEnable,
    // so the log stays empty.
    child->AddComponent<Probe>("c");
    EXPECT_TRUE(g_log.empty());
    EXPECT_FALSE(child->activeInHierarchy());
    // Activating the parent delivers the held-back callbacks to the child at once, without a Step.
    parent->SetActive(true);
    EXPECT_EQ(g_log, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
}

TEST_F(SceneTest, DestroyTakesEffectAtEndOfFrame) {
    auto* go = GameObject::Create("doomed");
    auto* p = go->AddComponent<Probe>("d");
    // After the second Step the raw pointers go and p may no longer be followed, so the later
    // checks ask the weak references.
    WeakRef<GameObject> weakGo(go);
    WeakRef<Probe> weakProbe(p);
    FrameLoop::Main().Step(0.02);

    GameObject::Destroy(go);
    // Still usable until the frame ends.
    EXPECT_TRUE(weakGo);
    EXPECT_EQ(weakGo->name(), "doomed");
    EXPECT_EQ(go->GetComponent<Probe>(), p);
    EXPECT_EQ(Scene::Current().Find("doomed"), go);

    FrameLoop::Main().Step(0.02);
    EXPECT_FALSE(weakGo);
    EXPECT_FALSE(weakProbe);
    EXPECT_EQ(weakGo.get(), nullptr);
    EXPECT_EQ(Scene::Current().Find("doomed"), nullptr);
    EXPECT_EQ(g_log.back(), "d.OnDestroy");
}

// Deleting a large subtree: torn down in the frame of Destroy (OnDestroy, out of the tree, weak
// references none), its memory freed over the next frames in the order it was torn down; Reset
// frees the rest at once.
class Freed : public Component {
public:
    explicit Freed(int id) : id(id) {}
    // The destructor marks the release of memory and OnDestroy the teardown; two separate lists
    // let the test tell these moments apart and compare their order.
    ~Freed() override { freed.push_back(id); }
    void OnDestroy() override { torn.push_back(id); }
    int id;
    // Shared by every instance because the objects are gone when the results are read. The test
    // must clear both lists before each part.
    static inline std::vector<int> freed, torn;
};

TEST_F(SceneTest, ATornDownSubtreeIsFreedOverTheNextFramesInTheOrderItWasTornDown) {
    const int n = static_cast<int>(Scene::RELEASE_PER_FRAME);  // n objects and n components
    auto build = [n](const std::string& name) {
        auto* root = GameObject::Create(name);
        GameObject* parent = root;
        for (int i = 0; i < n; ++i) {
            // Objects 0 to 3 form a chain below root, 4 starts again at root, and so on, so no
            // chain is longer than four objects however large n is.
            auto* go = GameObject::Create(name + std::to_string(i), i % 4 == 0 ? root : parent);  // short stacks
            go->AddComponent<Freed>(i);
            parent = go;
        }
        return root;
    };
    Freed::freed.clear();
    Freed::torn.clear();
    GameObject* root = build("b");
    std::vector<WeakRef<Freed>> refs;
    // The weak references are gathered while the tree is alive; afterwards they are the means of
    // asking whether each component is gone.
    for (auto* f : root->GetComponentsInChildren<Freed>(true)) refs.emplace_back(f);
    FrameLoop::Main().Step(0.02);
    GameObject::Destroy(root);
    FrameLoop::Main().Step(0.02);
    EXPECT_EQ(Freed::torn.size(), static_cast<size_t>(n));
    EXPECT_TRUE(std::none_of(refs.begin(), refs.end(), [](const WeakRef<Freed>& r) { return static_cast<bool>(r); }));
    EXPECT_EQ(Scene::Current().Find("b7"), nullptr);
    EXPECT_TRUE(Freed::freed.empty()) << "nothing freed in the frame of the teardown";
    // The n objects, their n components and the root itself wait for release, which makes 2n + 1.
    EXPECT_EQ(Scene::Current().DestroyedNotReleased(), static_cast<size_t>(2 * n + 1));

    FrameLoop::Main().Step(0.02);
    EXPECT_GT(Freed::freed.size(), 0u);
    EXPECT_LE(Scene::Current().DestroyedNotReleased(), static_cast<size_t>(n + 1)) << "a frame frees at most its share";
    // With n + 1 left and n released per frame, two more frames are enough. The loop allows four
    // and stops early once nothing is waiting.
    for (int i = 0; i < 4 && Scene::Current().DestroyedNotReleased() > 0; ++i) FrameLoop::Main().Step(0.02);
    EXPECT_EQ(Scene::Current().DestroyedNotReleased(), 0u);
    // Comparing the whole lists checks the order and also that no component was freed twice or
    // left out.
    EXPECT_EQ(Freed::freed, Freed::torn);

    // Torn down and not freed yet: Reset frees it at once.
    Freed::freed.clear();
    Freed::torn.clear();
    GameObject::Destroy(build("c"));
    FrameLoop::Main().Step(0.02);
    EXPECT_TRUE(Freed::freed.empty());
    Scene::Current().Reset();
    EXPECT_EQ(Scene::Current().DestroyedNotReleased(), 0u);
    EXPECT_EQ(Freed::freed, Freed::torn);
    EXPECT_EQ(Freed::freed.size(), static_cast<size_t>(n));
}

TEST_F(SceneTest, DestroyingParentDestroysChildrenFirst) {
    auto* parent = GameObject::Create("parent");
    parent->AddComponent<Probe>("parent");
    auto* child = GameObject::Create("child", parent);
    child->AddComponent<Probe>("child");
    FrameLoop::Main().Step(0.02);
    // Drops the Awake, OnEnable and Start entries, so the comparison below covers the teardown
    // alone.
    g_log.clear();
    GameObject::Destroy(parent);
    FrameLoop::Main().Step(0.02);
    // Each object finishes its own OnDisable and OnDestroy before the next begins; the disables
    // are not all run first.
    EXPECT_EQ(g_log, (std::vector<std::string>{"child.OnDisable", "child.OnDestroy", "parent.OnDisable",
                                               "parent.OnDestroy"}));
}

TEST_F(SceneTest, DestroyingAParentAndThenItsChildInOneFrameDestroysEachOnce) {
    // The child is freed with its parent; its own pending destroy must not touch it afterwards.
    struct Case {
        bool parentFirst;
        bool componentToo;
    };
    // Three orders of requests: parent then child, child then parent, and parent, child, then the
    // child's component. In the last one the probe is covered by three pending destroys.
    for (const Case& k : {Case{true, false}, Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(::testing::Message() << "parentFirst " << k.parentFirst << " componentToo " << k.componentToo);
        auto* parent = GameObject::Create("parent");
        parent->AddComponent<Probe>("parent");
        auto* child = GameObject::Create("child", parent);
        auto* probe = child->AddComponent<Probe>("child");
        FrameLoop::Main().Step(0.02);
        g_log.clear();
        if (k.parentFirst) GameObject::Destroy(parent);
        GameObject::Destroy(child);
        if (k.componentToo) GameObject::Destroy(probe);
        if (!k.parentFirst) GameObject::Destroy(parent);
        FrameLoop::Main().Step(0.02);
        // A count of exactly one catches both a teardown that was skipped and one that ran again
        // for a second request.
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "child.OnDestroy"), 1);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "parent.OnDestroy"), 1);
        EXPECT_EQ(Scene::Current().Find("parent"), nullptr);
    }
}

TEST_F(SceneTest, ComponentSearchInChildrenAndParent) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    auto* b = GameObject::Create("b", a);
    auto* probe = b->AddComponent<Probe>();
    root->AddComponent<Other>();
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), probe);
    EXPECT_EQ(b->GetComponentInParent<Other>(), root->GetComponent<Other>());
    // The path given to Find starts below the object asked, while Path() begins with the root's
    // own name.
    EXPECT_EQ(root->Find("a/b"), b);
    EXPECT_EQ(b->Path(), "root/a/b");
    // This makes b inactive through its parent though b's own flag is untouched. The default
    // search then skips its probe, and passing true includes it.
    a->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(true), probe);
    EXPECT_EQ(root->GetComponentsInChildren<Probe>(true).size(), 1u);
}

namespace {
// Interfaces behind the component base, so a cast has to move the pointer.
struct Named {
    virtual ~Named() = default;
    virtual std::string Label() const = 0;
};
struct Counted {
    virtual ~Counted() = default;
    virtual int Count() const = 0;
};
// Named and Counted are base subobjects of their own, so their addresses differ from that of the
// Component part. A lookup that reused the Component pointer unadjusted would call through the
// wrong base.
class Both : public Component, public Named, public Counted {
public:
    std::string Label() const override { return "both"; }
    int Count() const override { return 2; }
};
// Has no Named base in front of Counted, so in the usual object layout the offset differs from the
// one in Both. An offset learnt for one class must not be applied to the other.
class OnlyCounted : public Component, public Counted {
public:
    int Count() const override { return 1; }
};
}  // namespace

TEST_F(SceneTest, ComponentLookupByInterfaceAnswersTheRightObjectForEveryType) {
    auto* go = GameObject::Create("go");
    auto* only = go->AddComponent<OnlyCounted>();
    auto* both = go->AddComponent<Both>();
    auto* probe = go->AddComponent<Probe>();
    // Asked twice: the second answers come from what the first learnt.
    for (int round = 0; round < 2; ++round) {
        // Two components implement Counted; the one added first is the answer, and GetComponents
        // below keeps the same order.
        EXPECT_EQ(go->GetComponent<Counted>(), static_cast<Counted*>(only));
        EXPECT_EQ(go->GetComponent<Named>(), static_cast<Named*>(both));
        EXPECT_EQ(go->GetComponent<Named>()->Label(), "both");
        EXPECT_EQ(go->GetComponent<Probe>(), probe);
        EXPECT_EQ(go->GetComponent<Other>(), nullptr);
        const auto counted = go->GetComponents<Counted>();
        ASSERT_EQ(counted.size(), 2u);
        EXPECT_EQ(counted[0]->Count(), 1);
        EXPECT_EQ(counted[1]->Count(), 2);
        EXPECT_EQ(go->GetComponentsInChildren<Component>().size(), go->components().size());
    }
}

// Counts once before its first wait, so starting it already adds one. The int behind n must
// outlive the routine.
Routine Ticker(int* n) {
    for (;;) {
        ++*n;
        co_await NextFrame();
    }
}

TEST_F(SceneTest, RoutinesStopWithTheirComponent) {
    auto* go = GameObject::Create("r");
    auto* p = go->AddComponent<Probe>();
    int ticks = 0;
    p->StartCoroutine(Ticker(&ticks));
    FrameLoop::Main().StepFrames(2, 0.02);
    // One tick when the routine started plus one for each of the two frames.
    EXPECT_EQ(ticks, 3);
    go->SetActive(false);  // deactivating stops routines
    FrameLoop::Main().StepFrames(2, 0.02);
    EXPECT_EQ(ticks, 3);

    go->SetActive(true);
    // Reactivation does not revive the old routine. If it did, two tickers would run in the next
    // frame and the final count would exceed 5.
    p->StartCoroutine(Ticker(&ticks));
    GameObject::Destroy(go);
    FrameLoop::Main().StepFrames(3, 0.02);
    EXPECT_EQ(ticks, 5);  // started (4), one more frame before the end-of-frame destroy (5)
}

// An object cannot go below itself, however deep or wide what lies below it; anywhere else it can.
TEST_F(SceneTest, ReparentingRefusesACycleAtAnyDepthOrWidth) {
    auto* top = GameObject::Create("top");
    GameObject* deep = top;
    for (int i = 0; i < 200; ++i) deep = GameObject::Create("d" + std::to_string(i), deep);  // a long chain
    auto* wide = GameObject::Create("wide", top);
    GameObject* last = nullptr;
    for (int i = 0; i < 300; ++i) last = GameObject::Create("w" + std::to_string(i), wide);
    auto* elsewhere = GameObject::Create("elsewhere");
    GameObject* far = elsewhere;
    for (int i = 0; i < 300; ++i) far = GameObject::Create("e" + std::to_string(i), far);
    // Covers a direct child, the end of a 200-deep chain, a child with 300 children, and the last
    // of those.
    for (GameObject* below : {top->GetChild(0), deep, wide, last}) {
        EXPECT_THROW(top->SetParent(below), std::logic_error) << below->name();
        // A refused move leaves the tree as it was, so top is still without a parent.
        EXPECT_EQ(top->parent(), nullptr);
    }
    EXPECT_THROW(wide->SetParent(last), std::logic_error);
    top->SetParent(far);  // below a long chain that is not its own
    EXPECT_EQ(top->parent(), far);
    EXPECT_THROW(elsewhere->SetParent(deep), std::logic_error) << "now below it too";
    // Moving up to one's own ancestor is allowed, since elsewhere is not below wide.
    wide->SetParent(elsewhere);
    EXPECT_EQ(wide->parent(), elsewhere);
}

TEST_F(SceneTest, SiblingOrderAndReparenting) {
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    auto* b = GameObject::Create("b", root);
    a->SetAsLastSibling();
    EXPECT_EQ(root->GetChild(0), b);
    EXPECT_EQ(a->GetSiblingIndex(), 1u);
    auto* other = GameObject::Create("other");
    other->SetActive(false);
    // The move takes a out of root's children and puts it under an inactive parent, so it turns
    // inactive without a SetActive call of its own.
    a->SetParent(other);
    EXPECT_EQ(root->childCount(), 1u);
    EXPECT_FALSE(a->activeInHierarchy());
    EXPECT_THROW(other->SetParent(a), std::logic_error);
}

TEST_F(SceneTest, ExceptionInUpdateDoesNotStopOthers) {
    struct Bad : Component {
        void Update() override { throw std::runtime_error("bad"); }
    };
    GameObject::Create("bad")->AddComponent<Bad>();
    auto* p = GameObject::Create("good")->AddComponent<Probe>();
    // Two frames, so the throw must neither end the frame for the other component nor stop the
    // next frame from running.
    FrameLoop::Main().StepFrames(2, 0.02);
    EXPECT_EQ(p->updates, 2);
}

}  // namespace

namespace {
class ChildWatcher : public Component {
public:
    int changes = 0;
    size_t childCountSeen = 0;
    std::function<void()> onChange;
    void OnTransformChildrenChanged() override {
        ++changes;
        // The hook is optional, and calling an empty std::function would throw.
        if (onChange) onChange();
        // Read inside the callback, so the value shows that the child list was already changed
        // when the notice came: 1 after a create, 0 after a move away.
        childCountSeen = gameObject()->childCount();
    }
};
}  // namespace

TEST_F(SceneTest, ChildrenChangedIsReportedForCreateMoveAndDestroyButNotForGrandchildren) {
    auto* a = GameObject::Create("a");
    auto* b = GameObject::Create("b");
    auto* wa = a->AddComponent<ChildWatcher>();
    auto* wb = b->AddComponent<ChildWatcher>();
    auto* child = GameObject::Create("child", a);
    EXPECT_EQ(wa->changes, 1);
    EXPECT_EQ(wa->childCountSeen, 1u);
    GameObject::Create("grandchild", child);
    EXPECT_EQ(wa->changes, 1);
    child->SetParent(b);  // both the old and the new parent hear of it
    EXPECT_EQ(wa->changes, 2);
    EXPECT_EQ(wa->childCountSeen, 0u);
    EXPECT_EQ(wb->changes, 1);
    GameObject::Destroy(child);
    EXPECT_EQ(wb->changes, 1);  // destruction takes effect at the end of the frame
    FrameLoop::Main().Step(0.02);
    EXPECT_EQ(wb->changes, 2);
    EXPECT_EQ(wb->childCountSeen, 0u);
    GameObject::Create("last", b);
    EXPECT_EQ(wb->changes, 3);
    int afterTeardown = 0;
    // The watcher is destroyed along with b, so its own counter cannot be read afterwards. The
    // hook counts in a local that outlives it, and the child "last" gives b something to lose.
    wb->onChange = [&] { ++afterTeardown; };
    GameObject::DestroyImmediate(b);  // a parent going away with its children is not told
    EXPECT_EQ(afterTeardown, 0);
}
