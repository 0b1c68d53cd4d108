/*
 * Opens a bubble with one value, sizes its frame to the text and places it beside a block. Open
 * stores the block and the value once the view exists, and Start then uses them to set the text,
 * fit the frame and place it, in that order. The block is held weakly, so if it has gone by then
 * the frame stays where the layout put it.
 */
#include "editor/views/SensorResultView.h"

#include <algorithm>

#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "platform/engine/ui/Text.h"
#include "shell/DebugUtil.h"
#include "ui/UIManager.h"

namespace editor::views {

SensorResultView* SensorResultView::Open(engine::RectTransform* block, float value) {
    auto* mgr = ui::UIManager::instance();
    if (!mgr) return nullptr;
    mgr->CloseView(PATH);
    auto* view = mgr->OpenView<SensorResultView>(PATH);
    if (!view) return nullptr;
    view->_blockRect = engine::WeakRef<engine::RectTransform>(block);
    view->_resultValue = value;
    if (view->resultText) view->resultText->SetText(FormatValue(value));
    return view;
}

void SensorResultView::Close() {
    auto* mgr = ui::UIManager::instance();
    // The manager closes the view only if it is the one registered under this path; otherwise the
    // bubble destroys its own object, unless that is already pending.
    if (mgr && mgr->GetView(PATH) == this) mgr->CloseView(PATH);
    else if (!gameObject()->IsDestroyPending()) engine::GameObject::Destroy(gameObject());
}

std::string SensorResultView::FormatValue(float value) { return shell::DebugUtil::Format("{0:F3}", value); }

void SensorResultView::Awake() {
    BaseView::Awake();
    if (closeButton) closeButton->onClick.Add(engine::Delegate<void()>::Member(this, &SensorResultView::Close));
}

void SensorResultView::Start() {
    BaseView::Start();
    if (resultText) resultText->SetText(FormatValue(_resultValue));
    // Fitting comes before placing, since the check against the screen's edges needs the final
    // width.
    FitText();
    Place();
}

void SensorResultView::FitText() {
    if (!frameImage || !resultText) return;
    // Remembered before the first widening, so a later fit still measures against the layout's
    // width and not a widened one.
    if (_layoutWidth <= 0) _layoutWidth = frameImage->sizeDelta().x;
    auto* textRt = resultText->GetComponent<engine::RectTransform>();
    // The text's margin inside the frame, as the layout has it.
    const float margin = textRt ? frameImage->rect().width - textRt->rect().width : 0;
    // With a layout width of 120 and a margin of 20, a text of 150 gives a frame of 170, while a
    // text of 60 wants 80 and the frame stays at 120.
    const float want = resultText->preferredWidth() + margin;
    const engine::Vector2 size = frameImage->sizeDelta();
    frameImage->SetSizeDelta({std::max(_layoutWidth, want), size.y});
}

void SensorResultView::Place() {
    engine::RectTransform* block = _blockRect.get();
    auto* root = GetComponent<engine::RectTransform>();
    if (!block || !frameImage || !root) return;
    // Brings the canvases up to date before the block's corners are read from them.
    engine::Canvas::UpdateRootCanvases();
    engine::Vector3 corners[4];  // bottom-left, top-left, top-right, bottom-right
    block->GetWorldCorners(corners);
    const engine::Vector2 blockScreen = engine::RectTransformUtility::WorldToScreenPoint(
        canvas ? canvas->camera() : nullptr, block->position());
    const bool leftHalf = blockScreen.x < static_cast<float>(engine::Screen::width()) * 0.5f;
    // The frame grows away from the block: rightwards on the right, leftwards on the left.
    frameImage->SetPivot({leftHalf ? 0.f : 1.f, 0.f});
    auto* frameParent = frameImage->parentRect();
    if (!frameParent) frameParent = root;
    // The corner is turned into the frame parent's coordinates because the frame is positioned by
    // its local position.
    const engine::Vector2 corner = frameParent->InverseTransformPoint(leftHalf ? corners[2] : corners[1]);
    const engine::Vector2 offset{leftHalf ? OFFSET_X : -OFFSET_X, OFFSET_Y};
    const engine::Vector3 local = frameImage->localPosition();
    frameImage->SetLocalPosition({corner.x + offset.x, corner.y + offset.y, local.z});

    // A bubble beyond the screen's edge shows nothing: keep it inside.
    const engine::Rect f = frameImage->worldRect();
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    float dx = 0, dy = 0;
    // On a screen 1000 wide, a frame 200 wide at x 900 is clamped to 800, so dx is -100. A frame
    // wider than the screen is not shifted, as the clamp's upper bound would fall below its lower
    // one.
    if (f.width <= w) dx = std::clamp(f.x, 0.f, w - f.width) - f.x;
    if (f.height <= h) dy = std::clamp(f.y, 0.f, h - f.height) - f.y;
    if (dx != 0 || dy != 0) {
        const engine::Vector3 p = frameImage->position();
        frameImage->SetPosition({p.x + dx, p.y + dy, p.z});
    }
}

void SensorResultView::Transfer(engine::PrefabArchive& a) {
    a.Field("frameImage", frameImage);
    a.Field("resultText", resultText);
    a.Field("closeButton", closeButton);
}

}  // namespace editor::views
