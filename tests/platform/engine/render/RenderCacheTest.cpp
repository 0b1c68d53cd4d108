#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/input/Input.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/render/RenderCache.h"
#include "platform/engine/render/RenderLimits.h"
#include "platform/engine/render/RenderLayer.h"
#include "platform/engine/render/Sprite.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/UiStyle.h"
#include "support/UiTestSupport.h"

using namespace engine;

namespace {

// Frames drawn from caches, layers and changed areas must show what drawing every element
// anew shows; these tests compare both pictures pixel by pixel.
class RenderCacheTest : public bbtest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas = MakeCanvas("c");
        camera->backgroundColor = Color(0.95f, 0.96f, 0.98f, 1);
    }

    // A block as the editor makes them: rounded body with outline and shadow, a label, a field.
    RectTransform* Block(GameObject* parent, const std::string& name, Vector2 pos, const std::string& label, bool cached = true) {
        auto* rt = RectTransform::Create(name, parent);
        rt->SetAnchors({0, 1}, {0, 1});
        rt->SetPivot({0, 1});
        rt->SetAnchoredPosition(pos);
        rt->SetSizeDelta({150, 44});
        auto* body = rt->gameObject()->AddComponent<Image>();
        body->cornerRadius = 10;
        body->SetColor(Color(0.25f, 0.55f, 0.95f, 1));
        auto* sh = rt->gameObject()->AddComponent<Shadow>();
        sh->effectDistance = {0, -3};
        sh->effectColor = Color(0, 0, 0, 0.3f);
        auto* ol = rt->gameObject()->AddComponent<Outline>();
        ol->effectColor = Color(0.1f, 0.2f, 0.5f, 1);
        ol->width = 2;
        auto* text = RectTransform::Create("label", rt);
        text->SetAnchors({0, 0}, {1, 1});
        text->SetSizeDelta({-60, -6});
        text->SetAnchoredPosition({-25, 0});
        auto* t = text->gameObject()->AddComponent<Text>();
        t->SetText(label);
        t->SetFontSize(16);
        t->SetColor(Color(1, 1, 1, 1));
        t->SetAlignment(TextAnchor::MiddleLeft);
        auto* field = RectTransform::Create("field", rt);
        field->SetAnchors({1, 0.5f}, {1, 0.5f});
        field->SetAnchoredPosition({-28, 0});
        field->SetSizeDelta({40, 26});
        auto* fi = field->gameObject()->AddComponent<Image>();
        fi->cornerRadius = 13;
        fi->SetColor(Color(1, 1, 1, 0.85f));
        if (cached) rt->gameObject()->AddComponent<RenderCache>();
        return rt;
    }

    // A workspace as the editor's: a masked, light grey area `inset` inside the canvas, drawn as
    // one layer.
    RenderLayer* Workspace(float inset, RectTransform** area = nullptr) {
        auto* ws = RectTransform::Create("workspace", canvas->gameObject());
        ws->SetAnchors({0, 0}, {1, 1});
        ws->SetSizeDelta({-2 * inset, -2 * inset});
        ws->gameObject()->AddComponent<Image>()->SetColor(Color(0.9f, 0.92f, 0.95f, 1));
        ws->gameObject()->AddComponent<RectMask2D>();
        if (area) *area = ws;
        return ws->gameObject()->AddComponent<RenderLayer>();
    }

    std::vector<uint32_t> Picture() {
        bbtest::TempDir tmp("bbcache");
        std::string path = (tmp / "p.png").string();
        EXPECT_TRUE(renderer->Screenshot(path));
        auto s = Sprite::FromPng(bbtest::ReadBytes(path));
        std::vector<uint32_t> px;
        for (int y = 0; y < s->height(); ++y)
            for (int x = 0; x < s->width(); ++x) {
                Color c = s->GetPixel(x, y);
                px.push_back((Color::ToByte(c.r) << 16) | (Color::ToByte(c.g) << 8) | Color::ToByte(c.b));
            }
        return px;
    }

    // The same frame drawn with every saving off (the next frame goes on from it).
    std::vector<uint32_t> FullDrawing() {
        Renderer::Options saved = renderer->options();
        renderer->SetOptions({false, false, false, false, false});
        renderer->Render();
        auto px = Picture();
        renderer->SetOptions(saved);
        return px;
    }

    // The last frame against the same frame drawn with every saving off: the picture is taken
    // first (as arguments of one call, the full drawing could be drawn before it).
    std::pair<int, int> AgainstFullDrawing() {
        auto shown = Picture();
        return Diff(shown, FullDrawing());
    }

    // Largest difference of a channel, and how many pixels differ by more than 2 levels.
    static std::pair<int, int> Diff(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int worst = 0, count = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            int d = 0;
            for (int sh : {0, 8, 16}) d = std::max(d, std::abs(static_cast<int>((a[i] >> sh) & 0xFF) - static_cast<int>((b[i] >> sh) & 0xFF)));
            worst = std::max(worst, d);
            if (d > 2) ++count;
        }
        return {worst, count};
    }

    Canvas* canvas = nullptr;
};

