#pragma once
// EventSystem: turns pointer, key and text input into UI events, as the engine's input system.
//
// Once per frame (PreUpdate, before any Update) it takes the queued input in order. A pointer
// raycasts the UI front to back (UiTree in reverse drawing order; graphics with raycastTarget,
// inside every mask above them, under opacity groups that block raycasts) and then:
//   down   enter (touch), select, PointerDown on the first element up the parent chain that
//          handles it (else the first that handles click), InitializePotentialDrag on the
//          first that handles drag;
//   move   enter/exit; once the pointer is `pixelDragThreshold` from its press point:
//          BeginDrag (a press on another element than the drag gets PointerUp and no click),
//          then Drag on every move;
//   up     PointerUp; Click when released over the pressed element and still eligible; Drop on
//          the element under the pointer when dragging; EndDrag; exit (touch).
// Keys and text go to the selected element; a key it does not handle (or with nothing selected)
// goes to onUnhandledKey's listeners (editor shortcuts). All delivery is on the frame-loop thread.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/input/EventData.h"

namespace engine {

enum class PointerPhase { Down, Move, Up, Scroll };

struct PointerInput {
    int id = 0;
    PointerPhase phase = PointerPhase::Down;
    Vector2 position;
    Vector2 scroll;
    bool ctrl = false;  // scroll: Ctrl held
};

class EventSystem {
public:
    static EventSystem& Current();
    // Canvases hold the per-frame hook while any is enabled.
    static void Retain();
    static void Release();
    static CallbackList<void(const KeyEventData&)>& onUnhandledKey();

    float pixelDragThreshold = 10;  // pixels
    double clickInterval = 0.3;     // seconds between presses counted as one multi-click

    void EnqueuePointer(const PointerInput& in);
    void EnqueueKey(const KeyEventData& k);
    void EnqueueText(const std::string& utf8);
    // Delivers everything queued (the hook calls it; tests may too).
    void Process();
    // Drops queued input and pointer state (tests).
    void Reset();

    // Every UI hit at a screen point, front first.
    std::vector<RaycastResult> RaycastAll(Vector2 screen);
    GameObject* RaycastTop(Vector2 screen);

    GameObject* currentSelectedGameObject() const { return _selected.get(); }
    void SetSelectedGameObject(GameObject* go);
    bool IsPointerOverGameObject(int pointerId = -1);
    // The data of a pointer that is down, or null.
    PointerEventData* GetPointerData(int pointerId);

    template <typename I>
    static GameObject* GetEventHandler(GameObject* go) {
        for (GameObject* g = go; g; g = g->parent())
            if (HasHandler<I>(g)) return g;
        return nullptr;
    }
    template <typename I>
    static bool HasHandler(GameObject* go) {
        if (!go || !go->activeInHierarchy()) return false;
        for (auto& c : go->components())
            if (!c->IsDestroyed() && c->enabled() && GameObject::As<I>(c.get())) return true;
        return false;
    }
    // Calls fn on every enabled component of `go` implementing I; false when there was none.
    template <typename I, typename Fn>
    static bool Execute(GameObject* go, Fn&& fn) {
        if (!go || !go->activeInHierarchy()) return false;
        auto comps = go->components();
        bool any = false;
        for (auto& c : comps) {
            if (c->IsDestroyed() || !c->enabled()) continue;
            if (auto* h = GameObject::As<I>(c.get())) {
                any = true;
                fn(*h);
            }
        }
        return any;
    }
    // Execute on the first element up from `go` that handles I; returns it (or null).
    template <typename I, typename Fn>
    static GameObject* ExecuteHierarchy(GameObject* go, Fn&& fn) {
        GameObject* target = GetEventHandler<I>(go);
        if (target) Execute<I>(target, fn);
        return target;
    }

private:
    std::vector<PointerInput> _pointerQueue;
    std::vector<std::pair<int, KeyEventData>> _keyQueue;  // order shared with text via _order
    struct Queued {
        int kind;  // 0 pointer, 1 key, 2 text
        size_t index;
    };
    std::vector<Queued> _order;
    std::vector<std::string> _textQueue;
    std::map<int, PointerEventData> _pointers;
    struct LastClick {
        WeakRef<GameObject> press;
        double time = -1e9;
        int count = 0;
    };
    std::map<int, LastClick> _lastClick;
    WeakRef<GameObject> _selected;
    // Handlers may switch the last canvas off while Process runs (and holds pointer state):
    // the reset that follows waits until Process is done.
    int _processing = 0;
    bool _resetPending = false;

    void ProcessPointer(const PointerInput& in);
    void HandleEnterExit(PointerEventData& d, GameObject* newEnter);
    void ProcessMove(PointerEventData& d, Vector2 pos, GameObject* over);
};

}  // namespace engine
