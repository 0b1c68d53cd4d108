/*
 * Draws small UI scenes into an offscreen picture and checks chosen pixels, text measurements, a
 * stored reference image and a saved PNG. The drawing tests build canvases and boxes through the
 * shared fixture, call Render, and only then read pixels, so a change to the scene shows up in the
 * checks after the next Render. Two tests skip rendering and ask Fonts for text sizes directly,
 * which needs Fonts::Init to succeed first. The last test also passes a picture through the asset
 * loader and watches the glyph cache, both of which are reached through static calls rather than
 * the fixture.
 */
#include <gtest/gtest.h>

#include "support/UiTestSupport.h"
#include "platform/engine/render/Fonts.h"
#include "platform/engine/render/Sprite.h"

using namespace engine;

namespace {

// The expected pixels assume a 640x400 picture with y growing upwards and boxes placed by their
// centre relative to the middle of the screen. A box at {50, 0} of size {200, 200} therefore
// covers x 270 to 470 and y 100 to 300.
class RenderTest : public bbtest::UiTest {};

const Color kRed(1, 0, 0, 1), kBlue(0, 0, 1, 1), kWhite(1, 1, 1, 1), kBlack(0, 0, 0, 1);

TEST_F(RenderTest, HigherSortingOrderDrawsOverLower) {
    // The view opened later (order 300) is made first, so creation order would give the wrong answer.
    Canvas* front = MakeCanvas("front", 300, 19900);
    Canvas* back = MakeCanvas("back", 100, 20000);
    // Red covers x 220 to 420 and blue x 270 to 470, so x = 320 lies in both and x = 230 only in
    // red. Moving either box means choosing new probe points.
    MakeBox(back->gameObject(), "red", {0, 0}, {200, 200}, kRed);
    MakeBox(front->gameObject(), "blue", {50, 0}, {200, 200}, kBlue);
    renderer->Render();
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(320, 200), kBlue)) << "overlap shows the order-300 view";
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(230, 200), kRed)) << "the back view shows where not covered";
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(5, 5), camera->backgroundColor));

    // 400 now beats the front view's 300. The field is set directly, so Render has to pick up the
    // new order without being told of the change.
    back->sortingOrder = 400;  // brought to front
    renderer->Render();
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(320, 200), kRed));

    // Layer 0 is not drawn by the UI camera (hidden views).
    back->gameObject()->SetLayerRecursively(LAYER_DEFAULT);
    // With the red view hidden, blue shows at 320 and nothing is left at 230, where the background
    // must come through.
    renderer->Render();
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(320, 200), kBlue));
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(230, 200), camera->backgroundColor));
}

TEST_F(RenderTest, SiblingOrderOpacityGroupsAndClipping) {
    Canvas* c = MakeCanvas("c");
    camera->backgroundColor = kBlack;
    MakeBox(c->gameObject(), "first", {-100, 0}, {100, 100}, kRed);
    // Same place and size as "first", so only sibling order decides which colour is seen.
    MakeBox(c->gameObject(), "second", {-100, 0}, {100, 100}, kBlue);
    // Group at half opacity over black.
    Image* white = MakeBox(c->gameObject(), "half", {100, 0}, {100, 100}, kWhite);
    // White at alpha 0.5 over black gives 1 * 0.5 + 0 * 0.5 = 0.5 in each channel. The black
    // background set above is what makes this number hold.
    white->gameObject()->AddComponent<CanvasGroup>()->alpha = 0.5f;
    // A mask 50 wide clipping a child 200 wide.
    Image* mask = MakeBox(c->gameObject(), "mask", {0, -150}, {50, 50}, Color(0, 1, 0, 1));
    mask->gameObject()->AddComponent<RectMask2D>();
    // The mask spans x 295 to 345 and this child x 220 to 420. The probe at 360 is inside the
    // child but outside the mask, so it is black only if clipping works; the one at 320 also shows
    // the child drawn over the mask's own green.
    MakeBox(mask->gameObject(), "wide", {0, 0}, {200, 20}, kWhite);
    renderer->Render();
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(220, 200), kBlue)) << "later sibling on top";
    Color half = PixelAt(420, 200);
    EXPECT_NEAR(half.r, 0.5f, 0.03f);
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(320, 50), kWhite)) << "inside the mask";
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(360, 50), kBlack)) << "clipped outside the mask";
}