TEST_F(RenderCacheTest, ACachedSubtreeChangedInsideDrawsLikeTheUncachedDrawing) {
    auto* zoom = RectTransform::Create("zoom", canvas->gameObject());
    zoom->SetAnchors({0, 0}, {1, 1});
    zoom->SetSizeDelta({0, 0});
    std::vector<RectTransform*> blocks;
    for (int i = 0; i < 6; ++i) blocks.push_back(Block(zoom->gameObject(), std::string("b").append(std::to_string(i)), {20.f + (i % 3) * 200, -30.f - (i / 3) * 80}, std::string("move 前进 ").append(std::to_string(i))));
    renderer->Render();
    for (auto* b : blocks) EXPECT_EQ(b->GetComponent<RenderCache>()->rebuildCount(), 1u);

    // Changes inside one block each: text, colour, a child moved, a size.
    blocks[0]->gameObject()->Find("label")->GetComponent<Text>()->SetText("turn 转弯");
    blocks[1]->gameObject()->Find("field")->GetComponent<Image>()->SetColor(Color(1, 0.8f, 0.2f, 1));
    blocks[2]->gameObject()->Find("field")->GetComponent<RectTransform>()->SetAnchoredPosition({-40, 3});
    blocks[3]->SetSizeDelta({180, 50});
    // A move by whole pixels keeps the texture.
    blocks[4]->SetAnchoredPosition({430, -120});
    ASSERT_TRUE(renderer->Render());
    auto cached = Picture();
    EXPECT_EQ(blocks[0]->GetComponent<RenderCache>()->rebuildCount(), 2u);
    EXPECT_EQ(blocks[3]->GetComponent<RenderCache>()->rebuildCount(), 2u);
    EXPECT_EQ(blocks[4]->GetComponent<RenderCache>()->rebuildCount(), 1u) << "moved, drawn from its texture";
    EXPECT_EQ(blocks[5]->GetComponent<RenderCache>()->rebuildCount(), 1u);
    auto [worst, count] = Diff(cached, FullDrawing());
    EXPECT_LE(worst, 4) << count << " pixels differ";

    // Zoomed out to a fractional scale: the textures are drawn again at the new scale.
    zoom->SetLocalScale({0.7f, 0.7f, 1});
    renderer->Render();
    EXPECT_EQ(blocks[5]->GetComponent<RenderCache>()->rebuildCount(), 2u);
    auto shown2 = Picture();
    auto [worst2, count2] = Diff(shown2, FullDrawing());
    EXPECT_LE(worst2, 4) << count2 << " pixels differ";
}

