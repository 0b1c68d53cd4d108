#pragma once
// UiTree: walks the canvases in drawing order and lists every graphic to draw, with the opacity
// of the groups above it and the clip rectangle of the masks above it (world pixels).
// The renderer draws the list front to last; the event system hit-tests it back to front.
#include <vector>

#include "platform/engine/core/Geometry.h"

namespace engine {

class Canvas;
class Graphic;
class RectTransform;

struct UiItem {
    Graphic* graphic = nullptr;
    RectTransform* rt = nullptr;
    Canvas* canvas = nullptr;  // the sorting canvas it is drawn with
    float alpha = 1;
    bool clipped = false;
    Rect clip;                 // world pixels, when clipped
    bool blocksRaycasts = true;
    bool interactable = true;
    bool visible = true;       // its layer is drawn by the canvas's camera
    bool drawGraphic = true;   // false for a Mask that hides its own graphic
};

class UiTree {
public:
    // Sorting canvases (root and overriding nested ones) in drawing order.
    static std::vector<Canvas*> SortedCanvases();
    // Updates root canvases, then lists every graphic in drawing order.
    static void Collect(std::vector<UiItem>& out);
};

}  // namespace engine
