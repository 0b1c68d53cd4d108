#pragma once
// Button: raises onClick when tapped (pressed and released over it) while interactable, and
// onPress / onRelease for the press itself.
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

namespace engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    CallbackList<void()> onClick;
    CallbackList<void()> onPress;
    CallbackList<void()> onRelease;
    WeakRef<Text> label;

    void OnPointerClick(PointerEventData& e) override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void Transfer(PrefabArchive& a);

    // A styled button (rounded background, label) of the style sheet's minimum size.
    static Button* Create(GameObject* parent, const std::string& name, const std::string& text,
                          const std::string& styleClass = "button");

protected:
    void ApplyState(State s) override;
};

}  // namespace engine
