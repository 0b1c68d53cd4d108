#include "editor/blocks/BlockDrawing.h"

#include "platform/engine/render/RenderCache.h"
#include "platform/engine/render/RenderLayer.h"
#include "platform/engine/scene/GameObject.h"

namespace editor::blocks {

void BlockDrawing::MakeCacheBoundary(engine::GameObject* block) {
    if (block && !block->GetComponent<engine::RenderCache>()) block->AddComponent<engine::RenderCache>();
}

void BlockDrawing::MakeBlockLayer(engine::GameObject* blockRoot) {
    if (blockRoot && !blockRoot->GetComponent<engine::RenderLayer>()) blockRoot->AddComponent<engine::RenderLayer>();
}

void BlockDrawing::SetStackMoving(engine::GameObject* blockRoot, engine::GameObject* stack, bool moving) {
    if (!blockRoot || !stack) return;
    if (auto* layer = blockRoot->GetComponent<engine::RenderLayer>()) layer->SetExcluded(stack, moving);
}

}  // namespace editor::blocks
