/*
 * Buffers pointer, key and text input and delivers it to UI elements in batches, keeping the
 * press, hover, drag, click and selection state that links one event to the next. The Enqueue
 * methods fill three typed queues and one list of arrival order; Process drains them, sending
 * pointers through a raycast and keys and text to the selected element. Retain and Release tie
 * Process to the frame loop. Handlers run in the middle of these steps and may change the shared
 * state, so several references are read again after a call.
 */
#include "platform/engine/input/EventSystem.h"

#include <algorithm>

#include "platform/engine/input/Input.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/UiTree.h"

namespace engine {

namespace {
int g_retain = 0;
uint64_t g_hook = 0;
// Limits the three kinds together, as the check is on the shared order list: with 4096 events
// waiting, further input is dropped until Process runs.
constexpr size_t kMaxQueued = 4096;
}  // namespace

EventSystem& EventSystem::Current() {
    static EventSystem es;
    return es;
}

namespace {
void AddProcessHook() { g_hook = FrameLoop::Main().AddHook(LoopPhase::PreUpdate, [] { EventSystem::Current().Process(); }); }
}  // namespace

void EventSystem::Retain() {
    // A loop reset drops the hook; while anything retains the event system it is put back.
    static const bool listening = [] {
        // The static initialiser registers this once per process; a listener per Retain would add
        // several hooks after one loop reset. The old hook id is void by then, so it is zeroed
        // first.
        FrameLoop::Main().AddResetListener([] {
            g_hook = 0;
            if (g_retain > 0) AddProcessHook();
        });
        return true;
    }();
    (void)listening;
    if (g_retain++ == 0) AddProcessHook();
}

// An unmatched Release is ignored, so the count never goes below zero. The last one removes the
// hook and clears the state, but not while Process is on the stack: ProcessPointer holds
// references into _pointers that Reset would leave dangling.
void EventSystem::Release() {
    if (g_retain > 0 && --g_retain == 0) {
        FrameLoop::Main().RemoveHook(g_hook);
        g_hook = 0;
        EventSystem& es = Current();
        if (es._processing > 0)
            es._resetPending = true;
        else
            es.Reset();
    }
}

// Selection and hover are dropped without OnDeselect or OnPointerExit. _processing is left alone,
// because a Running guard may still have to count it down.
void EventSystem::Reset() {
    _resetPending = false;
    _pointerQueue.clear();
    _keyQueue.clear();
    _textQueue.clear();
    _order.clear();
    _pointers.clear();
    _lastClick.clear();
    _selected.reset();
}

void EventSystem::EnqueuePointer(const PointerInput& in) {
    if (_order.size() >= kMaxQueued) return;
    // Pushed before the event itself, so the queue size is the slot the event will take. Pointer,
    // key, pointer gives {0,0}, {1,0}, {0,1}.
    _order.push_back({0, _pointerQueue.size()});
    _pointerQueue.push_back(in);
}

void EventSystem::EnqueueKey(const KeyEventData& k) {
    if (_order.size() >= kMaxQueued) return;
    _order.push_back({1, _keyQueue.size()});
    _keyQueue.push_back({0, k});
}

void EventSystem::EnqueueText(const std::string& utf8) {
    if (_order.size() >= kMaxQueued) return;
    _order.push_back({2, _textQueue.size()});
    _textQueue.push_back(utf8);
}

CallbackList<void(const KeyEventData&)>& EventSystem::onUnhandledKey() {
    static CallbackList<void(const KeyEventData&)> list;
    return list;
}

void EventSystem::Process() {
    // Working on moved-out queues means that input enqueued by a handler waits for the next
    // Process and cannot disturb the lists being walked.
    auto order = std::move(_order);
    auto pointers = std::move(_pointerQueue);
    auto keys = std::move(_keyQueue);
    auto texts = std::move(_textQueue);
    _order.clear();
    _pointerQueue.clear();
    _keyQueue.clear();
    _textQueue.clear();
    // Counts nested Process calls too, and its destructor also runs when a handler throws. The
    // outermost guard carries out the reset that Release put off.
    struct Running {
        EventSystem& es;
        explicit Running(EventSystem& e) : es(e) { ++es._processing; }
        ~Running() {
            // A canvas that came back in the meantime keeps the state.
            if (--es._processing == 0 && es._resetPending && g_retain == 0) es.Reset();
            if (es._processing == 0) es._resetPending = false;
        }
    } running(*this);
    // _selected is read per event, so a press that moves the selection decides where later keys of
    // the same batch go.
    for (const Queued& q : order) {
        if (q.kind == 0) {
            ProcessPointer(pointers[q.index]);
        } else if (q.kind == 1) {
            const KeyEventData k = keys[q.index].second;
            // An enabled IKeyHandler counts as handling the key whatever it does with it; the
            // listeners are then not called.
            if (!Execute<IKeyHandler>(_selected.get(), [&](IKeyHandler& h) { h.OnKeyDown(k); })) onUnhandledKey().Invoke(k);
        } else {
            const std::string& t = texts[q.index];
            Execute<ITextInputHandler>(_selected.get(), [&](ITextInputHandler& h) { h.OnTextInput(t); });
        }
    }
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    std::vector<UiItem> items;
    UiTree::CollectAt(items, &screen);
    std::vector<RaycastResult> hits;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        if (!it->visible || !it->blocksRaycasts) continue;
        if (it->clipped && !it->clip.Contains(screen)) continue;
        Camera* cam = it->canvas ? it->canvas->camera() : nullptr;
        Vector3 world = cam ? cam->ScreenToWorldPoint({screen.x, screen.y, 0}) : Vector3(screen);
        Vector2 local = it->rt->InverseTransformPoint(world);
        if (!it->rt->rect().Contains(local) || !it->graphic->HitTest(local)) continue;
        RaycastResult r;
        r.gameObject = it->graphic->gameObject();
        r.graphic = it->graphic;
        // Mapped back from the 2D local point, so the reported position lies in the element's own
        // plane.
        Vector3 wp = it->rt->TransformPoint(local);
        r.worldPosition = wp;
        r.screenPosition = screen;
        r.sortingOrder = it->canvas ? it->canvas->sortingOrder : 0;
        hits.push_back(r);
    }
    return hits;
}

