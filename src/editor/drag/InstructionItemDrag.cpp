/*
 * Moves a block with the pointer, or pulls a fresh copy out of a template and moves that instead.
 * Beginning a drag records the pointer's offset from the block, and OnDrag subtracts it from the
 * pointer position on the same plane. The isDragging flag, the snap boxes set by SetHeld and the
 * stack's moving state are switched on at the start and off at the end. A long-press timer runs
 * beside this and is cancelled by release, by a drag or by destruction.
 */
#include "editor/drag/InstructionItemDrag.h"

#include "editor/blocks/BlockDrawing.h"
#include "editor/blocks/BlockShape.h"
#include "editor/blocks/InstructionItemBase.h"
#include "editor/drag/AdsorbCollider.h"
#include "editor/workspace/BlockWorkspace.h"
#include "platform/engine/prefab/Prefab.h"
#include "platform/engine/prefab/PrefabArchive.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/RectTransformUtility.h"
#include "shell/DebugUtil.h"

namespace editor::drag {

using blocks::InstructionItemInitType;
using shell::DebugUtil;

void InstructionItemDrag::Awake() {
    _rect = GetComponent<engine::RectTransform>();
    if (_rect) {
        // A block is placed by the offset of its pivot from its parent's top-left corner.
        _rect->SetAnchors({0, 1}, {0, 1});
    }
    SetDropShadows(false);
    SetHeld(false);
}

void InstructionItemDrag::OnDestroy() { _longPress.Cancel(); }

void InstructionItemDrag::Transfer(engine::PrefabArchive& a) {
    a.Field("instructionItemType", instructionItemType);
    a.Field("scratchProgrammingView", scratchProgrammingView);
}

// Looks the workspace up through the block on first need and keeps the reference; it can still
// return null, so callers check.
workspace::BlockWorkspace* InstructionItemDrag::Workspace() {
    if (!scratchProgrammingView.get())
        if (auto* block = GetComponent<blocks::InstructionItemBase>()) scratchProgrammingView = block->scratchProgrammingView();
    return scratchProgrammingView.get();
}

engine::Vector3 InstructionItemDrag::PointerWorld(const engine::PointerEventData& e) {
    workspace::BlockWorkspace* view = Workspace();
    // The raw screen position is the starting value, so the result is defined even if the
    // conversion writes nothing.
    engine::Vector3 world{e.position.x, e.position.y, 0};
    // Measuring on the workspace's block root, when there is one, keeps the plane fixed while the
    // block itself moves.
    engine::RectTransform* plane = view && view->blockRoot() ? view->blockRoot() : _rect;
    engine::RectTransformUtility::ScreenPointToWorldPointInRectangle(plane, e.position, view ? view->uiCamera() : nullptr, world);
    return world;
}

void InstructionItemDrag::OnPointerDown(engine::PointerEventData& e) {
    // The event is copied because the timer fires long after this call; long-press listeners
    // therefore get the position of the press, not a later one.
    _pressEvent = e;
    // A second press before the first timer ends replaces it, so two timers never run together.
    _longPress.Cancel();
    engine::WeakRef<InstructionItemDrag> self(this);
    _longPress = engine::FrameLoop::Main().Delay(LONG_PRESS_SECONDS, [self] {
        if (InstructionItemDrag* d = self.get()) d->onLongPressDelegate.Invoke(d->_pressEvent);
    });
}

void InstructionItemDrag::OnPointerUp(engine::PointerEventData&) { _longPress.Cancel(); }

void InstructionItemDrag::OnPointerClick(engine::PointerEventData& e) {
    DebugUtil::MyLog("OnPointerClick called.");
    if (!isDragging) onClickDelegate.Invoke(e);
}

void InstructionItemDrag::OnBeginDrag(engine::PointerEventData& e) {
    DebugUtil::MyLog("OnBeginDrag called.");
    _longPress.Cancel();
    if (instructionItemType == InstructionItemInitType::Instance)
        BeginAsInstance(e);
    else if (instructionItemType == InstructionItemInitType::Template)
        BeginFromTemplate(e);
}

void InstructionItemDrag::BeginAsInstance(engine::PointerEventData& e) {
    workspace::BlockWorkspace* view = Workspace();
    const engine::Vector3 where = _rect->position();
    // With the block at (100, 50) and the pointer at (110, 45) the offset is (10, -5); a pointer
    // at (210, 145) then puts the block at (200, 150).
    _offset = PointerWorld(e) - where;
    if (view && view->blockRoot()) {
        gameObject()->SetParent(view->blockRoot()->gameObject());
        _rect->SetPosition(where);  // no jump before the first move
        blocks::BlockDrawing::SetStackMoving(view->blockRoot()->gameObject(), gameObject(), true);
    }
    isDragging = true;
    SetHeld(true);
    onDragBeginDelegate.Invoke(e);
}

// The template itself stays where it is. Without a workspace or a usable copy, no drag is set up.
void InstructionItemDrag::BeginFromTemplate(engine::PointerEventData& e) {
    workspace::BlockWorkspace* view = Workspace();
    if (!view || !view->blockRoot()) return;
    engine::GameObject* root = view->blockRoot()->gameObject();
    engine::GameObject* copy = engine::Prefab::Copy(gameObject(), root);
    auto* copyDrag = copy ? copy->GetComponent<InstructionItemDrag>() : nullptr;
    if (!copyDrag) return;
    auto* copyRect = copy->GetComponent<engine::RectTransform>();
    copyRect->SetLocalScale({1, 1, 1});
    copyRect->SetPosition(_rect->position());
    copy->SetAsLastSibling();
    copyDrag->scratchProgrammingView = view;
    // The copy comes from a template, so its type has to change before drag events reach it:
    // OnDrag ignores anything but an Instance.
    copyDrag->instructionItemType = InstructionItemInitType::Instance;
    copyDrag->isDragging = true;
    // The same point of the block stays under the finger when the copy is drawn at another
    // scale than the template (a shrunk search result, a zoomed workspace).
    engine::Vector3 from[4], to[4];
    _rect->GetWorldCorners(from);
    copyRect->GetWorldCorners(to);
    const float fromWidth = from[2].x - from[0].x, toWidth = to[2].x - to[0].x;
    // If the template is 60 wide and the copy 120, k is 2 and a grip of (10, -5) becomes (20,
    // -10). A width of zero falls back to 1, which avoids the division.
    const float k = fromWidth > 0 && toWidth > 0 ? toWidth / fromWidth : 1.0f;
    const engine::Vector3 grip = PointerWorld(e) - _rect->position();
    copyDrag->_offset = {grip.x * k, grip.y * k, grip.z};
    // Called after isDragging is set, and needed because the copy's Awake turns its plug boxes
    // off.
    copyDrag->SetHeld(true);
    blocks::BlockDrawing::SetStackMoving(root, copy, true);
    // Redirects the rest of the gesture, so the following move and end events go to the copy and
    // not to the template.
    e.pointerDrag = engine::WeakRef<engine::GameObject>(copy);
    view->CloseAllInstrctionCategoryPanels();
    copyDrag->onDragBeginDelegate.Invoke(e);
}

void InstructionItemDrag::OnDrag(engine::PointerEventData& e) {
    if (instructionItemType != InstructionItemInitType::Instance) return;
    DebugUtil::MyLog("OnDrag called.");
    // Moves the block to the end of its siblings so that it is drawn above them.
    gameObject()->SetAsLastSibling();
    _rect->SetPosition(PointerWorld(e) - _offset);
    // Shadows wait for the first move, and the flag saves searching the children on later ones.
    if (!_shadowsOn) SetDropShadows(true);
}

void InstructionItemDrag::OnEndDrag(engine::PointerEventData& e) {
    DebugUtil::MyLog("OnEndDrag called.");
    SetDropShadows(false);
    // The drag state is fully reset before the end listeners run, so they see a block at rest with
    // its plug boxes off.
    isDragging = false;
    SetHeld(false);
    _rect->SetLocalZ(0);
    _offset = {};
    if (workspace::BlockWorkspace* view = Workspace(); view && view->blockRoot())
        blocks::BlockDrawing::SetStackMoving(view->blockRoot()->gameObject(), gameObject(), false);
    onDragEndDelegate.Invoke(e);
}

void InstructionItemDrag::SetDropShadows(bool on) {
    _shadowsOn = on;
    // Reaches the whole subtree, so blocks attached below the held one change their shadows with
    // it.
    for (auto* body : gameObject()->GetComponentsInChildren<blocks::BlockShape>(true)) body->dropShadow = on;
    for (auto* shadow : gameObject()->GetComponentsInChildren<engine::Shadow>(true)) shadow->SetEnabled(on);
}

void InstructionItemDrag::SetHeld(bool held) {
    auto* block = GetComponent<blocks::InstructionItemBase>();
    for (auto* area : gameObject()->GetComponentsInChildren<AdsorbCollider>(true))
        if (IsPlugKind(area->adsorbColliderType) || area->adsorbColliderType == AdsorbColliderType::Previous)
            if (area->instructionItemBase == block || !area->instructionItemBase) area->SetPlugActive(held);
}

}  // namespace editor::drag
