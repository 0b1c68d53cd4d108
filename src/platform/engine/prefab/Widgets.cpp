/*
 * Fills the component registry with the classes a layout may name, each under the text that stands
 * in a component's "type".
 */
#include "platform/engine/prefab/Widgets.h"

#include "platform/engine/prefab/ComponentRegistry.h"
#include "platform/engine/render/RenderCache.h"
#include "platform/engine/render/RenderLayer.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Dropdown.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/LayoutGroup.h"
#include "platform/engine/ui/LongPressTrigger.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"

namespace engine {

// Has to run before layouts are built or live trees saved: Build skips a type it cannot find by
// name, and Save leaves out a component whose class is not registered, both with just a warning.
// The names are part of the layout format, so changing one breaks the layouts that use it.
// RectTransform needs no entry, as Build adds it to each element directly.
void RegisterWidgetComponents() {
    ComponentRegistry::Register<Button>("Button");
    ComponentRegistry::Register<Toggle>("Toggle");
    ComponentRegistry::Register<ToggleGroup>("ToggleGroup");
    ComponentRegistry::Register<Dropdown>("Dropdown");
    ComponentRegistry::Register<InputField>("InputField");
    ComponentRegistry::Register<Slider>("Slider");
    ComponentRegistry::Register<ScrollRect>("ScrollRect");
    ComponentRegistry::Register<LongPressTrigger>("LongPressTrigger");
    ComponentRegistry::Register<VerticalLayoutGroup>("VerticalLayoutGroup");
    ComponentRegistry::Register<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    ComponentRegistry::Register<GridLayoutGroup>("GridLayoutGroup");
    ComponentRegistry::Register<ContentSizeFitter>("ContentSizeFitter");
    // Drawing components a layout may name (render sits below prefab, so they are registered here).
    ComponentRegistry::Register<RenderCache>("RenderCache");
    ComponentRegistry::Register<RenderLayer>("RenderLayer");
}

}  // namespace engine
