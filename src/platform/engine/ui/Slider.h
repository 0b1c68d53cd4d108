#pragma once
// Slider: a value between minValue and maxValue (0 and 1 by default) set by pressing or dragging
// along its track (left to right). onValueChanged only when the value changes.
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
    Slider() { styleClass = "slider"; }
    float minValue = 0, maxValue = 1;
    bool wholeNumbers = false;
    float value() const { return _value; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    CallbackList<void(float)> onValueChanged;
    WeakRef<RectTransform> fillRect;    // stretched from the left to the value
    WeakRef<RectTransform> handleRect;  // centred on the value

    void OnPointerDown(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnInitializePotentialDrag(PointerEventData& e) override;
    void Awake() override;
    void Transfer(PrefabArchive& a);

    static Slider* Create(GameObject* parent, const std::string& name, float width);

protected:
    void ApplyState(State s) override;

private:
    void Set(float v, bool notify);
    void UpdateVisuals();
    void FromPointer(const PointerEventData& e);
    float _value = 0;
};

}  // namespace engine
