#pragma once
// Internal: the list of running tweens, advanced once per frame by the frame loop.
#include <memory>
#include <vector>

namespace engine {

struct TweenState;

class TweenRunner {
public:
    static TweenRunner& Instance();
    void Add(std::shared_ptr<TweenState> s);
    void Advance(double dt, double unscaledDt);
    void Clear();
    int KillAll(const void* target, bool complete);
    int ActiveCount() const;

private:
    std::vector<std::shared_ptr<TweenState>> _tweens;
};

}  // namespace engine
