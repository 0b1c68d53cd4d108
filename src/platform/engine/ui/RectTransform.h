#pragma once
// RectTransform: the rectangle of a UI element, laid out against its parent's rectangle.
//
//   size   = parentSize * (anchorMax - anchorMin) + sizeDelta
//   rect   = (-pivot * size, size)             in the element's own units, origin at its pivot
//   localPosition = parentRect.min + parentSize * lerp(anchorMin, anchorMax, pivot) + anchoredPosition
//   world  = parentWorld * TRS(localPosition, localRotation, localScale)
//
// World units are screen pixels with the origin at the bottom-left of the screen (y up) and z
// the distance in front of the UI camera; a root canvas maps its units to pixels.
// Computed values are cached and recomputed only when a setter of this element or of an ancestor
// ran (or the parent changed): each element keeps a version and remembers its parent's version.
#include <cstdint>

#include "platform/engine/scene/Component.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

class Camera;
class PrefabArchive;

class RectTransform : public Component {
public:
    // Creates a UI element (layer UI) with a rect transform under `parent`.
    static RectTransform* Create(const std::string& name, GameObject* parent = nullptr);
    static RectTransform* Create(const std::string& name, RectTransform* parent);

    unsigned UpdateMask() const override { return 0; }

    Vector2 anchorMin() const { return _anchorMin; }
    Vector2 anchorMax() const { return _anchorMax; }
    Vector2 pivot() const { return _pivot; }
    Vector2 anchoredPosition() const { return _anchoredPosition; }
    Vector2 sizeDelta() const { return _sizeDelta; }
    Vector3 localScale() const { return _localScale; }
    float localRotation() const { return _localRotation; }  // degrees about z, anticlockwise
    float localZ() const { return _localZ; }                  // depth offset from the parent
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    void SetLocalScale(Vector3 v);
    void SetLocalRotation(float degrees);
    void SetLocalZ(float z);

    enum class Axis { Horizontal = 0, Vertical = 1 };
    // Sets the size along one axis keeping the anchors (sizeDelta changes).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    void SetSize(Vector2 size);

    // The rectangle in own units relative to the pivot.
    Rect rect();
    Vector2 size() { return rect().size(); }

    // Position of the pivot relative to the parent's pivot (own units of the parent), and z.
    Vector3 localPosition();
    // Moves the element so that its pivot sits at `p` in the parent's space (anchors kept).
    void SetLocalPosition(Vector3 p);
    // Pivot position in world units.
    Vector3 position();
    void SetPosition(Vector3 world);

    const Matrix2D& localToWorld();
    Matrix2D worldToLocal() { return localToWorld().Inverse(); }
    Vector3 TransformPoint(Vector2 local);
    Vector2 InverseTransformPoint(Vector3 world);
    Vector2 lossyScale();
    // World corners: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]);
    // Bounding box of the world corners (pixels).
    Rect worldRect();

    // The nearest ancestor's rect transform (the parent element), or null.
    RectTransform* parentRect();

    // Incremented whenever the cached world values change; children compare against it.
    uint64_t version();
    // Number of layout recomputations since start (tests check that idle frames do none).
    static uint64_t RecomputeCount();

    // A root canvas drives its rect: fixed size, position and scale in world units.
    void SetDriven(bool driven, Vector2 size = {}, Vector3 position = {}, float scale = 1);
    // A layout space: moving, turning or scaling it leaves the layout of everything below as it
    // was; their world matrices are worked out again when asked, without a walk marking each
    // (a workspace's content, zoomed and panned over thousands of blocks).
    void SetLayoutSpace(bool on);
    bool isLayoutSpace() const { return _layoutSpace; }
    bool isDriven() const { return _driven; }

    void Transfer(PrefabArchive& a);
    // The object's RectTransform (from the object's layout element once awake), or null.
    static RectTransform* Of(const GameObject* go);
    void Awake() override;
    void OnDestroy() override;

    // Called after any setter changed this element (physics re-reads the boxes below it).
    // `placementOnly`: only position, scale, rotation or z changed, not the size, anchors, pivot
    // or the driven rect (nothing below moved relative to the element).
    static void (*onTouched)(RectTransform*, bool placementOnly);
    // Physics bookkeeping: the step in which this element was last queued as moved, times two,
    // plus one when it was queued for a change that is not placement only.
    uint64_t movedMark = 0;
    // Renderer bookkeeping: the subtree's bounds and where it was drawn in the last frame.
    struct DrawRecord {
        uint64_t boundsVersion = 0;   // drawVersion the local bounds belong to
        Rect localBounds;             // subtree, own units (negative size = draws nothing)
        Rect boundsRect;              // the rect the bounds were computed with
        uint64_t owner = 0;           // renderer that made the record
        int64_t frame = -1;           // frame of the record
        uint64_t drawVersion = 0, selfVersion = 0, layerVersion = 0, rtVersion = 0;
        Rect world;                   // world pixels covered then
    };
    DrawRecord drawRecord;

private:
    Vector2 _anchorMin{0.5f, 0.5f}, _anchorMax{0.5f, 0.5f}, _pivot{0.5f, 0.5f};
    Vector2 _anchoredPosition{}, _sizeDelta{100, 100};
    Vector3 _localScale{1, 1, 1};
    float _localRotation = 0, _localZ = 0;

    bool _driven = false;
    Vector2 _drivenSize{};
    Vector3 _drivenPosition{};
    float _drivenScale = 1;

    uint64_t _localVersion = 1;
    uint64_t _cachedLocalVersion = 0;
    uint64_t _cachedParentVersion = 0;
    RectTransform* _cachedParent = nullptr;
    RectTransform* _validatedParent = nullptr;
    // This element or one above it changed since it was last validated. Every element below a
    // dirty one is dirty too, so marking stops at the first one already marked and validating
    // climbs only the dirty ones above: a change deep in a long stack of blocks costs what is
    // below it, a query what changed above it, not the stack's whole depth each time.
    bool _dirty = true;
    bool Fresh() const;
    // Layout spaces: this element's epoch when it is one; the nearest space above and its epoch
    // when this element was last laid out.
    bool _layoutSpace = false;
    uint64_t _spaceEpoch = 0;
    RectTransform* _space = nullptr;
    uint64_t _seenSpaceEpoch = 0;
    GameObject* _cachedParentGo = nullptr;
    uint64_t _worldVersion = 0;
    Rect _rect{};
    Vector2 _parentMin{}, _parentSize{};
    Vector3 _localPosition{};
    Matrix2D _world{};

    void Touch(bool placementOnly = false);
    // Marks the elements at and below `go` dirty (stopping below those already dirty).
    static void MarkDirtyBelow(GameObject* go);
    void Validate();
    void ValidateChain();
    RectTransform* FindParentRect();
};

}  // namespace engine
