#pragma once
// SensorResultView: the bubble that shows the value a block produced when it was tapped on its
// own ("ui/scratch/sensor_result_view"). One bubble at a time: Open closes the one before.
//
// On its first frame the bubble places its frame beside the block's top edge: to the block's
// upper right (+15, +20 UI units from the top-right corner) when the block is in the left half
// of the screen, else to its upper left (-15, +20 from the top-left corner); the frame grows away
// from the block and is kept on the screen. The value shows with three decimals (12.500); the
// frame widens for a long one. A tap on the bubble closes it.
#include <string>

#include "platform/engine/scene/WeakRef.h"
#include "ui/BaseView.h"

namespace engine {
class Button;
class RectTransform;
class Text;
}  // namespace engine

namespace editor::views {

class SensorResultView : public ui::BaseView {
public:
    static constexpr const char* PATH = "ui/scratch/sensor_result_view";
    static constexpr float OFFSET_X = 15;
    static constexpr float OFFSET_Y = 20;

    engine::RectTransform* frameImage = nullptr;
    engine::Text* resultText = nullptr;
    engine::Button* closeButton = nullptr;

    // Replaces any open bubble with one for `block` showing `value`; none without a view manager
    // or when the layout cannot be loaded.
    static SensorResultView* Open(engine::RectTransform* block, float value);
    void Close();

    // The value's text: fixed-point with three decimals ("7.000", "-1.235").
    static std::string FormatValue(float value);
    float resultValue() const { return _resultValue; }

    void Awake() override;
    void Start() override;
    void Transfer(engine::PrefabArchive& a);

private:
    void Place();
    void FitText();

    engine::WeakRef<engine::RectTransform> _blockRect;
    float _resultValue = 0;
    float _layoutWidth = 0;  // the frame's width in the layout: the narrowest it gets
};

BB_REGISTER_COMPONENT(SensorResultView);

}  // namespace editor::views