TEST_F(RenderCacheTest, ALayerWithTheDraggedStackExcludedDrawsLikeTheFullDrawing) {
    RectTransform* ws = nullptr;
    auto* layer = Workspace(20, &ws);
    for (int i = 0; i < 8; ++i) Block(ws->gameObject(), std::string("b").append(std::to_string(i)), {10.f + (i % 4) * 150, -10.f - (i / 4) * 60}, std::string("wait ").append(std::to_string(i)));
    // A stack of three under one parent, faded a little by a group above it.
    auto* stack = RectTransform::Create("stack", ws);
    stack->SetAnchors({0, 1}, {0, 1});
    stack->SetPivot({0, 1});
    stack->SetAnchoredPosition({60, -160});
    stack->SetSizeDelta({150, 132});
    stack->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.9f;
    for (int k = 0; k < 3; ++k) Block(stack->gameObject(), std::string("s").append(std::to_string(k)), {0, -44.f * k}, std::string("repeat ").append(std::to_string(k)));
    renderer->Render();
    EXPECT_EQ(layer->rebuildCount(), 1u);

    layer->SetExcluded(stack->gameObject(), true);
    renderer->Render();
    const uint64_t builds = layer->rebuildCount();
    for (int f = 1; f <= 5; ++f) {
        stack->SetAnchoredPosition({60.f + 37 * f, -160.f + 11 * f});
        ASSERT_TRUE(renderer->Render());
        EXPECT_LT(renderer->lastStats().redrawnPixels, static_cast<int64_t>(width) * height / 2) << "only around the stack";
    }
    EXPECT_EQ(layer->rebuildCount(), builds) << "dragging leaves the layer as it is";
    auto* first = stack->gameObject()->GetChild(0)->GetComponent<RenderCache>();
    EXPECT_EQ(first->rebuildCount(), 1u);
    auto shown = Picture();
    auto [worst, count] = Diff(shown, FullDrawing());
    EXPECT_LE(worst, 4) << count << " pixels differ";

    // A finger moves by fractions of a pixel: the stack's textures are reused while it moves,
    // and drawn again exactly when it rests.
    for (int f = 1; f <= 4; ++f) {
        stack->SetAnchoredPosition({250.f + 2.35f * f, -100.f - 1.6f * f});
        renderer->Render();
    }
    EXPECT_EQ(first->rebuildCount(), 1u);
    renderer->Render();
    EXPECT_EQ(first->rebuildCount(), 2u) << "at rest";
    EXPECT_FALSE(renderer->Render()) << "and then nothing more";
    auto rested = Picture();
    auto [worst3, count3] = Diff(rested, FullDrawing());
    EXPECT_LE(worst3, 4) << count3 << " pixels differ";

    // Dropped back into the layer: its texture is drawn again where the stack now lies.
    layer->SetExcluded(stack->gameObject(), false);
    renderer->Render();
    EXPECT_EQ(layer->rebuildCount(), builds);
    EXPECT_EQ(renderer->lastStats().layerPatches, 1);
    auto shown2 = Picture();
    auto [worst2, count2] = Diff(shown2, FullDrawing());
    EXPECT_LE(worst2, 4) << count2 << " pixels differ";
}

// A long stack as the editor nests it (each block holds the next): the upper blocks' subtrees
// are too large for one texture, so each keeps only its own part and the blocks below are copied
// on top from their own textures, in the order the full drawing gives.
TEST_F(RenderCacheTest, ALongNestedStackKeepsEachBlockInItsOwnTextureAndDrawsLikeTheFullDrawing) {
    std::vector<RectTransform*> blocks;
    std::vector<Image*> rings;
    GameObject* parent = canvas->gameObject();
    // Long enough in screen pixels that the top block's subtree outgrows one texture.
    for (int i = 0; blocks.empty() || blocks[0]->worldRect().width * blocks[0]->worldRect().height * static_cast<float>(i) <
                                          1.5f * static_cast<float>(RenderLimits::MAX_CACHE_PIXELS);
         ++i) {
        auto* b = Block(parent, std::string("s").append(std::to_string(i)), i == 0 ? Vector2{40, -20} : Vector2{0, -44}, std::string("move ").append(std::to_string(i)));
        blocks.push_back(b);
        parent = b->gameObject();
    }
    // After each block's follower: a ring over the block's edges, hidden until the block runs.
    for (auto* b : blocks) {
        auto* ring = RectTransform::Create("ring", b);
        ring->SetAnchors({0, 0}, {1, 1});
        ring->SetSizeDelta({10, 10});
        auto* img = ring->gameObject()->AddComponent<Image>();
        img->SetColor(Color(1, 0.2f, 0.5f, 1));
        img->SetEnabledDraw(false);
        rings.push_back(img);
    }
    renderer->Render();
    auto* top = blocks[0]->GetComponent<RenderCache>();
    EXPECT_EQ(top->rebuildCount(), 1u) << "the top block has a texture of its own part";
    auto [worst, count] = AgainstFullDrawing();
    EXPECT_LE(worst, 4) << count << " pixels differ";

    // Moved by whole pixels: every texture is kept.
    std::vector<uint64_t> builds;
    for (auto* b : blocks) builds.push_back(b->GetComponent<RenderCache>()->rebuildCount());
    blocks[0]->SetAnchoredPosition({77, -31});
    ASSERT_TRUE(renderer->Render());
    for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(blocks[i]->GetComponent<RenderCache>()->rebuildCount(), builds[i]) << i;
    auto [worst2, count2] = AgainstFullDrawing();
    EXPECT_LE(worst2, 4) << count2 << " pixels differ";

    // A change inside the third block, and the second block's ring shown over its neighbours:
    // drawn after the follower, it stays on top of it.
    blocks[2]->gameObject()->Find("label")->GetComponent<Text>()->SetText("turn 转弯");
    rings[1]->SetEnabledDraw(true);
    ASSERT_TRUE(renderer->Render());
    EXPECT_GT(blocks[2]->GetComponent<RenderCache>()->rebuildCount(), builds[2]);
    EXPECT_EQ(blocks[4]->GetComponent<RenderCache>()->rebuildCount(), builds[4]) << "below the change: kept";
    auto [worst3, count3] = AgainstFullDrawing();
    EXPECT_LE(worst3, 4) << count3 << " pixels differ";

    // A block put in after the first one (whose texture holds only its own part), the rest hung
    // below it; then a block taken out and one hidden: each block draws what is nested in it now.
    auto* inserted = Block(blocks[0]->gameObject(), "inserted", {0, -44}, "wait 等待");
    blocks[1]->gameObject()->SetParent(inserted->gameObject());
    ASSERT_TRUE(renderer->Render());
    auto [worst4, count4] = AgainstFullDrawing();
    EXPECT_LE(worst4, 4) << count4 << " pixels differ after the insert";
    blocks[4]->gameObject()->SetParent(canvas->gameObject());
    blocks[4]->SetAnchoredPosition({420, -60});
    blocks[6]->gameObject()->SetActive(false);
    ASSERT_TRUE(renderer->Render());
    auto [worst5, count5] = AgainstFullDrawing();
    EXPECT_LE(worst5, 4) << count5 << " pixels differ after a block left and one was hidden";
}

