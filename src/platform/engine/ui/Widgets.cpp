/*
 * Defines a registration hook that does nothing when called.
 */
#include "platform/engine/ui/Widgets.h"

#include "platform/engine/prefab/ComponentRegistry.h"

namespace engine {

void RegisterWidgetComponents() {}

}  // namespace engine
