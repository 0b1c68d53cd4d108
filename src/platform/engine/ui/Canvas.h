#pragma once
// Canvas: a tree of UI elements drawn together. Root canvases (no canvas above them) cover the
// screen: their rect is driven to the screen size divided by `scaleFactor`, at `planeDistance`
// in front of their camera. Canvases draw in ascending `sortingOrder`, then farther plane
// distance first, then in creation order; inside a canvas, parents before children and
// siblings in order. A nested canvas with `overrideSorting` sorts on its own.
#include <cstdint>
#include <vector>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/ui/Camera.h"

namespace engine {

class PrefabArchive;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
public:
    unsigned UpdateMask() const override { return 0; }

    int sortingOrder = 0;
    float planeDistance = 100;
    bool overrideSorting = false;
    RenderMode renderMode = RenderMode::ScreenSpaceCamera;
    WeakRef<Camera> worldCamera;

    float scaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float f) { _scaleFactor = f > 0 ? f : 1; }
    Camera* camera() const { return worldCamera.get(); }

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Whether it is drawn as its own batch (a root canvas or an overriding nested one).
    bool isSortingRoot() const { return isRootCanvas() || overrideSorting; }
    uint64_t creationOrder() const { return _order; }

    static const std::vector<Canvas*>& AllEnabled();
    // Drives the rects of root canvases from the screen size; called before drawing and hits.
    static void UpdateRootCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Transfer(PrefabArchive& a);

private:
    float _scaleFactor = 1;
    uint64_t _order = 0;
};

// CanvasScaler: sets its canvas's scale factor. ScaleWithScreenSize blends log2 of the width and
// height ratios to `referenceResolution` by `matchWidthOrHeight` (1 = scale by height).
class CanvasScaler : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    unsigned UpdateMask() const override { return 0; }
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280, 800};
    float matchWidthOrHeight = 1;
    float scaleFactor = 1;  // ConstantPixelSize

    float ComputeScaleFactor(float screenWidth, float screenHeight) const;
    void OnEnable() override;
    void OnDisable() override;
    void Transfer(PrefabArchive& a);
};

// CanvasGroup: opacity and input switches for an element and everything below it.
class CanvasGroup : public Component {
public:
    // Groups are few; each looks at its own flags once a frame, so the many widgets below it
    // need to look up their groups only when a group's flags, presence or the hierarchy changed.
    CanvasGroup() { s_live.push_back(this); }
    ~CanvasGroup() override;
    unsigned UpdateMask() const override { return kUpdate; }
    void Update() override;
    // Whether any object's group (the first live one on it) is enabled and not interactable: if
    // none is, nothing anywhere is held back by a group.
    static bool AnyHoldsBackInput();
    void OnEnable() override { ++s_interactionVersion; }
    void OnDisable() override { ++s_interactionVersion; }
    void OnDestroy() override { ++s_interactionVersion; }
    static uint64_t InteractionVersion() { return s_interactionVersion; }
    float alpha = 1;
    // Fades the element and everything below it (tweens use this; it redraws what it covers).
    void SetAlpha(float a) {
        if (alpha == a) return;
        alpha = a;
        if (GameObject* go = gameObject()) go->MarkDrawDirty();
    }
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;
    void Transfer(PrefabArchive& a);

private:
    static inline uint64_t s_interactionVersion = 0;
    static inline std::vector<CanvasGroup*> s_live;  // every group made and not yet destroyed
    bool _seenInteractable = true, _seenIgnoreParentGroups = false;
};

// RectMask2D: clips the element's descendants to its rectangle (scroll views).
class RectMask2D : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    void Transfer(PrefabArchive&) {}
};

// Mask: clips like RectMask2D; `showMaskGraphic` false hides the element's own graphic.
class Mask : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    bool showMaskGraphic = true;
    void Transfer(PrefabArchive& a);
};

// Shadow: draws the element's graphic again `effectDistance` away in `effectColor`, underneath
// (drop shadows on dragged blocks). Outline: a frame of `width` units along the rect's edge.
class Shadow : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    void Transfer(PrefabArchive& a);
};

class Outline : public Component {
public:
    unsigned UpdateMask() const override { return 0; }
    Color effectColor{0, 0, 0, 0.5f};
    float width = 2;
    void Transfer(PrefabArchive& a);
};

}  // namespace engine
