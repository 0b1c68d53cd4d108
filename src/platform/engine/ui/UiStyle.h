#pragma once
// UiStyle: the widgets' style sheet, resources/ui/style.json, read once through AssetSource.
// Keys are "<section>.<name>" ("button.normal", "toggle.fade"). A section "button.secondary"
// falls back to "button" for names it lacks. Colours are "#RRGGBB" or "#RRGGBBAA".
#include <string>

#include "platform/engine/core/Geometry.h"

namespace engine {

class UiStyle {
public:
    // Missing keys give the fallback (and log once).
    static Color GetColor(const std::string& key, Color fallback = Color(0.5f, 0.5f, 0.5f, 1));
    static float GetNumber(const std::string& key, float fallback = 0);
    static bool Has(const std::string& key);
    // Reads the sheet again (after a hot update, or from tests with another AssetSource).
    static void Reload();
    // Replaces the sheet with JSON text (tests); false when it does not parse.
    static bool LoadFromText(const std::string& json);
};

}  // namespace engine
