#pragma once
// ScanningComponent: the scanning line shown while a robot is searched for. Setting `show`
// cancels a running animation and shows or hides the component's element; when shown, the line's
// local y runs linearly from `from` to `to` in `duration` seconds (scaled time), over and over:
// each pass ends with the log line "OnComplete" and starts again from `from`.
#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class Image;
class PrefabArchive;
}  // namespace engine

namespace connection {

class ScanningComponent : public engine::Component {
public:
    engine::Image* scanningLineImg = nullptr;
    float from = 22;
    float to = -22;
    float duration = 1.0f;  // seconds per pass

    bool show() const { return _show; }
    void SetShow(bool value);
    // Seconds into the current pass (0 while hidden).
    double elapsed() const { return _elapsed; }

    void Update() override;
    unsigned UpdateMask() const override { return kUpdate; }
    void Transfer(engine::PrefabArchive& a);

private:
    void Restart();
    void PlaceLine(float y);
    bool _show = false;
    bool _running = false;
    double _elapsed = 0;
};

BB_REGISTER_COMPONENT(ScanningComponent);

}  // namespace connection
