#pragma once
// Selectable: base of the interactive widgets. Tracks hover and press, and tints its target
// graphic with the style sheet's colours for the state ("<styleClass>.normal", ".highlighted",
// ".pressed", ".disabled"). It is interactable while its own flag is set and no CanvasGroup above
// it switches interaction off.
#include <string>

#include "platform/engine/input/EventData.h"
#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/Graphic.h"

namespace engine {

class Graphic;
class PrefabArchive;
class RectTransform;
class Text;

class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable() const { return _interactable; }
    void SetInteractable(bool on);
    bool IsInteractable() const;
    State currentState() const;
    bool isPressed() const { return _pressed; }

    WeakRef<Graphic> targetGraphic;
    std::string styleClass = "button";
    bool useStyleColors = true;

    unsigned UpdateMask() const override { return kUpdate; }
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;
    void Transfer(PrefabArchive& a);

    RectTransform* rectTransform();

protected:
    // Applies the look of the current state; subclasses add their parts.
    virtual void ApplyState(State s);
    void RefreshState(bool force = false);
    bool _interactable = true;
    bool _pressed = false;
    bool _hover = false;
    State _shown = State::Normal;
    bool _applied = false;
    // Group and hierarchy versions the shown state was worked out at (Update skips when both hold).
    uint64_t _seenInteraction = ~0ull, _seenHierarchy = ~0ull;
};

}  // namespace engine