GameObject* EventSystem::RaycastTop(Vector2 screen) {
    auto hits = RaycastAll(screen);
    return hits.empty() ? nullptr : hits.front().gameObject.get();
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
    GameObject* old = _selected.get();
    if (old == go) return;
    // Stored before the callbacks, so OnDeselect already sees the new selection, and selecting the
    // same object again from a handler returns early instead of recursing.
    _selected = WeakRef<GameObject>(go);
    if (old) Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (go) Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
    // Lets the default -1 work on touch screens: with no mouse entry and touches 2 and 5 down, the
    // lowest id, 2, is asked.
    if (pointerId < 0 && _pointers.count(pointerId) == 0 && !_pointers.empty()) pointerId = _pointers.begin()->first;
    auto it = _pointers.find(pointerId);
    return it != _pointers.end() && it->second.pointerEnter.get() != nullptr;
}

// The mouse keeps its entry after release and gets one by hovering, so a result for -1 does not
// prove a press. The pointer is void once a touch ends or Reset runs.
PointerEventData* EventSystem::GetPointerData(int pointerId) {
    auto it = _pointers.find(pointerId);
    return it == _pointers.end() ? nullptr : &it->second;
}

// Going from button A to button B in the same panel, A gets the exit and B the enter, while the
// panel gets neither. A null newEnter exits the whole old chain.
void EventSystem::HandleEnterExit(PointerEventData& d, GameObject* newEnter) {
    GameObject* old = d.pointerEnter.get();
    if (old == newEnter) return;
    // Common ancestor stays entered.
    std::vector<GameObject*> newChain;
    for (GameObject* g = newEnter; g; g = g->parent()) newChain.push_back(g);
    GameObject* common = nullptr;
    for (GameObject* g = old; g && !common; g = g->parent())
        if (std::find(newChain.begin(), newChain.end(), g) != newChain.end()) common = g;
    for (GameObject* g = old; g && g != common; g = g->parent())
        Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(d); });
    // Set between the two passes, so exit handlers find the old element in pointerEnter and enter
    // handlers the new one.
    d.pointerEnter = WeakRef<GameObject>(newEnter);
    for (GameObject* g = newEnter; g && g != common; g = g->parent())
        Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(d); });
}

void EventSystem::ProcessMove(PointerEventData& d, Vector2 pos, GameObject* over) {
    d.delta = pos - d.position;
    d.position = pos;
    bool pressed = d.pointerPress.get() || d.pointerDrag.get() || d.eligibleForClick;
    if (d.pointerId < 0 || pressed) HandleEnterExit(d, over);
    GameObject* drag = d.pointerDrag.get();
    if (!drag) return;
    if (!d.dragging) {
        Vector2 moved = pos - d.pressPosition;
        // With the default of 10, a press at (100,100) starts dragging at (106,108), exactly 10
        // away, but not at (106,107), about 9.2 away.
        if (!d.useDragThreshold || moved.magnitude() >= pixelDragThreshold) {
            Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
            d.dragging = true;
        }
    }
    if (d.dragging) {
        // If one element takes both press and drag, it keeps its press and may still be clicked on
        // release. Clearing pointerPress here prevents a second PointerUp later.
        GameObject* press = d.pointerPress.get();
        drag = d.pointerDrag.get();  // a begin-drag handler may hand the drag on
        if (press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            d.eligibleForClick = false;
            d.pointerPress.reset();
            d.rawPointerPress.reset();
        }
        if (drag && d.delta.magnitude() > 0) Execute<IDragHandler>(drag, [&](IDragHandler& h) { h.OnDrag(d); });
    }
}