TEST_F(RenderCacheTest, AFrameThatRedrawsOneChangedAreaGivesTheFullRedrawScreenshot) {
    std::vector<RectTransform*> blocks;
    for (int i = 0; i < 9; ++i) blocks.push_back(Block(canvas->gameObject(), std::string("b").append(std::to_string(i)), {20.f + (i % 3) * 200, -30.f - (i / 3) * 90}, std::string("light ").append(std::to_string(i)), false));
    ASSERT_TRUE(renderer->Render());
    EXPECT_FALSE(renderer->Render()) << "nothing changed: nothing drawn";
    EXPECT_TRUE(renderer->lastStats().skipped);

    blocks[4]->gameObject()->Find("label")->GetComponent<Text>()->SetText("sound 声音");
    ASSERT_TRUE(renderer->Render());
    EXPECT_LT(renderer->lastStats().redrawnPixels, static_cast<int64_t>(width) * height / 10);
    EXPECT_GT(renderer->lastStats().culled, 0) << "blocks outside the area cost a bounds test";
    auto shown = Picture();
    auto [worst, count] = Diff(shown, FullDrawing());
    EXPECT_EQ(count, 0);
    EXPECT_LE(worst, 2);

    // A block moved away and one switched off: both old places are cleared.
    blocks[0]->SetAnchoredPosition({300, -330});
    blocks[8]->gameObject()->SetActive(false);
    ASSERT_TRUE(renderer->Render());
    EXPECT_LT(renderer->lastStats().redrawnPixels, static_cast<int64_t>(width) * height / 4) << "three small areas, not their box";
    auto shown2 = Picture();
    auto [worst2, count2] = Diff(shown2, FullDrawing());
    EXPECT_EQ(count2, 0);
    EXPECT_LE(worst2, 2);
}

// A screen with parts it has never shown (a closed panel, a keypad): they change nothing on
// screen while hidden, so a small change elsewhere still redraws only its own area; shown, they
// are drawn.
TEST_F(RenderCacheTest, PartsNeverShownDoNotTurnASmallChangeIntoAWholeRedraw) {
    std::vector<RectTransform*> blocks;
    for (int i = 0; i < 4; ++i) blocks.push_back(Block(canvas->gameObject(), std::string("b").append(std::to_string(i)), {20.f + (i % 2) * 300, -30.f - (i / 2) * 90}, "block", false));
    RectTransform* hidden = Block(canvas->gameObject(), "closed panel", {200, -250}, "panel", false);
    hidden->gameObject()->SetActive(false);
    ASSERT_TRUE(renderer->Render());

    hidden->gameObject()->Find("label")->GetComponent<Text>()->SetText("still closed");
    blocks[1]->gameObject()->Find("label")->GetComponent<Text>()->SetText("changed");
    ASSERT_TRUE(renderer->Render());
    EXPECT_LT(renderer->lastStats().redrawnPixels, static_cast<int64_t>(width) * height / 10);
    auto [worst, count] = AgainstFullDrawing();
    EXPECT_EQ(count, 0);
    EXPECT_LE(worst, 2);

    hidden->gameObject()->SetActive(true);
    ASSERT_TRUE(renderer->Render());
    auto [worst2, count2] = AgainstFullDrawing();
    EXPECT_EQ(count2, 0);
    EXPECT_LE(worst2, 2);
}

