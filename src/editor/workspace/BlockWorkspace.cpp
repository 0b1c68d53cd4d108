/*
 * Prepares an element to hold blocks by giving it a block layer, its own physics space and its own
 * layout space; null is ignored.
 */
#include "editor/workspace/BlockWorkspace.h"

#include "editor/blocks/BlockDrawing.h"
#include "platform/engine/physics/Physics2D.h"
#include "platform/engine/ui/RectTransform.h"

namespace editor::workspace {

void BlockWorkspace::PrepareBlockRoot(engine::RectTransform* root) {
    if (!root) return;
    blocks::BlockDrawing::MakeBlockLayer(root->gameObject());
    engine::Physics2D::SetSpace(root, true);
    root->SetLayoutSpace(true);
}

}  // namespace editor::workspace
