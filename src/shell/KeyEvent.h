#pragma once
// KeyEvent: publishes "key_event_cancle_handler" (no body, no type) on the bus in every frame
// in which the Escape key (the platform's back key) or the A key was released.
//
// Keyboard input reaches it through ReportKeyUp, which the input layer calls on the frame-loop
// thread for every key released, with the key's name ("Escape", "AC Back", "A"; case does not
// matter). A release reported during a frame counts for that frame's Update; one reported
// between frames counts for the next frame.
#include <cstdint>
#include <string_view>

#include "platform/engine/scene/Component.h"

namespace shell {

class KeyEvent : public engine::Component {
public:
    static constexpr const char* CANCEL_NOTIFICATION = "key_event_cancle_handler";

    static void ReportKeyUp(std::string_view keyName);
    // Whether a cancel key was released in the current frame.
    static bool CancelReleasedThisFrame();

    void Update() override;
    unsigned UpdateMask() const override { return kUpdate; }

private:
    static inline int64_t _cancelFrame = -1;
};

}  // namespace shell