void EventSystem::ProcessPointer(const PointerInput& in) {
    auto hits = RaycastAll(in.position);
    GameObject* over = hits.empty() ? nullptr : hits.front().gameObject.get();
    const double now = FrameLoop::Main().clock().unscaledTime;

    if (in.phase == PointerPhase::Down) {
        PointerEventData& d = _pointers[in.id];
        d.pointerId = in.id;
        d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
        d.delta = in.position - d.position;
        d.position = in.position;
        if (in.id >= 0 || d.pointerEnter.get() != over) HandleEnterExit(d, over);
        d.eligibleForClick = true;
        d.dragging = false;
        d.useDragThreshold = true;
        d.used = false;
        d.pressPosition = in.position;
        d.pointerPressRaycast = d.pointerCurrentRaycast;
        // Enter handlers above saw the jump from the last position; from here on the press counts
        // as no movement.
        d.delta = {};

        // Selection moves to what was pressed (or clears).
        GameObject* selectable = GetEventHandler<ISelectHandler>(over);
        if (selectable != _selected.get()) SetSelectedGameObject(selectable);

        GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
        if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
        auto& last = _lastClick[in.id];
        // Measured from the previous press, not the first: presses on one element at 1.0, 1.2 and
        // 1.6 s count 1, 2, 1 with the default interval. Kept in _lastClick because a touch's
        // pointer entry is erased on release.
        if (pressed && pressed == last.press.get() && now - last.time < clickInterval)
            d.clickCount = last.count + 1;
        else
            d.clickCount = 1;
        d.clickTime = now;
        last = {WeakRef<GameObject>(pressed), now, d.clickCount};
        d.pointerPress = WeakRef<GameObject>(pressed);
        d.rawPointerPress = WeakRef<GameObject>(over);
        // Looked up separately from the press, so a button inside a draggable list can take the
        // press while the list takes the drag.
        GameObject* drag = GetEventHandler<IDragHandler>(over);
        d.pointerDrag = WeakRef<GameObject>(drag);
        if (drag) Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
        return;
    }

    auto found = _pointers.find(in.id);
    if (in.phase == PointerPhase::Scroll) {
        PointerEventData tmp;
        // An unknown pointer scrolls through a temporary, so scrolling alone creates no pointer
        // entry.
        PointerEventData& d = found != _pointers.end() ? found->second : tmp;
        d.position = in.position;
        d.scrollDelta = in.scroll;
        d.ctrlKey = in.ctrl;
        ExecuteHierarchy<IScrollHandler>(over, [&](IScrollHandler& h) { h.OnScroll(d); });
        d.scrollDelta = {};
        return;
    }
    if (found == _pointers.end()) {
        if (in.phase == PointerPhase::Move && in.id < 0) {  // mouse hover without a press
            PointerEventData& d = _pointers[in.id];
            d.pointerId = in.id;
            d.position = in.position;
            HandleEnterExit(d, over);
        }
        return;
    }
    PointerEventData& d = found->second;
    d.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    // A release at a new position first counts as a move, so hover and drag are up to date before
    // the release is handled.
    if (in.position.x != d.position.x || in.position.y != d.position.y || in.phase == PointerPhase::Move) ProcessMove(d, in.position, over);
    if (in.phase != PointerPhase::Up) return;

    GameObject* press = d.pointerPress.get();
    if (press) Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* upHandler = GetEventHandler<IPointerClickHandler>(over);
    // Read again because the PointerUp handler may have destroyed the element or changed
    // pointerPress.
    press = d.pointerPress.get();
    if (press && press == upHandler && d.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    // Drop comes before EndDrag, while pointerDrag and dragging are still set for the receiver to
    // read.
    if (d.pointerDrag.get() && d.dragging) ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(d); });
    d.eligibleForClick = false;
    d.pointerPress.reset();
    d.rawPointerPress.reset();
    if (GameObject* drag = d.pointerDrag.get(); drag && d.dragging)
        Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    d.dragging = false;
    d.pointerDrag.reset();
    // A lifted finger hovers over nothing, so its entry goes, after the exit handlers have used
    // it. The mouse keeps its entry and hover state.
    if (in.id >= 0) {
        HandleEnterExit(d, nullptr);
        _pointers.erase(found);
    }
}

}  // namespace engine
