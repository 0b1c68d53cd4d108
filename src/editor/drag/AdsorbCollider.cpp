/*
 * Gives a snap area its trigger box, passes the box's contacts on, and shows or hides its
 * highlight. Awake finds the owning block and remembers the resting sprite and colour, which Hide
 * later puts back. Enter and stay contacts meet in Touch, while exit has its own path; both tell
 * the callback list first and the owning block second.
 */
#include "editor/drag/AdsorbCollider.h"

#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/InstructionItemDrag.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"

namespace editor::drag {

namespace {
const engine::Color kSlotHighlight{1.0f, 0.25f, 0.2f, 1};
constexpr float kConnectorBoxW = 30, kConnectorBoxH = 10, kConnectorBoxX = 23;
constexpr float kStripInset = 20, kStripH = 30, kStripX = 5;
}  // namespace

void AdsorbCollider::Awake() {
    _rect = GetComponent<engine::RectTransform>();
    _image = GetComponent<engine::Image>();
    _box = GetComponent<engine::BoxCollider2D>();
    if (!_box) _box = gameObject()->AddComponent<engine::BoxCollider2D>();
    _box->isTrigger = true;
    // The walk starts at the parent and stops at the nearest block, so an area inside a nested
    // block belongs to that inner block and not to the outer one.
    for (engine::GameObject* g = gameObject()->parent(); g; g = g->parent())
        if (auto* b = g->GetComponent<blocks::InstructionItemBase>()) {
            instructionItemBase = b;
            break;
        }
    if (_image) {
        // The resting look must be taken before any highlight, because Hide restores exactly these
        // two values.
        source_img = _image->sprite;
        _sourceColor = _image->color();
        if (IsConnectorKind(adsorbColliderType)) _image->SetEnabled(false);
    }
    RefreshHitBox();
    // These boxes follow the drag state even at wake-up: an area that wakes while its block is
    // already being dragged starts with its box on, otherwise it stays off until SetHeld turns it
    // on.
    if (adsorbColliderType == AdsorbColliderType::Previous || IsPlugKind(adsorbColliderType)) {
        auto* drag = instructionItemBase ? instructionItemBase->GetComponent<InstructionItemDrag>() : nullptr;
        SetPlugActive(drag && drag->isDragging);
    }
}

void AdsorbCollider::Transfer(engine::PrefabArchive& a) {
    a.Field("adsorbColliderType", adsorbColliderType);
    a.Field("source_img", source_img);
    a.Field("target_img", target_img);
}

void AdsorbCollider::RefreshHitBox() {
    if (!_box || !_rect) return;
    if (IsConnectorKind(adsorbColliderType)) {
        _box->SetSize({kConnectorBoxW, kConnectorBoxH});
        _box->SetCenter({kConnectorBoxX, 0});
    } else {
        const float w = _rect->rect().width;
        // For w = 100 the strip is 80 wide and centred at -45, so it spans -85 to -5. For w = 10
        // the inset would give -10, and the lower bound keeps the width at 1.
        _box->SetSize({std::max(1.f, w - kStripInset), kStripH});
        _box->SetCenter({-w / 2 + kStripX, 0});
    }
}

// Does not check the kind, so callers must pass only Previous and plug areas. The comparison skips
// calls that would change nothing.
void AdsorbCollider::SetPlugActive(bool active) {
    if (_box && _box->enabled() != active) _box->SetEnabled(active);
}

void AdsorbCollider::Highlight(blocks::InstructionItemBase* item) {
    _highlighted = true;
    if (!_image) return;
    if (IsBarKind(adsorbColliderType)) {
        _image->SetEnabled(true);
        // The bar keeps this width after Hide, which only switches the image off; the next
        // Highlight with a block sets it afresh.
        if (item && item->rectTransform() && _rect)
            _rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, item->rectTransform()->rect().width);
    } else {
        _image->SetColor(kSlotHighlight);
    }
}

void AdsorbCollider::Hide() {
    _highlighted = false;
    // Hiding also drops the connect mark, even when the area has no image.
    isConnect = false;
    if (!_image) return;
    if (IsBarKind(adsorbColliderType)) {
        _image->SetEnabled(false);
    } else {
        _image->sprite = source_img;
        _image->SetColor(_sourceColor);
    }
}

void AdsorbCollider::Touch(engine::BoxCollider2D* other, bool first) {
    AdsorbCollider* otherArea = other ? other->GetComponent<AdsorbCollider>() : nullptr;
    // The list is called even when the other box has no AdsorbCollider, so listeners must accept a
    // null second area. The owning block hears only of real areas.
    if (!onAdsorbColliderTouchDelegate.Empty()) onAdsorbColliderTouchDelegate.Invoke(this, otherArea, first);
    if (otherArea && instructionItemBase) instructionItemBase->OnAdsorbColliderTouch(this, otherArea);
}

void AdsorbCollider::OnTriggerEnter2D(engine::BoxCollider2D* other) { Touch(other, true); }
void AdsorbCollider::OnTriggerStay2D(engine::BoxCollider2D* other) { Touch(other, false); }

void AdsorbCollider::OnTriggerExit2D(engine::BoxCollider2D* other) {
    AdsorbCollider* otherArea = other ? other->GetComponent<AdsorbCollider>() : nullptr;
    if (!onAdsorbColliderSeparateDelegate.Empty()) onAdsorbColliderSeparateDelegate.Invoke(this, otherArea);
    if (otherArea && instructionItemBase) instructionItemBase->OnAdsorbColliderSeparate(this, otherArea);
}

}  // namespace editor::drag
