/*
 * Animates a line image in a loop: SetShow resets the pass, Update advances its time, and
 * PlaceLine writes only the y of the image's position.
 */
#include "connection/ScanningComponent.h"

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/time/Clock.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "shell/DebugUtil.h"

namespace connection {

void ScanningComponent::SetShow(bool value) {
    _running = false;
    _elapsed = 0;
    _show = value;
    gameObject()->SetActive(value);
    if (value) Restart();
}

void ScanningComponent::Restart() {
    _running = true;
    _elapsed = 0;
    PlaceLine(from);
}

void ScanningComponent::PlaceLine(float y) {
    if (!scanningLineImg) return;
    auto* rt = scanningLineImg->rectTransform();
    if (!rt) return;
    engine::Vector3 p = rt->localPosition();
    p.y = y;
    rt->SetLocalPosition(p);
}

void ScanningComponent::Update() {
    if (!_running) return;
    _elapsed += engine::Time::deltaTime();
    const double d = duration > 0 ? duration : 0;
    // A duration of zero or less ends a pass on every running frame, and returning here keeps the
    // division below away from zero. The epsilon absorbs rounding in the summed frame times.
    if (d <= 0 || _elapsed + engine::TIME_EPSILON >= d) {
        PlaceLine(to);
        shell::DebugUtil::MyLog("OnComplete");
        Restart();
        return;
    }
    // With the default fields, 0.25 s into a pass gives 22 - 44 * 0.25 = 11.
    PlaceLine(static_cast<float>(from + (to - from) * (_elapsed / d)));
}

void ScanningComponent::Transfer(engine::PrefabArchive& a) {
    a.Field("scanningLineImg", scanningLineImg);
    a.Field("from", from);
    a.Field("to", to);
    a.Field("duration", duration);
}

}  // namespace connection