TEST_F(RenderTest, PicturesSlicedFilledAndTinted) {
    Canvas* c = MakeCanvas("c");
    camera->backgroundColor = kBlack;
    // 4x4 picture: white with a one-pixel red frame.
    std::vector<uint32_t> px(16, 0xFFFFFFFF);
    // Fills the top and bottom rows (0-3, 12-15) and the left and right columns (0, 4, 8, 12 and
    // 3, 7, 11, 15). Red sits in the lowest byte and alpha in the highest.
    for (int i = 0; i < 4; ++i) px[i] = px[12 + i] = px[i * 4] = px[i * 4 + 3] = 0xFF0000FF;
    auto sprite = Sprite::FromPixels(4, 4, px);
    sprite->SetBorder({1, 1, 1, 1});
    // Covers x 120 to 220. Plain stretching would make each picture pixel 25 wide and turn x =
    // 123.5 red; with slicing the frame is one pixel wide, so 120.5 is red and 123.5 is already
    // white.
    Image* sliced = MakeBox(c->gameObject(), "sliced", {-150, 0}, {100, 100}, kWhite);
    sliced->sprite = sprite;
    sliced->type = Image::Type::Sliced;
    // Covers x 420 to 520, so a fill of 0.5 from the left ends at x = 470, between the probes at
    // 430 and 510.
    Image* filled = MakeBox(c->gameObject(), "filled", {150, 0}, {100, 100}, Color(0, 1, 0, 1));
    filled->fillAmount = 0.5f;
    filled->type = Image::Type::Filled;
    renderer->Render();
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(170.5f, 200), kWhite, 0.05f)) << "nine-slice centre stretches white";
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(120.5f, 200), kRed, 0.05f)) << "border stays one pixel";
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(123.5f, 200), kWhite, 0.05f));
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(430, 200), Color(0, 1, 0, 1))) << "left half filled";
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(510, 200), kBlack)) << "right half empty";
    // Tint multiplies the picture.
    sliced->SetColor(Color(0, 0, 1, 1));
    renderer->Render();
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(170.5f, 200), kBlue, 0.05f));
}

TEST_F(RenderTest, TextWrapsAndMeasures) {
    ASSERT_TRUE(Fonts::Init());
    TextSettings t;
    t.fontSize = 20;
    // A width of 0 measures without a limit. The result then serves as the limit for the longer
    // text, so its first part just fits and the rest has to wrap.
    Vector2 one = Fonts::Measure("Hello 你好", t, 0);
    EXPECT_GT(one.x, 60);
    EXPECT_GT(one.y, 15);
    Vector2 wrapped = Fonts::Measure("Hello 你好 world 机器人 blocks", t, one.x);
    EXPECT_GT(wrapped.y, one.y * 1.5f) << "wraps onto more lines";
    EXPECT_LE(wrapped.x, one.x + 1);
    // An overlong word breaks anywhere rather than overflowing.
    Vector2 word = Fonts::Measure("abcdefghijklmnopqrstuvwxyz", t, 60);
    EXPECT_LE(word.x, 60);
}

// Only heights are compared, because a hanging mark may reach past the width limit while the text
// still counts as one line.
TEST_F(RenderTest, ClosingPunctuationNeverBeginsALine) {
    ASSERT_TRUE(Fonts::Init());
    TextSettings t;
    t.fontSize = 20;
    t.wrap = true;
    const Vector2 three = Fonts::Measure("一二三", t, 0);
    const float oneLine = three.y;
    // Room for three characters: the full stop stays with them (hanging) instead of standing alone.
    for (const char* text : {"一二三。", "一二三，", "一二三！", "一二三？"}) {
        // The extra 1 keeps rounding from pushing the third character onto a new line, yet is far
        // too little for a fourth at size 20.
        const Vector2 m = Fonts::Measure(text, t, three.x + 1);
        EXPECT_FLOAT_EQ(m.y, oneLine) << text;
    }
    // A fourth character still goes to the next line.
    EXPECT_GT(Fonts::Measure("一二三四", t, three.x + 1).y, oneLine * 1.5f);
}

