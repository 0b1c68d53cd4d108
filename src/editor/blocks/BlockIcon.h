#pragma once
// BlockIcon: the small picture at the left of a block's header, for children who cannot read
// yet. Drawn from convex polygons on a 24-unit grid scaled to the element (the largest centred
// square), so it stays crisp at every zoom. One look for all: the graphic's colour (white) on the
// block's colour; cut-outs (a camera's lens, an eye's pupil) take the colour of the block body
// (the BlockShape of the parent element). `icon` names the picture:
//   arrow turn stop head_h head_v cup bulb note speaker mute paw eye hand line compass
//   microphone screen camera clock loop fork plus minus times divide less equal greater flag
// An unknown name draws nothing.
#include <string>

#include "platform/engine/ui/Graphic.h"

namespace engine {
class PrefabArchive;
}

namespace editor::blocks {

class BlockIcon : public engine::Graphic {
public:
    std::string icon;

    static bool IsKnown(const std::string& name);

    void Draw(engine::DrawContext& ctx, const engine::Matrix2D& m, engine::Rect rect, float alpha) override;
    void Transfer(engine::PrefabArchive& a);
};

}  // namespace editor::blocks
