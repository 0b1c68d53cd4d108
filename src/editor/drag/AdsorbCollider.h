#pragma once
// AdsorbCollider: one snap area of a block, an element with a trigger box and an image.
//
// Hit boxes (own units around the pivot): connectors 30 x 10 centred at (23, 0); plugs and slots
// a strip (w - 20) x 30 centred at (-w/2 + 5, 0) for an area w wide, so the strip follows a slot
// that grows or shrinks (it is set again whenever the block lays itself out).
//
// Contacts. On a first or continuing contact with another area the touch list (if set) hears
// (this, other, first) and the owning block's OnAdsorbColliderTouch(this, other); on a separation
// the separate list and OnAdsorbColliderSeparate. The owning block decides on targets.
//
// Which boxes take part: the areas a dragged block chooses with (Previous, Condition, Diamond)
// only need a box while their block is held under the finger, so their boxes are switched on by
// the drag handler for the held block only. Resting blocks then never report contacts among
// themselves, and a frame's contact work does not grow with the blocks placed.
#include "editor/drag/AdsorbColliderType.h"
#include "platform/engine/core/CallbackList.h"
#include "platform/engine/physics/BoxCollider2D.h"
#include "platform/engine/render/Sprite.h"
#include "platform/engine/scene/Component.h"

namespace engine {
class Image;
class PrefabArchive;
class RectTransform;
}  // namespace engine

namespace editor::blocks {
class InstructionItemBase;
}

namespace editor::drag {

class AdsorbCollider : public engine::Component, public engine::ITriggerHandler2D {
public:
    unsigned UpdateMask() const override { return 0; }

    blocks::InstructionItemBase* instructionItemBase = nullptr;  // the owning block
    AdsorbColliderType adsorbColliderType = AdsorbColliderType::Previous;
    engine::CallbackList<void(AdsorbCollider*, AdsorbCollider*, bool)> onAdsorbColliderTouchDelegate;
    engine::CallbackList<void(AdsorbCollider*, AdsorbCollider*)> onAdsorbColliderSeparateDelegate;
    std::shared_ptr<engine::Sprite> source_img;
    std::shared_ptr<engine::Sprite> target_img;
    bool isConnect = false;

    // Lights the area for the dragged block `item` (a bar as wide as it, or a red tint).
    void Highlight(blocks::InstructionItemBase* item);
    void Hide();
    bool IsHighlighted() const { return _highlighted; }

    // Sets the trigger box from the area's current width.
    void RefreshHitBox();
    // Plug areas: switches the box on while the owning block is held.
    void SetPlugActive(bool active);

    engine::RectTransform* rectTransform() const { return _rect; }
    engine::Image* image() const { return _image; }
    engine::BoxCollider2D* boxCollider() const { return _box; }

    void OnTriggerEnter2D(engine::BoxCollider2D* other) override;
    void OnTriggerStay2D(engine::BoxCollider2D* other) override;
    void OnTriggerExit2D(engine::BoxCollider2D* other) override;

    void Awake() override;
    void Transfer(engine::PrefabArchive& a);

private:
    engine::RectTransform* _rect = nullptr;
    engine::Image* _image = nullptr;
    engine::BoxCollider2D* _box = nullptr;
    engine::Color _sourceColor{1, 1, 1, 1};
    bool _highlighted = false;

    void Touch(engine::BoxCollider2D* other, bool first);
};

}  // namespace editor::drag