TEST_F(RenderTest, SampleScreenMatchesReference) {
    Canvas* c = MakeCanvas("sample");
    auto* scaler = c->gameObject()->AddComponent<CanvasScaler>();
    // Twice the 640x400 picture in both directions, so layout units are halved on screen: the
    // 120-unit bar becomes 60 pixels high, y 340 to 400.
    scaler->referenceResolution = {1280, 800};
    auto* bar = MakeBox(c->gameObject(), "bar", {0, 0}, {0, 120}, Color(0.2f, 0.5f, 0.95f, 1));
    // Anchored across the full top edge, the bar's width of 0 means no difference from the
    // parent's width. The pivot at the top then makes it hang down from the screen edge.
    bar->rectTransform()->SetAnchors({0, 1}, {1, 1});
    bar->rectTransform()->SetPivot({0.5f, 1});
    auto* title = RectTransform::Create("title", bar->gameObject());
    title->SetAnchors({0, 0}, {1, 1});
    title->SetSizeDelta({-60, 0});
    auto* tt = title->gameObject()->AddComponent<Text>();
    tt->SetText("积木编程 Block Programming");
    tt->SetFontSize(56);
    tt->SetColor(kWhite);
    tt->settings.fontStyle = FontStyle::Bold;
    tt->SetAlignment(TextAnchor::MiddleLeft);

    const char* labels[] = {"连接机器人\nConnect", "新建项目\nNew project", "打开项目\nOpen"};
    const Color colors[] = {Color(1, 0.62f, 0.1f, 1), Color(0.3f, 0.75f, 0.35f, 1), Color(0.6f, 0.4f, 0.9f, 1)};
    for (int i = 0; i < 3; ++i) {
        // Centres at -380, 0 and 380 with a width of 320 leave gaps of 60 units. The digit built
        // from '0' + i works for single-digit indices only.
        Image* card = MakeBox(c->gameObject(), std::string("card") + char('0' + i), {-380.f + 380.f * i, -40}, {320, 260}, colors[i]);
        card->cornerRadius = 36;
        auto* sh = card->gameObject()->AddComponent<Shadow>();
        sh->effectDistance = {0, -8};
        sh->effectColor = Color(0, 0, 0, 0.25f);
        auto* ol = card->gameObject()->AddComponent<Outline>();
        ol->effectColor = Color(1, 1, 1, 0.9f);
        ol->width = 6;
        auto* label = RectTransform::Create("label", card->gameObject());
        label->SetAnchors({0, 0}, {1, 1});
        label->SetSizeDelta({-20, -20});
        auto* lt = label->gameObject()->AddComponent<Text>();
        lt->SetText(labels[i]);
        lt->SetFontSize(40);
        lt->SetColor(kWhite);
        lt->SetAlignment(TextAnchor::MiddleCenter);
    }
    auto* body = RectTransform::Create("body", c->gameObject());
    body->SetAnchors({0, 0}, {1, 0});
    body->SetPivot({0.5f, 0});
    body->SetAnchoredPosition({0, 30});
    body->SetSizeDelta({-120, 120});
    auto* bt = body->gameObject()->AddComponent<Text>();
    bt->SetText("拖动积木来编写程序，然后点击运行。Drag blocks to build a program, then tap Run to see each block light up.");
    bt->SetFontSize(34);
    bt->SetAlignment(TextAnchor::LowerCenter);
    Frames(1);
    renderer->Render();
    // An empty string means the picture matched; otherwise the text describes the difference and
    // appears in the failure message.
    std::string diff = bbtest::CompareWithReference(*renderer, "sample_screen", 0.02);
    EXPECT_EQ(diff, "");
    // The texts reached the picture: title pixels are white on the bar.
    int whiteInBar = 0;
    // Row 370 is the middle of the bar, and the x range stays within the title's 15-pixel side
    // margins. This check does not depend on the reference picture.
    for (int x = 20; x < 620; x += 2)
        if (bbtest::ColorNear(PixelAt(x, 370), kWhite, 0.1f)) ++whiteInBar;
    EXPECT_GT(whiteInBar, 10);
}

