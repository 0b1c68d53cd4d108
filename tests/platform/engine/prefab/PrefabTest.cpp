/*
 * Checks that a tree of elements survives each way of being built: parsed from a JSON layout,
 * copied from a live tree, and saved to text and parsed again. A sample component with several
 * kinds of fields is carried through all three, and one helper compares each result with the same
 * expected tree. A shared call list shows when the component's life-cycle methods run relative to
 * instantiation and frames. The remaining tests cover elements with equal names and layouts that
 * are refused or only partly usable.
 */
#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/prefab/Prefab.h"

using namespace engine;

namespace {

// Receives the life-cycle calls of every SampleView while a PrefabTest runs. It is null otherwise,
// and the component then records nothing here.
std::vector<std::string>* g_calls = nullptr;

// Holds one field of each kind the tests carry over: references to a component, an element and a
// list of components, a number and a list of strings. The last two fields are not transferred.
// They only record what happened to this instance.
class SampleView : public Component {
public:
    Text* title = nullptr;
    GameObject* panel = nullptr;
    Image* outside = nullptr;  // may point out of the tree
    std::vector<Image*> icons;
    int count = 0;
    std::vector<std::string> options;
    std::string seenInAwake;
    bool started = false;

    void Awake() override {
        // Keeps the title's text as it was at this moment, which lets a test prove that references
        // were filled in before Awake. A title that could not be resolved gives "(none)".
        seenInAwake = title ? title->text() : "(none)";
        if (g_calls) g_calls->push_back("Awake " + gameObject()->name());
    }
    void Start() override {
        started = true;
        if (g_calls) g_calls->push_back("Start " + gameObject()->name());
    }
    void Update() override {
        if (g_calls) g_calls->push_back("Update " + gameObject()->name());
    }
    // The one place that names the stored fields. The names are the keys used in the layout text,
    // so renaming one here without changing the layout loses that value.
    void Transfer(PrefabArchive& a) {
        a.Field("title", title);
        a.Field("panel", panel);
        a.Field("outside", outside);
        a.Field("icons", icons);
        a.Field("count", count);
        a.Field("options", options);
    }
};
// Makes the class known to layouts under the type name "SampleView". A type that is not registered
// is skipped when a tree is built.
BB_REGISTER_COMPONENT(SampleView);

// References are written as element names joined by slashes, starting below the element that holds
// the component: "Panel/Title" is the Title inside Panel. Icon 1 is inactive on purpose, to show
// that a reference to a switched-off element is resolved too.
const char* kLayout = R"({
  "name": "SampleView",
  "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
  "components": [
    {"type": "Canvas", "sortingOrder": 7, "planeDistance": 500},
    {"type": "CanvasScaler", "referenceResolution": [1280, 800], "matchWidthOrHeight": 1},
    {"type": "SampleView", "title": "Panel/Title", "panel": "Panel", "count": 3,
     "icons": ["Panel/Icons/0", "Panel/Icons/1"], "options": ["一", "two"]}
  ],
  "children": [
    {"name": "Panel",
     "rect": {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "anchoredPosition": [12, -34], "sizeDelta": [300, 200]},
     "components": [{"type": "Image", "color": "#FF8000", "cornerRadius": 16}],
     "children": [
       {"name": "Title", "components": [{"type": "Text", "text": "打开项目", "fontSize": 30, "alignment": 4}]},
       {"name": "Icons", "children": [
         {"name": "0", "components": [{"type": "Image", "color": [0, 1, 0, 1]}]},
         {"name": "1", "active": false, "components": [{"type": "Image"}]}
       ]}
     ]}
  ]
})";

class PrefabTest : public bbtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        g_calls = &calls;
    }
    void TearDown() override {
        // The list belongs to the fixture, so the pointer is dropped before teardown and later
        // calls are not recorded.
        g_calls = nullptr;
        UiTest::TearDown();
    }
    std::vector<std::string> calls;
};

// Used for the parsed, the copied and the reloaded tree. Only the title differs between them,
// because the test edits it before copying. A failed ASSERT leaves this function only, and the
// calling test goes on.
void ExpectSample(GameObject* root, const std::string& title = "打开项目") {
    ASSERT_NE(root, nullptr);
    auto* v = root->GetComponent<SampleView>();
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->title, nullptr);
    EXPECT_EQ(v->title->text(), title);
    // Compared with the element found under this very root, so a copy whose reference still
    // pointed into the source tree would fail even though the text is equal.
    EXPECT_EQ(v->title->gameObject(), root->Find("Panel/Title"));
    EXPECT_EQ(v->panel, root->Find("Panel"));
    EXPECT_EQ(v->count, 3);
    EXPECT_EQ(v->options, (std::vector<std::string>{"一", "two"}));
    ASSERT_EQ(v->icons.size(), 2u);
    EXPECT_EQ(v->icons[1]->gameObject(), root->Find("Panel/Icons/1"));
    EXPECT_FALSE(root->Find("Panel/Icons/1")->activeSelf());
    auto* canvas = root->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 7);
    EXPECT_EQ(canvas->planeDistance, 500);
    auto* panel = root->Find("Panel")->GetComponent<RectTransform>();
    EXPECT_EQ(panel->anchoredPosition(), Vector2(12, -34));
    EXPECT_EQ(panel->pivot(), Vector2(0, 1));
    auto* img = root->Find("Panel")->GetComponent<Image>();
    // The green part of #FF8000 is hex 80, which is 128 of 255 or about 0.502.
    EXPECT_NEAR(img->color().g, 128 / 255.f, 1e-4);
    EXPECT_EQ(img->cornerRadius, 16);
    // The layout names no layer, so this one comes from building the tree.
    EXPECT_EQ(root->Find("Panel/Title")->layer(), LAYER_UI);
}

