/*
 * Drives a picture that marks a running block. SetRunningState chooses between lit, inert grey and
 * idle, and each of them sets the colour, sprite and draw flag together. The lit state adds an
 * endless tween that changes only the alpha. A counter shared by all indicators follows their
 * running flags, so it has to be adjusted on each change of state and on destruction.
 */
#include "editor/blocks/InstructionRunningStateIndicator.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/time/Tween.h"
#include "platform/engine/ui/Image.h"
#include "shell/DebugUtil.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace editor::blocks {

namespace {
// A white rounded ring (nine-sliced), tinted by the image: the lit frame when the layout gives
// no picture of its own.
std::shared_ptr<engine::Sprite> DefaultRunningSprite() {
    // Built on the first call and shared from then on by each indicator that needs it.
    static const std::shared_ptr<engine::Sprite> sprite = [] {
        constexpr int n = 48, ring = 6;
        constexpr float radius = 16;
        std::vector<uint32_t> px(n * n, 0);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                // Signed distance to the rounded square's edge (negative inside).
                const float cx = std::max(std::abs(x + 0.5f - n / 2.f) - (n / 2.f - radius), 0.f);
                const float cy = std::max(std::abs(y + 0.5f - n / 2.f) - (n / 2.f - radius), 0.f);
                // At mid-edge, column 0 gives cx 15.5 and d -0.5, so a is 1. Column 5 gives d
                // -5.5, still 1, and column 6 gives -6.5 and 0: a band six pixels wide.
                const float d = std::sqrt(cx * cx + cy * cy) - radius;
                const float a = std::clamp(0.5f - d, 0.f, 1.f) * std::clamp(0.5f + d + ring, 0.f, 1.f);
                // Alpha sits in the low byte, under white.
                px[static_cast<size_t>(y * n + x)] = 0xFFFFFF00u | static_cast<uint32_t>(std::lround(a * 255));
            }
        auto s = engine::Sprite::FromPixels(n, n, px);
        // 18 exceeds the radius of 16, so stretching leaves the corners undistorted.
        s->SetBorder({18, 18, 18, 18});
        return s;
    }();
    return sprite;
}
}  // namespace

void InstructionRunningStateIndicator::Awake() {
    if (!runningSprite) runningSprite = DefaultRunningSprite();
    _image = GetComponent<engine::Image>();
    // Read before SetRunningState below, which may paint the image grey if SetInert came first.
    if (_image) _litColor = _image->color();
    if (!_image) shell::DebugUtil::MyLogWarning("InstructionRunningStateIndicator {0} has no image", gameObject()->Path());
    SetRunningState(false);
}

namespace {
size_t litCount = 0;
}  // namespace

size_t InstructionRunningStateIndicator::LitCount() { return litCount; }

void InstructionRunningStateIndicator::OnDestroy() {
    engine::Tween::KillAll(this);
    // An indicator destroyed while lit gives back its share of the count.
    if (_running) --litCount;
    _running = false;
}

void InstructionRunningStateIndicator::Transfer(engine::PrefabArchive& a) {
    a.Field("notRunningSprite", notRunningSprite);
    a.Field("runningSprite", runningSprite);
}

void InstructionRunningStateIndicator::SetRunningState(bool isRunning) {
    // Only a change counts, so a repeated true adds nothing. An indicator without an image is
    // counted too.
    if (isRunning != _running) isRunning ? ++litCount : --litCount;
    _running = isRunning;
    if (!_image) return;
    if (isRunning) {
        _image->SetColor(_litColor);
        _image->sprite = runningSprite;
        _image->enabledDraw = true;
        // Has to follow SetColor, which would overwrite the starting alpha.
        Blink();
    } else if (_inert) {
        StopBlink();
        _image->SetColor(INERT_COLOR);
        _image->sprite = runningSprite;
        _image->enabledDraw = true;
    } else {
        // Stopping comes first: it sets alpha to 1, then SetColor puts back the layout's own
        // alpha.
        StopBlink();
        _image->SetColor(_litColor);
        _image->sprite = notRunningSprite;
        _image->enabledDraw = notRunningSprite != nullptr;
    }
}

void InstructionRunningStateIndicator::SetInert(bool inert) {
    if (_inert == inert) return;
    _inert = inert;
    // While running, the grey waits: the flag is read when the run stops.
    if (!_running) SetRunningState(false);
}

void InstructionRunningStateIndicator::Blink() {
    // Removes the earlier tween, so two never write the alpha at once.
    engine::Tween::KillAll(this);
    SetAlpha(BLINK_FROM_ALPHA);
    engine::WeakRef<InstructionRunningStateIndicator> self(this);
    engine::Tween::To(BLINK_FROM_ALPHA, 1, BLINK_SECONDS, [self](float v) {
        if (auto* s = self.get()) s->SetAlpha(v);
    })
        .SetEase(engine::Ease::InOutSine)
        .SetLoops(-1, engine::LoopType::Yoyo)
        .SetTarget(this);
}

void InstructionRunningStateIndicator::StopBlink() {
    SetAlpha(1);
    engine::Tween::KillAll(this);
}

void InstructionRunningStateIndicator::SetAlpha(float a) {
    if (!_image) return;
    engine::Color c = _image->color();
    c.a = a;
    _image->SetColor(c);
}

}  // namespace editor::blocks
