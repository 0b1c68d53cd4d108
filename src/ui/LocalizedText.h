#pragma once
// LocalizedText: sets the Text on its element to the text of `key` in the current language
// when it wakes, and again on Refresh (after a language switch). Layouts name texts by key:
//   {"type": "LocalizedText", "key": "ui.common.ok"}
#include <string>

#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/scene/Component.h"

namespace ui {

class LocalizedText : public engine::Component {
public:
    std::string key;

    void Awake() override { Refresh(); }
    void Refresh();
    unsigned UpdateMask() const override { return 0; }
    void Transfer(engine::PrefabArchive& a);
};

BB_REGISTER_COMPONENT(LocalizedText);

}  // namespace ui