TEST_F(RenderCacheTest, APressedButtonRedrawsItsOwnAreaAndAnIdleScreenNothing) {
    UiStyle::Reload();
    std::vector<Button*> buttons;
    for (int i = 0; i < 4; ++i) {
        buttons.push_back(Button::Create(canvas->gameObject(), std::string("b").append(std::to_string(i)), std::string("按钮 Button ").append(std::to_string(i))));
        buttons[i]->rectTransform()->SetAnchoredPosition({-150.f + 300 * (i % 2), -80.f + 160 * (i / 2)});
    }
    renderer->SetAutoRender(true, false);
    Frames(30);
    EXPECT_TRUE(renderer->lastStats().skipped) << "at rest: nothing drawn";

    // A finger on one button: its colour changes, and only around it is drawn again.
    Vector2 at = buttons[3]->rectTransform()->worldRect().center();
    Input::InjectPointerDown(at);
    Frames(1);
    ASSERT_EQ(buttons[3]->targetGraphic->color(), UiStyle::GetColor("button.pressed"));
    EXPECT_FALSE(renderer->lastStats().skipped);
    EXPECT_LT(renderer->lastStats().redrawnPixels, static_cast<int64_t>(width) * height / 4);
    auto shown = Picture();
    renderer->SetAutoRender(false);
    auto [worst, count] = Diff(shown, FullDrawing());
    EXPECT_EQ(count, 0);
    renderer->SetAutoRender(true, false);
    Input::InjectPointerUp(at);
    Frames(30);
    EXPECT_TRUE(renderer->lastStats().skipped);
    auto shown2 = Picture();
    renderer->SetAutoRender(false);
    auto [worst2, count2] = Diff(shown2, FullDrawing());
    EXPECT_EQ(count2, 0) << "released: back to the resting picture";
}

TEST_F(RenderCacheTest, LayoutsNameCachesAndLayers) {
    auto prefab = Prefab::Parse(R"({
      "name": "Workspace",
      "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
      "components": [{"type": "Image", "color": "#EEF0F4"}, {"type": "RectMask2D"}, {"type": "RenderLayer"}],
      "children": [{"name": "Block", "rect": {"sizeDelta": [120, 40]},
                    "components": [{"type": "Image", "color": "#3080F0", "cornerRadius": 8}, {"type": "RenderCache"}]}]
    })");
    ASSERT_TRUE(prefab);
    GameObject* ws = prefab->Instantiate(canvas->gameObject());
    ASSERT_TRUE(ws->GetComponent<RenderLayer>());
    auto* cache = ws->Find("Block")->GetComponent<RenderCache>();
    ASSERT_TRUE(cache);
    renderer->Render();
    EXPECT_EQ(cache->rebuildCount(), 1u);
    EXPECT_EQ(ws->GetComponent<RenderLayer>()->rebuildCount(), 1u);
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(320, 200), Color(0x30 / 255.f, 0x80 / 255.f, 0xF0 / 255.f)));
}

TEST_F(RenderCacheTest, OneFontPerFaceWhateverTheSizesAndABoundedGlyphCache) {
    for (float size : {10.f, 14.f, 18.f, 24.f, 33.f, 48.f}) {
        auto* rt = RectTransform::Create("t", canvas->gameObject());
        rt->SetSizeDelta({600, 60});
        rt->SetAnchoredPosition({0, -150 + size * 5});
        auto* t = rt->gameObject()->AddComponent<Text>();
        t->SetText("前进 Move → ✓ 🙂");
        t->SetFontSize(size);
        t->settings.fontStyle = size > 30 ? FontStyle::Bold : FontStyle::Normal;
    }
    renderer->Render();
    EXPECT_GE(Fonts::OpenFontCount(), 1);
    EXPECT_LE(Fonts::OpenFontCount(), 4) << "regular, bold and their fall-backs, each opened once";
    // More distinct characters than the cache holds.
    std::string many;
    for (uint32_t cp = 0x4E00; cp < 0x4E00 + RenderLimits::MAX_GLYPHS + 200; ++cp) {
        char buf[4] = {static_cast<char>(0xE0 | (cp >> 12)), static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F)), 0};
        many += buf;
    }
    TextSettings ts;
    ts.fontSize = 8;
    EXPECT_GT(Fonts::Measure(many, ts, 0).x, 0);
    EXPECT_LE(Fonts::CachedGlyphCount(), RenderLimits::MAX_GLYPHS);
    EXPECT_LE(Fonts::OpenFontCount(), 4);
}

}  // namespace

