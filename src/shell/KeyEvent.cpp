/*
 * Turns releases of cancel keys into at most one bus notification per Update. ReportKeyUp stores
 * only a frame number, which Update compares with the current frame, so several releases in one
 * frame count once.
 */
#include "shell/KeyEvent.h"

#include <cctype>

#include "platform/engine/input/Input.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/time/FrameLoop.h"
#include "shell/Facade.h"

namespace shell {
namespace {
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

bool IsCancelKey(std::string_view name) {
    return SameName(name, "Escape") || SameName(name, "AC Back") || SameName(name, "Back") || SameName(name, "A");
}

// Key releases from the platform (SDL) reach ReportKeyUp through the input layer.
void OnPlatformKeyUp(const std::string& name) { KeyEvent::ReportKeyUp(name); }
// Initialising this constant subscribes to the input layer during static initialisation, without
// any KeyEvent instance.
[[maybe_unused]] const bool listening = [] {
    engine::Input::onKeyUp().Add(engine::Delegate<void(const std::string&)>::Free(&OnPlatformKeyUp));
    return true;
}();
}  // namespace

void KeyEvent::ReportKeyUp(std::string_view keyName) {
    if (!IsCancelKey(keyName)) return;
    int64_t frame = engine::Time::frameCount();
    // Between frames the current number belongs to the finished frame: a release after frame 10 is
    // stored as 11, for the next Update.
    _cancelFrame = engine::FrameLoop::Main().InFrame() ? frame : frame + 1;
}

bool KeyEvent::CancelReleasedThisFrame() { return _cancelFrame == engine::Time::frameCount(); }

void KeyEvent::Update() {
    if (!CancelReleasedThisFrame()) return;
    if (auto* bus = Facade::Instance()) bus->SendNotification(CANCEL_NOTIFICATION);
}

}  // namespace shell