TEST_F(PrefabTest, LoadInstantiateCopyAndSaveRoundTrip) {
    std::string err;
    auto prefab = Prefab::Parse(kLayout, &err);
    ASSERT_TRUE(prefab) << err;
    EXPECT_EQ(prefab->name(), "SampleView");
    auto* uiRoot = GameObject::Create("UIRoot");
    GameObject* view = prefab->Instantiate(uiRoot);
    EXPECT_EQ(view->parent(), uiRoot);
    ExpectSample(view);
    auto* v = view->GetComponent<SampleView>();
    EXPECT_EQ(v->seenInAwake, "打开项目") << "references are resolved before Awake";
    EXPECT_EQ(calls, std::vector<std::string>{"Awake SampleView"}) << "Awake before Instantiate returns";
    // Instantiate runs Awake only. Start waits for the next frame, where it comes right before the
    // first Update.
    EXPECT_FALSE(v->started);
    Frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"Awake SampleView", "Start SampleView", "Update SampleView"}));

    // Copy a live tree: inner references follow the copy, an outside reference is kept.
    Image* outside = MakeBox(uiRoot, "outside", {0, 0}, {10, 10}, Color());
    v->outside = outside;
    // Changed on the live element, not in the layout, so finding this text in the copy shows that
    // the live state was read and not the prefab.
    v->title->SetText("changed");
    GameObject* copy = Prefab::Copy(view, uiRoot);
    EXPECT_EQ(copy->name(), "SampleView(Clone)");
    ExpectSample(copy, "changed");
    auto* cv = copy->GetComponent<SampleView>();
    EXPECT_NE(cv->title, v->title);
    EXPECT_EQ(cv->outside, outside);
    // The copy's own Awake ran after its title was in place: this field is not transferred, so the
    // value cannot come from the source.
    EXPECT_EQ(cv->seenInAwake, "changed");

    // Saved to text and loaded again, the same tree comes back.
    auto saved = Prefab::FromLive(view);
    auto reparsed = Prefab::Parse(saved->ToJson(), &err);
    ASSERT_TRUE(reparsed) << err;
    GameObject* again = reparsed->Instantiate();
    ExpectSample(again, "changed");
    // The source still points at the outside image here, and the direct copy above kept that
    // pointer.
    EXPECT_EQ(again->GetComponent<SampleView>()->outside, nullptr) << "text layouts keep no outside references";
}

// Both children are called "item", so a path of names cannot tell them apart. Only the second has
// a Text, and the copied reference must lead to the child at index 1.
TEST_F(PrefabTest, DuplicateNamesAreCopiedByPosition) {
    auto* root = RectTransform::Create("list");
    auto* a = RectTransform::Create("item", root);
    auto* b = RectTransform::Create("item", root);
    b->gameObject()->AddComponent<Text>()->SetText("second");
    auto* v = root->gameObject()->AddComponent<SampleView>();
    v->title = b->GetComponent<Text>();
    (void)a;
    GameObject* copy = Prefab::Copy(root->gameObject());
    auto* cv = copy->GetComponent<SampleView>();
    ASSERT_NE(cv->title, nullptr);
    EXPECT_EQ(cv->title->gameObject(), copy->GetChild(1));
    EXPECT_EQ(cv->title->text(), "second");
}

TEST_F(PrefabTest, BadLayoutsAreRefused) {
    struct Case {
        const char* json;
        const char* error;
    } cases[] = {
        {"{", "not valid JSON"},
        {"[1,2]", "an element must be an object"},
        {R"({"name":"x","components":[{"color":"#fff"}]})", "each component needs a \"type\""},
        {R"({"name":"x","children":{"a":1}})", "\"children\" must be a list"},
        {R"({"name":"x","children":[{"name":"y","rect":5}]})", "\"rect\" must be an object"},
    };
    for (auto& c : cases) {
        std::string err;
        EXPECT_FALSE(Prefab::Parse(c.json, &err)) << c.json;
        // The expected text need only occur somewhere in the message, so a message may say more,
        // such as where the problem is.
        EXPECT_NE(err.find(c.error), std::string::npos) << c.json << " -> " << err;
    }
    // 100000 opening brackets that are never closed. The exact message matters: the depth limit
    // has to stop the parser before it reaches the end of the text and calls it invalid JSON.
    std::string deep(100000, '[');
    std::string deepErr;
    EXPECT_FALSE(Prefab::Parse(deep, &deepErr));
    EXPECT_EQ(deepErr, "layout nested too deeply");
    // An unknown class or a missing element is reported and skipped, the rest is built.
    auto p = Prefab::Parse(R"({"name":"x","components":[{"type":"NoSuchThing"},{"type":"SampleView","title":"Missing"}]})");
    // Parsing succeeds although one type is unknown and one path leads nowhere. Both are dealt
    // with without giving up the tree, and the unresolved title stays null.
    ASSERT_TRUE(p);
    GameObject* go = p->Instantiate();
    ASSERT_NE(go->GetComponent<SampleView>(), nullptr);
    EXPECT_EQ(go->GetComponent<SampleView>()->title, nullptr);
    std::string err;
    EXPECT_FALSE(Prefab::Load("../etc/passwd", &err));
    EXPECT_FALSE(Prefab::Load("ui/does/not/exist", &err));
    // Both loads write to the same string, and it is read only after the second, whose layout does
    // not exist.
    EXPECT_NE(err.find("layout not found"), std::string::npos);
}

}  // namespace