// Over the frame's build budget, caches are shown approximately (their old texture, scaled to a
// new zoom, or their element's own graphics) and drawn properly in the frames after, one budget
// at a time, until the picture is the full drawing. In a layer, as the workspace is.
TEST_F(RenderCacheTest, CachesOverTheBuildBudgetShowApproximatelyAndRefineToTheFullDrawing) {
    RectTransform* ws = nullptr;
    Workspace(10, &ws);
    auto* content = RectTransform::Create("content", ws);
    content->SetAnchors({0, 1}, {0, 1});
    content->SetPivot({0, 1});
    // Two stacks as the editor nests them (each block holds the next), and loose blocks.
    std::vector<RectTransform*> blocks;
    for (int s = 0; s < 2; ++s) {
        GameObject* parent = content->gameObject();
        for (int i = 0; i < 7; ++i) {
            auto* b = Block(parent, "s" + std::to_string(s) + "_" + std::to_string(i), i == 0 ? Vector2{20.f + 300.f * s, -10} : Vector2{0, -44},
                            "move " + std::to_string(i));
            blocks.push_back(b);
            parent = b->gameObject();
        }
    }
    for (int i = 0; i < 4; ++i) blocks.push_back(Block(content->gameObject(), "loose" + std::to_string(i), {20.f + 150.f * i, -330}, "wait"));
    const int n = static_cast<int>(blocks.size());

    Renderer::Options budget = renderer->options();
    budget.buildBudgetMs = 1e-9;  // spent at once: the minimum per frame
    budget.minBuildsPerFrame = 1;
    renderer->SetOptions(budget);
    // Drawn until nothing waits; answers the frames it took after the first.
    auto refine = [&] {
        int frames = 0;
        while (renderer->Refining() && frames < 4 * n) {
            renderer->Render();
            EXPECT_LE(renderer->lastStats().cacheBuilds, 1);
            ++frames;
        }
        return frames;
    };

    // Opened: one block drawn properly, every other one as its body (no label, no field yet).
    renderer->Render();
    EXPECT_EQ(renderer->lastStats().cacheBuilds, 1);
    EXPECT_EQ(renderer->lastStats().deferredBuilds, n - 1);
    EXPECT_TRUE(renderer->Refining());
    const Rect last = blocks[6]->worldRect();  // the bottom of the first stack: a body only
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(last.xMin() + 8, last.yMin() + 22), Color(0.25f, 0.55f, 0.95f, 1)))
        << "a block waiting for its picture shows its body";
    // Each later frame draws one more; the blocks above a refined one stay as they are.
    const int opened = refine();
    EXPECT_GE(opened, n - 1);
    EXPECT_LE(opened, n);
    EXPECT_FALSE(renderer->Refining());
    {
        auto [worst, count] = AgainstFullDrawing();
        EXPECT_LE(worst, 4) << count << " pixels differ";
    }
    std::vector<uint64_t> builds;
    for (auto* b : blocks) builds.push_back(b->GetComponent<RenderCache>()->rebuildCount());
    for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(builds[i], 1u) << "block " << i << " was drawn more than once";

    // Zoomed out: the old pictures are shown scaled at once, then drawn anew one a frame.
    content->SetLocalScale({0.5f, 0.5f, 1});
    renderer->Render();
    EXPECT_EQ(renderer->lastStats().deferredBuilds, n - 1);
    for (auto* b : {blocks[6], blocks[13], blocks[n - 1]}) {
        const Rect r = b->worldRect();
        // Between the label's text and the field.
        EXPECT_TRUE(bbtest::ColorNear(PixelAt(r.xMin() + 0.53f * r.width, r.yMin() + r.height / 2), Color(0.25f, 0.55f, 0.95f, 1)))
            << b->gameObject()->name() << " is shown scaled";
    }
    const int frames = refine();
    EXPECT_GE(frames, n - 1) << "one picture a frame";
    EXPECT_LE(frames, n);
    auto [worst, count] = AgainstFullDrawing();
    EXPECT_LE(worst, 4) << count << " pixels differ";
    EXPECT_FALSE(renderer->Render()) << "and then nothing more";
}

