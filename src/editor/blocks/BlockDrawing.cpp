#include "editor/blocks/BlockDrawing.h"

namespace editor::blocks {

// engine::RenderCache: block->AddComponent<engine::RenderCache>() once it exists.
void BlockDrawing::MakeCacheBoundary(engine::GameObject* /*block*/) {}

// engine::RenderLayer: blockRoot->AddComponent<engine::RenderLayer>() once it exists.
void BlockDrawing::MakeBlockLayer(engine::GameObject* /*blockRoot*/) {}

// engine::RenderLayer::SetExcluded(stack, moving) on the block root's layer once it exists.
void BlockDrawing::SetStackMoving(engine::GameObject* /*blockRoot*/, engine::GameObject* /*stack*/, bool /*moving*/) {}

}  // namespace editor::blocks
