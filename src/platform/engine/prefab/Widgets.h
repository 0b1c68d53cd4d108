#pragma once
// Registers the widget classes (Button, Toggle, ...) with the component registry.
namespace engine {
void RegisterWidgetComponents();
}
