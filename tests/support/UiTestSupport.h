#pragma once
// Helpers for the UI suites: an offscreen renderer, a UI camera and a screen canvas, builders
// for solid elements, and picture comparison against checked-in references.
#include <memory>
#include <string>

#include "platform/engine/render/Renderer.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "support/TestEnv.h"

namespace bbtest {

class UiTest : public LoopTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // A root canvas (bound to the UI camera) with the given sorting order.
    engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0, float planeDistance = 100);
    // A solid image element with anchors/pivot at the centre, at `pos` (from the parent's centre).
    engine::Image* MakeBox(engine::GameObject* parent, const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                           engine::Color color);
    // Rendered pixel at screen point (origin bottom-left).
    engine::Color PixelAt(float x, float y);
    // Pointer gestures through injected input, one frame per step (screen points, bottom-left origin).
    void Press(engine::Vector2 p);
    void MoveTo(engine::Vector2 to, int steps = 8);
    void Release();
    engine::Vector2 pointer() const { return _pointer; }
    // Press on `from`, move to `to` in steps, rest two frames (contacts settle), release.
    void DragTo(engine::Vector2 from, engine::Vector2 to, int steps = 8);
    std::unique_ptr<engine::Renderer> renderer;
    engine::Camera* camera = nullptr;
    int width = 640, height = 400;

private:
    engine::Vector2 _pointer{};
};

// Compares a rendered picture with tests/fixtures/ui/<name>.png. When the reference is missing
// (or BOTBLOCKS_UPDATE_REFERENCES=1) the picture is written as the new reference. Returns "" on
// success, else a description of the difference. `maxBadShare`: share of pixels allowed to
// differ by more than 48 in a channel.
std::string CompareWithReference(engine::Renderer& r, const std::string& name, double maxBadShare = 0.01);
// The same test for two PNG files.
std::string ComparePictures(const std::string& first, const std::string& second, double maxBadShare = 0.01);

bool ColorNear(engine::Color a, engine::Color b, float tol = 0.04f);

}  // namespace bbtest
