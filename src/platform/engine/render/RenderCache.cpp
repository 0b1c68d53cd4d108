/*
 * Switching the cache boundary on or off marks the element for redraw.
 */
#include "platform/engine/render/RenderCache.h"

#include "platform/engine/scene/GameObject.h"

namespace engine {

void RenderCache::OnEnable() { gameObject()->MarkDrawDirty(); }
void RenderCache::OnDisable() { gameObject()->MarkDrawDirty(); }

}  // namespace engine
