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

    // No per-frame call: one sweep a frame (the loop's Update phase) looks at every enabled
    // selectable only when an interaction group or the hierarchy changed, and at those enabled
    // since; a frame in which neither happened costs nothing however many widgets are placed.
    unsigned UpdateMask() const override { return 0; }
    void Awake() override;
    // Works out the shown state again if a group or the hierarchy changed since it last did.
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    ~Selectable() override;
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

private:
    friend struct SelectableSweep;
    // In the sweep's lists while enabled (and, until the next sweep, in those enabled since).
    size_t _liveSlot = static_cast<size_t>(-1), _freshSlot = static_cast<size_t>(-1);
    void Leave();
};

}  // namespace engine
