/*
 * Keeps tween states in one shared list and moves each along its eased, looped curve every time
 * the runner advances. A state is shared by the list and by its handles, so a handle can still
 * change, read or kill a tween after it was added. The runner uses up the delay, adds the step to
 * the elapsed time, samples the value and then makes the callbacks. Finishing or killing only
 * clears the active flag; the entry leaves the list at the end of a later or the current advance,
 * unless the list is cleared first.
 */
#include "platform/engine/time/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/core/Console.h"
#include "platform/engine/time/TweenRunner.h"

namespace engine {

struct TweenState {
    float from = 0, to = 1, duration = 0, delay = 0;
    double elapsed = 0;  // since the end of the delay, over all loops
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::Linear;
    bool unscaled = false;
    bool active = true;
    const void* target = nullptr;
    float value = 0;
    std::function<void(float)> onUpdate;
    std::function<void()> onComplete;
};

float Evaluate(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        // Half a cosine wave, flat at both ends: t = 0.5 gives cos of about 0 and so 0.5.
        case Ease::InOutSine: return -(std::cos(std::numbers::pi_v<float> * t) - 1.0f) / 2.0f;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InQuad: return t * t;
    }
    return t;
}

namespace {
// Value at `elapsed` seconds; sets done when every loop has played.
float Sample(const TweenState& s, double elapsed, bool& done) {
    done = false;
    if (s.duration <= 0) {
        // Without a duration there is nothing to divide by. A finite tween ends on its first
        // sample, an endless one repeats the same value every advance. Yoyo with an even loop
        // count ends where it began, at from.
        done = s.loops >= 0;
        bool backwards = s.loopType == LoopType::Yoyo && s.loops > 0 && s.loops % 2 == 0;
        return backwards ? s.from : s.to;
    }
    double loopIndex = std::floor(elapsed / s.duration);
    double inLoop = elapsed - loopIndex * s.duration;
    // Past the last loop, time is pinned to that loop's end: duration 0.5, 2 loops and elapsed 1.1
    // give index 2, pulled back to 1 with inLoop 0.5.
    if (s.loops >= 0 && loopIndex >= s.loops) {
        done = true;
        loopIndex = s.loops - 1;
        inLoop = s.duration;
    }
    float t = static_cast<float>(inLoop / s.duration);
    // Odd Yoyo loops mirror t before easing, so the way back retraces the same curve.
    bool backwards = s.loopType == LoopType::Yoyo && static_cast<long long>(loopIndex) % 2 == 1;
    float e = Evaluate(s.ease, backwards ? 1.0f - t : t);
    // Replaces the eased result so rounding in the curve cannot leave the last value short of its
    // end.
    if (done) e = backwards ? 0.0f : 1.0f;
    return s.from + (s.to - s.from) * e;
}
}  // namespace

TweenRunner& TweenRunner::Instance() {
    static TweenRunner runner;
    return runner;
}

void TweenRunner::Add(std::shared_ptr<TweenState> s) { _tweens.push_back(std::move(s)); }

void TweenRunner::Advance(double dt, double unscaledDt) {
    const size_t n = _tweens.size();
    // Tweens added by callbacks wait for the next advance because n is taken beforehand; the
    // second test covers a callback that clears the list.
    for (size_t i = 0; i < n && i < _tweens.size(); ++i) {
        // This copy keeps the state alive if a callback clears the list or makes it reallocate.
        auto s = _tweens[i];
        if (!s->active) continue;
        double step = s->unscaled ? unscaledDt : dt;
        if (s->delay > 0) {
            s->delay -= static_cast<float>(step);
            if (s->delay > 0) continue;
            // Time beyond the delay counts as play time: delay 0.1 with step 0.25 leaves 0.15.
            step = -s->delay;
            s->delay = 0;
        }
        s->elapsed += step;
        bool done = false;
        s->value = Sample(*s, s->elapsed, done);
        try {
            if (s->onUpdate) s->onUpdate(s->value);
            // onUpdate may have killed this tween, and then completion must not run here as well.
            if (done && s->active) {
                s->active = false;
                if (s->onComplete) s->onComplete();
            }
        } catch (const std::exception& e) {
            s->active = false;
            Console::Error(std::string("tween callback failed: ") + e.what());
        }
    }
    // Removal waits until the loop is over, so indices stay valid while callbacks kill tweens.
    _tweens.erase(std::remove_if(_tweens.begin(), _tweens.end(), [](auto& s) { return !s->active; }), _tweens.end());
}

void TweenRunner::Clear() { _tweens.clear(); }

int TweenRunner::KillAll(const void* target, bool complete) {
    int n = 0;
    for (auto& s : _tweens)
        if (s->active && s->target == target) {
            TweenHandle(s).Kill(complete);
            ++n;
        }
    return n;
}

int TweenRunner::ActiveCount() const {
    int n = 0;
    for (auto& s : _tweens) n += s->active ? 1 : 0;
    return n;
}

TweenHandle Tween::To(float from, float to, float duration, std::function<void(float)> onUpdate) {
    auto s = std::make_shared<TweenState>();
    s->from = from;
    s->to = to;
    s->duration = duration;
    s->value = from;
    s->onUpdate = std::move(onUpdate);
    // Listed at once, but onUpdate is first called by an advance, so settings chained on the
    // returned handle before then apply from the first sample.
    TweenRunner::Instance().Add(s);
    return TweenHandle(s);
}

int Tween::KillAll(const void* target, bool complete) { return TweenRunner::Instance().KillAll(target, complete); }
int Tween::ActiveCount() { return TweenRunner::Instance().ActiveCount(); }

TweenHandle& TweenHandle::SetEase(Ease ease) { if (_s) _s->ease = ease; return *this; }
TweenHandle& TweenHandle::SetLoops(int count, LoopType type) {
    if (_s) {
        // Zero counts as one loop; a negative count never finishes by itself.
        _s->loops = count == 0 ? 1 : count;
        _s->loopType = type;
    }
    return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) { if (_s) _s->onComplete = std::move(fn); return *this; }
TweenHandle& TweenHandle::SetTarget(const void* target) { if (_s) _s->target = target; return *this; }
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) { if (_s) _s->unscaled = unscaled; return *this; }
TweenHandle& TweenHandle::SetDelay(float seconds) { if (_s) _s->delay = seconds; return *this; }

void TweenHandle::Kill(bool complete) {
    if (!_s || !_s->active) return;
    // Cleared before the callbacks, so a Kill made inside them returns at once.
    _s->active = false;
    if (complete) {
        bool done = false;
        double total = _s->loops < 0 ? _s->duration : double(_s->duration) * _s->loops;
        _s->value = Sample(*_s, total, done);
        if (_s->onUpdate) _s->onUpdate(_s->value);
        if (_s->onComplete) _s->onComplete();
    }
}
bool TweenHandle::IsActive() const { return _s && _s->active; }
float TweenHandle::Value() const { return _s ? _s->value : 0.0f; }

}  // namespace engine
