#pragma once
// Toggle: on/off, flipped by a tap while interactable; onValueChanged(isOn) only on a change.
// Its `graphic` (knob or check mark) fades in and out over the style's "toggle.fade" seconds;
// a switch-style toggle also slides its knob. In a ToggleGroup at most one toggle is on, and
// exactly one unless the group allows switching all off.
#include <string>
#include <vector>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

namespace engine {

class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Toggle() { styleClass = "toggle"; }
    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    ToggleGroup* group() const { return _group.get(); }
    void SetGroup(ToggleGroup* g);

    CallbackList<void(bool)> onValueChanged;
    WeakRef<Graphic> graphic;          // shown when on (check mark); may be none
    WeakRef<RectTransform> knob;       // switch style: slides left (off) / right (on)
    WeakRef<Text> label;
    float fadeDuration = 0.1f;

    void OnPointerClick(PointerEventData& e) override;
    void Awake() override;
    unsigned UpdateMask() const override { return kUpdate; }  // its own animation each frame
    void Update() override;
    void OnEnable() override;
    void OnDestroy() override;
    void Transfer(PrefabArchive& a);

    // A switch (track with a sliding knob) or a check box, with a label to its right.
    static Toggle* Create(GameObject* parent, const std::string& name, const std::string& text, bool asSwitch,
                          ToggleGroup* group = nullptr);

protected:
    void ApplyState(State s) override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    bool _isOn = false;
    WeakRef<ToggleGroup> _group;  // the group may go first
    float _shownAlpha = -1;
};

class ToggleGroup : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    bool allowSwitchOff = false;
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    std::vector<Toggle*> toggles() const;
    void SetAllTogglesOff(bool notify = true);
    void RegisterToggle(Toggle* t);
    void UnregisterToggle(Toggle* t);
    // Turns the others off when `t` comes on.
    void NotifyToggleOn(Toggle* t, bool notify = true);
    void Start() override;
    void Transfer(PrefabArchive& a);

private:
    std::vector<WeakRef<Toggle>> _toggles;
};

}  // namespace engine
