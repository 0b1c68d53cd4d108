#pragma once
// Tweens: a float value moved from `from` to `to` over `duration` seconds by the frame loop.
//
//   auto t = engine::Tween::To(0, 1, 0.3f, [&](float v) { group.SetAlpha(v); });
//   t.SetEase(engine::Ease::InOutSine).SetLoops(2, engine::LoopType::Yoyo).OnComplete([] {...});
//
// The value follows the tween's own elapsed time, advanced by each frame's delta (scaled time
// unless SetUnscaled). onUpdate runs every frame with the current value; the last call of a loop
// gets exactly its end value. Loops: count >= 1, or -1 for ever; Restart plays from -> to each
// time, Yoyo alternates. OnComplete runs once after the last loop. Kill stops without completion.
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

enum class Ease { Linear, InOutSine, OutQuad, InQuad };
enum class LoopType { Restart, Yoyo };

float Evaluate(Ease ease, float t);

struct TweenState;

class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::shared_ptr<TweenState> s) : _s(std::move(s)) {}

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetLoops(int count, LoopType type = LoopType::Restart);
    TweenHandle& OnComplete(std::function<void()> fn);
    TweenHandle& SetTarget(const void* target);
    TweenHandle& SetUnscaled(bool unscaled = true);
    TweenHandle& SetDelay(float seconds);

    // Stops the tween; with complete = true it jumps to its end value and calls OnComplete.
    void Kill(bool complete = false);
    bool IsActive() const;
    float Value() const;

private:
    std::shared_ptr<TweenState> _s;
};

class Tween {
public:
    static TweenHandle To(float from, float to, float duration, std::function<void(float)> onUpdate);
    // Kills every tween whose target is `target`; returns how many.
    static int KillAll(const void* target, bool complete = false);
    static int ActiveCount();
};

}  // namespace engine
