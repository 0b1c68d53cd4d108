#pragma once
// InstructionRunningStateIndicator: lights a block while its instruction runs. Running shows
// `runningSprite` and blinks: the image's opacity goes from BLINK_FROM_ALPHA to 1 over 0.5 s with
// sine-in-out easing and back, until stopped; not running shows `notRunningSprite` at full
// opacity (an indicator without a not-running picture draws nothing while idle).
// A block marked inert (SetInert: a download file cannot act on it) shows the frame in grey,
// steady, whenever it is not running.
#include <memory>

#include "platform/engine/core/Geometry.h"
#include "platform/engine/render/Sprite.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class Image;
class PrefabArchive;
}  // namespace engine

namespace editor::blocks {

class InstructionRunningStateIndicator : public engine::Component {
public:
    static constexpr float BLINK_SECONDS = 0.5f;
    static constexpr float BLINK_FROM_ALPHA = 0.25f;
    static constexpr engine::Color INERT_COLOR{0.55f, 0.58f, 0.64f, 1};

    unsigned UpdateMask() const override { return 0; }

    std::shared_ptr<engine::Sprite> notRunningSprite;
    std::shared_ptr<engine::Sprite> runningSprite;

    void SetRunningState(bool isRunning);
    void SetInert(bool inert);
    bool isInert() const { return _inert; }
    void Blink();
    void StopBlink();
    bool isRunning() const { return _running; }
    // Indicators lit now, over every workspace (none while nothing runs).
    static size_t LitCount();
    engine::Image* image() const { return _image; }

    void Awake() override;
    void OnDestroy() override;
    void Transfer(engine::PrefabArchive& a);

private:
    engine::Image* _image = nullptr;
    bool _running = false;
    bool _inert = false;
    engine::Color _litColor{1, 1, 1, 1};  // the layout's colour of the lit frame
    void SetAlpha(float a);
};

}  // namespace editor::blocks
