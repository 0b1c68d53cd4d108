/*
 * Lets tests build a small UI on an offscreen renderer, drive it with injected pointer input and
 * check its pixels. Canvases share the camera made in set-up, and pointer steps run a frame after
 * each injection so that the loop can process it. Pictures are compared pixel by pixel with a
 * stored reference, and an empty string means success.
 */
#include "support/UiTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/engine/input/EventSystem.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Sprite.h"

namespace bbtest {

void UiTest::SetUp() {
    LoopTest::SetUp();
    engine::Input::Reset();
    renderer = engine::Renderer::CreateOffscreen(width, height);
    ASSERT_TRUE(renderer);
    auto* camGo = engine::GameObject::Create("UICamera");
    camera = camGo->AddComponent<engine::Camera>();
}

void UiTest::TearDown() {
    // The base tear-down resets the scene while the renderer still exists; the renderer is
    // released last.
    LoopTest::TearDown();
    engine::EventSystem::Current().Reset();
    engine::Input::Reset();
    renderer.reset();
}

engine::Canvas* UiTest::MakeCanvas(const std::string& name, int sortingOrder, float planeDistance) {
    auto* rt = engine::RectTransform::Create(name);
    auto* c = rt->gameObject()->AddComponent<engine::Canvas>();
    c->worldCamera = camera;
    c->sortingOrder = sortingOrder;
    c->planeDistance = planeDistance;
    return c;
}

engine::Image* UiTest::MakeBox(engine::GameObject* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                               engine::Color color) {
    auto* rt = engine::RectTransform::Create(name, parent);
    rt->SetAnchoredPosition(pos);
    rt->SetSizeDelta(size);
    auto* img = rt->gameObject()->AddComponent<engine::Image>();
    img->SetColor(color);
    return img;
}

void UiTest::Press(engine::Vector2 p) {
    // Remembered because MoveTo starts from this point and Release lets go at it.
    _pointer = p;
    engine::Input::InjectPointerDown(p);
    Frames(1);
}

void UiTest::MoveTo(engine::Vector2 to, int steps) {
    const engine::Vector2 from = _pointer;
    for (int i = 1; i <= steps; ++i) {
        // Runs from 1/steps to exactly 1: going from x 0 to 100 in 4 steps visits 25, 50, 75 and
        // 100. With zero steps the pointer stays put.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        _pointer = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        engine::Input::InjectPointerMove(_pointer);
        Frames(1);
    }
}

void UiTest::Release() {
    engine::Input::InjectPointerUp(_pointer);
    Frames(1);
}

void UiTest::DragTo(engine::Vector2 from, engine::Vector2 to, int steps) {
    Press(from);
    MoveTo(to, steps);
    // The pointer rests at the target for two frames before it is released.
    Frames(2);
    Release();
}

engine::Color UiTest::PixelAt(float x, float y) {
    // Flips the row: with a height of 100, y 0 reads row 99 and y 99 reads row 0.
    return renderer->ReadPixel(static_cast<int>(x), static_cast<int>(renderer->height() - 1 - static_cast<int>(y)));
}

bool ColorNear(engine::Color a, engine::Color b, float tol) {
    // Alpha is not compared, and a difference equal to the tolerance still counts as near.
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

std::string CompareWithReference(engine::Renderer& r, const std::string& name, double maxBadShare) {
    namespace fs = std::filesystem;
    fs::path ref = fs::path(SourceDir()) / "tests/fixtures/ui" / (name + ".png");
    const char* update = std::getenv("BOTBLOCKS_UPDATE_REFERENCES");
    // A missing reference is written from the current picture and the comparison succeeds; setting
    // BOTBLOCKS_UPDATE_REFERENCES to "1" does the same over an existing one.
    if (!fs::exists(ref) || (update && std::string(update) == "1")) {
        std::string err;
        if (!r.Screenshot(ref.string(), &err)) return err;
        std::printf("reference picture written: %s\n", ref.string().c_str());
        return "";
    }
    TempDir tmp("bbshot");
    std::string shot = (tmp / (name + ".png")).string();
    std::string err;
    if (!r.Screenshot(shot, &err)) return err;
    std::string differ = ComparePictures(shot, ref.string(), maxBadShare);
    // Matches the start of the message ComparePictures builds, so the two texts must stay in step.
    // Only a pixel mismatch saves the actual picture, since the temporary shot is deleted on
    // return.
    if (!differ.empty() && differ.rfind("pictures differ", 0) == 0) {
        fs::path out = fs::path(std::getenv("BOTBLOCKS_BUILD_DIR") ? std::getenv("BOTBLOCKS_BUILD_DIR") : ".") / ("actual_" + name + ".png");
        r.Screenshot(out.string());
        differ += " (actual: " + out.string() + ")";
    }
    return differ;
}

std::string ComparePictures(const std::string& first, const std::string& second, double maxBadShare) {
    auto a = engine::Sprite::FromPng(ReadBytes(first));
    auto b = engine::Sprite::FromPng(ReadBytes(second));
    if (!a || !b) return "cannot read the pictures";
    if (a->width() != b->width() || a->height() != b->height()) return "sizes differ";
    size_t bad = 0;
    for (int y = 0; y < a->height(); ++y)
        for (int x = 0; x < a->width(); ++x) {
            engine::Color p = a->GetPixel(x, y), q = b->GetPixel(x, y);
            // Each colour channel may be off by up to 48 of 255 levels, about 0.19, before the
            // pixel counts as bad.
            if (!ColorNear(p, q, 48.f / 255.f)) ++bad;
        }
    double share = static_cast<double>(bad) / (static_cast<double>(a->width()) * a->height());
    // In a 100 x 100 picture, 150 bad pixels give a share of 0.015, which fails a limit of 0.01
    // and is reported as 1.5 percent. A share equal to the limit passes.
    if (share > maxBadShare) return "pictures differ in " + std::to_string(share * 100) + "% of pixels";
    return "";
}

}  // namespace bbtest
