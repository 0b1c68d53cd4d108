#pragma once
// FxEventDispatcher: placed on an animated effect; the events in the effect's animation data
// call OnFxEnd, OnFxWillEnd and OnFxMiddle, which relay to the owner's callbacks (each starts
// as a callback that does nothing). `data` is for the owner's use.
#include <functional>

#include "platform/engine/core/Object.h"
#include "platform/engine/scene/Component.h"

namespace shell {

class FxEventDispatcher : public engine::Component {
public:
    using FxAction = std::function<void(FxEventDispatcher*)>;

    FxAction onFxEndAction = [](FxEventDispatcher*) {};
    FxAction onFxWillEndAction = [](FxEventDispatcher*) {};
    FxAction onFxMiddleAction = [](FxEventDispatcher*) {};
    engine::ObjectPtr data;

    void OnFxEnd() { Call(onFxEndAction); }
    void OnFxWillEnd() { Call(onFxWillEndAction); }
    void OnFxMiddle() { Call(onFxMiddleAction); }

    unsigned UpdateMask() const override { return 0; }

private:
    void Call(const FxAction& action) {
        // Copied: the action may replace itself.
        FxAction a = action;
        if (a) a(this);
    }
};

}  // namespace shell