// A layer whose content changes in a few places draws only those places of its texture again:
// a block deleted, one taken out of the layer, one edited, one hidden, one excluded (lifted).
TEST_F(RenderCacheTest, ALayerChangedInAFewPlacesDrawsOnlyThoseAndDrawsLikeTheFullDrawing) {
    RectTransform* ws = nullptr;
    auto* layer = Workspace(20, &ws);
    std::vector<RectTransform*> blocks;
    for (int i = 0; i < 12; ++i)
        blocks.push_back(Block(ws->gameObject(), "b" + std::to_string(i), {10.f + (i % 4) * 150, -10.f - (i / 4) * 60}, "turn " + std::to_string(i)));
    renderer->Render();
    ASSERT_EQ(layer->rebuildCount(), 1u);
    int step = 0;
    auto check = [&](const char* what) {
        ++step;
        ASSERT_TRUE(renderer->Render()) << what;
        EXPECT_EQ(renderer->lastStats().layerPatches, 1) << what;
        EXPECT_EQ(layer->rebuildCount(), 1u) << what << ": the texture is kept";
        auto [worst, count] = AgainstFullDrawing();
        EXPECT_LE(worst, 4) << what << ": " << count << " pixels differ";
    };
    GameObject::Destroy(blocks[5]->gameObject());
    FrameLoop::Main().Step(0.02);
    check("deleted");
    blocks[2]->gameObject()->SetParent(canvas->gameObject());
    blocks[2]->SetAnchoredPosition({500, -350});
    check("taken out");
    blocks[9]->gameObject()->Find("label")->GetComponent<Text>()->SetText("wait 等待");
    check("edited");
    blocks[10]->gameObject()->SetActive(false);
    check("hidden");
    layer->SetExcluded(blocks[0]->gameObject(), true);
    blocks[0]->SetAnchoredPosition({300, -200});
    check("lifted out of the layer");
    EXPECT_EQ(step, 5);
}

// A stack whose lower part is in view: the blocks above the view reach into it only through the
// blocks nested in them, so their own pictures are not drawn until they come into view.
TEST_F(RenderCacheTest, BlocksAboveTheViewInAStackWhoseEndIsInViewAreDrawnOnlyWhenTheyComeIntoView) {
    RectTransform* ws = nullptr;
    Workspace(10, &ws);
    std::vector<RectTransform*> blocks;
    GameObject* parent = ws->gameObject();
    for (int i = 0; i < 40; ++i) {
        auto* b = Block(parent, "s" + std::to_string(i), i == 0 ? Vector2{40, 1400} : Vector2{0, -44}, "move " + std::to_string(i));
        blocks.push_back(b);
        parent = b->gameObject();
    }
    renderer->Render();
    auto [worst, count] = AgainstFullDrawing();
    EXPECT_LE(worst, 4) << count << " pixels differ";
    int above = 0;
    for (auto* b : blocks)
        if (b->worldRect().yMin() > static_cast<float>(height)) {
            ++above;
            EXPECT_EQ(b->GetComponent<RenderCache>()->rebuildCount(), 0u) << b->gameObject()->name() << " is above the view";
        }
    EXPECT_GT(above, 20);
    EXPECT_GT(blocks.back()->GetComponent<RenderCache>()->rebuildCount(), 0u) << "the end of the stack is in view";

    // Scrolled down: the blocks that come into view are drawn.
    blocks[0]->SetAnchoredPosition({40, 300});
    renderer->Render();
    auto [worst2, count2] = AgainstFullDrawing();
    EXPECT_LE(worst2, 4) << count2 << " pixels differ";
    for (auto* b : blocks) {
        const Rect r = b->worldRect();
        const bool inView = r.yMax() > 0 && r.yMin() < static_cast<float>(height);
        if (inView) EXPECT_GT(b->GetComponent<RenderCache>()->rebuildCount(), 0u) << b->gameObject()->name() << " is in view";
    }
}
