#pragma once
// UiTree: walks the canvases in drawing order and lists every graphic to draw, with the opacity
// of the groups above it and the clip rectangle of the masks above it (world pixels).
// The renderer draws the list front to last; the event system hit-tests it back to front.
#include <vector>

#include "platform/engine/core/Geometry.h"

namespace engine {

class Canvas;
class GameObject;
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
    // The same, without the subtrees whose bounds do not contain `screen` (hit tests cost a
    // bounds test per subtree that misses); null lists everything.
    static void CollectAt(std::vector<UiItem>& out, const Vector2* screen);

    // Everything the subtree may draw, in the element's own units: the graphics' DrawBounds,
    // shadows, children (clipped by a mask). A negative width means nothing. Cached in the
    // element's draw record per draw version and rect, so an unchanged subtree costs one test.
    static Rect SubtreeLocalBounds(GameObject* go, RectTransform* rt);
    // Its bounding box in world pixels, one pixel of margin added.
    static Rect SubtreeWorldBounds(GameObject* go, RectTransform* rt);
};

}  // namespace engine
