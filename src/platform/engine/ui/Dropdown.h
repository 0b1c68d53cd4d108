#pragma once
// Dropdown (option list): shows the selected option's text; a tap opens the options as a list
// over everything else (its own canvas at the style's "dropdown.sortingOrder", with a shade
// that closes it when tapped). Picking an option selects it and closes the list;
// onValueChanged(index) is raised only when the selection changes.
#include <string>
#include <vector>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"

namespace engine {

class Button;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    Dropdown() { styleClass = "dropdown"; }
    std::vector<std::string> options;
    int value() const { return _value; }
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void SetOptions(std::vector<std::string> opts);
    // Shows the selected option in the caption.
    void RefreshShownValue();

    WeakRef<Text> captionText;
    CallbackList<void(int)> onValueChanged;
    // Every pick from the open list, also of the option already shown (after onValueChanged).
    CallbackList<void(int)> onItemPicked;

    void Show();
    void Hide();
    bool IsExpanded() const { return _list.get() != nullptr; }
    // The open list's option buttons (empty when closed).
    std::vector<Button*> items() const;

    void OnPointerClick(PointerEventData& e) override;
    void Awake() override;
    void OnDisable() override;
    void Transfer(PrefabArchive& a);

    static Dropdown* Create(GameObject* parent, const std::string& name, std::vector<std::string> options, float width);

private:
    void Set(int index, bool notify);
    int _value = 0;
    WeakRef<GameObject> _list;
};

}  // namespace engine
