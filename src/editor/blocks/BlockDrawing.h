#pragma once
// BlockDrawing: where the workspace's drawing economies attach. Each placed block is one subtree
// whose root is a cache boundary; the placed blocks are drawn from one layer on the block root;
// the stack under the finger is left out of that layer while it moves and drawn on top.
// The engine's render caches and layers switch on here; until then these calls draw everything
// directly (correct, only not cached).
namespace engine {
class GameObject;
}

namespace editor::blocks {

class BlockDrawing {
public:
    // A block was placed on (or made under) the workspace: its element becomes a cache boundary.
    static void MakeCacheBoundary(engine::GameObject* block);
    // The block root draws its resting blocks from one layer.
    static void MakeBlockLayer(engine::GameObject* blockRoot);
    // The stack `stack` starts (true) or stops (false) moving under the finger.
    static void SetStackMoving(engine::GameObject* blockRoot, engine::GameObject* stack, bool moving);
};

}  // namespace editor::blocks