TEST_F(RenderTest, ScreenshotWritesPng) {
    Canvas* c = MakeCanvas("c");
    MakeBox(c->gameObject(), "b", {0, 0}, {100, 100}, kRed);
    renderer->Render();
    bbtest::TempDir tmp;
    std::string path = (tmp / "sub/shot.png").string();
    // The test never creates "sub" itself, so success also requires the missing folder to be made.
    ASSERT_TRUE(engine::Screenshot(path));
    auto pic = Sprite::FromPng(bbtest::ReadBytes(path));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), 640);
    EXPECT_TRUE(bbtest::ColorNear(pic->GetPixel(320, 200), kRed));
    std::string err;
    // Folders cannot be created under /proc on Linux, which makes this a dependable way to force a
    // write failure and check that a reason is reported.
    EXPECT_FALSE(renderer->Screenshot("/proc/no/such/dir/x.png", &err));
    EXPECT_FALSE(err.empty());
}

}  // namespace

#include "platform/engine/assets/AssetSource.h"

namespace {
TEST_F(RenderTest, PicturesLoadThroughTheAssetSourceAndGlyphsAreCached) {
    // A PNG written by one render and read back as a picture by path.
    Canvas* c = MakeCanvas("c");
    MakeBox(c->gameObject(), "b", {0, 0}, {640, 400}, kBlue);
    renderer->Render();
    bbtest::TempDir dir;
    ASSERT_TRUE(renderer->Screenshot((dir / "pics/blue.png").string()));
    std::vector<std::string> asked;
    // The loader holds references to asked and dir, so it must not stay installed after this test
    // ends. It returns false for a missing file, which means "pics/blue" loads only if the .png
    // ending is added before the loader is asked.
    AssetSource::SetLoader([&](const std::string& path, std::vector<uint8_t>& out) {
        asked.push_back(path);
        auto p = dir / path;
        if (!std::filesystem::exists(p)) return false;
        out = bbtest::ReadBytes(p);
        return true;
    });
    auto pic = Sprite::Load("pics/blue");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width(), 640);
    EXPECT_EQ(Sprite::Load("pics/blue"), pic) << "cached while held";
    std::string err;
    EXPECT_FALSE(Sprite::Load("../pics/blue", &err)) << "paths leaving the resources are refused";
    EXPECT_FALSE(Sprite::Load("/etc/passwd", &err));
    for (auto& a : asked) EXPECT_EQ(a.find(".."), std::string::npos);
    AssetSource::SetLoader(nullptr);

    // The old canvas fills the screen with the same blue as the picture, so leaving it would let
    // the pixel check below pass without the picture being drawn.
    GameObject::DestroyImmediate(c->gameObject());
    Canvas* c2 = MakeCanvas("c2");
    // A white tint leaves the picture's colours unchanged. The text sits at y 290 to 350, clear of
    // the probe at the centre.
    Image* img = MakeBox(c2->gameObject(), "pic", {0, 0}, {100, 100}, kWhite);
    img->sprite = pic;
    auto* t = RectTransform::Create("t", c2->gameObject());
    t->SetSizeDelta({400, 60});
    t->SetAnchoredPosition({0, 120});
    auto* text = t->gameObject()->AddComponent<Text>();
    text->SetText("缓存 cache");
    renderer->Render();
    EXPECT_TRUE(bbtest::ColorNear(PixelAt(320, 200), kBlue));
    // Taken after a render, since the second count is meaningful only against a cache that already
    // holds these characters.
    size_t glyphs = Fonts::CachedGlyphCount();
    EXPECT_GT(glyphs, 0u);
    text->SetText("cache 缓存");  // same characters, new layout
    renderer->Render();
    EXPECT_EQ(Fonts::CachedGlyphCount(), glyphs) << "glyphs are rendered once";
}
}  // namespace
