#pragma once
// Pointer and key event data, and the handler interfaces components implement to receive them.
// A pointer's data lives with the event system from press to release; handlers may change
// `pointerDrag` (a drag handed to another element continues there).
#include <string>

#include "platform/engine/scene/Component.h"
#include "platform/engine/scene/GameObject.h"
#include "platform/engine/scene/WeakRef.h"
#include "platform/engine/core/Geometry.h"

namespace engine {

class Graphic;
class Camera;

struct RaycastResult {
    WeakRef<GameObject> gameObject;
    Graphic* graphic = nullptr;  // valid during the event only
    Vector3 worldPosition;
    Vector2 screenPosition;
    int sortingOrder = 0;
    bool isValid() const { return gameObject.get() != nullptr; }
};

struct PointerEventData {
    int pointerId = 0;         // -1 mouse, 0.. touches
    Vector2 position;          // screen pixels, origin bottom-left
    Vector2 delta;             // since the last event of this pointer
    Vector2 pressPosition;
    Vector2 scrollDelta;
    bool ctrlKey = false;      // scroll events: Ctrl held (zoom instead of pan)
    int clickCount = 0;
    double clickTime = 0;      // unscaled seconds of the last press
    bool dragging = false;
    bool eligibleForClick = false;
    bool useDragThreshold = true;
    bool used = false;
    WeakRef<GameObject> pointerEnter;
    WeakRef<GameObject> pointerPress;
    WeakRef<GameObject> rawPointerPress;
    WeakRef<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    Camera* pressEventCamera = nullptr;
    Camera* enterEventCamera = nullptr;
    bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
    void Use() { used = true; }
};

enum class KeyCode {
    None, Backspace, Delete, Left, Right, Up, Down, Home, End, Return, Escape, Tab, A, C, V, X, Y, Z
};

struct KeyEventData {
    KeyCode key = KeyCode::None;
    bool ctrl = false;
    bool shift = false;
};

class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IPointerEnterHandler { public: virtual ~IPointerEnterHandler() = default; virtual void OnPointerEnter(PointerEventData& e) = 0; };
class IPointerExitHandler { public: virtual ~IPointerExitHandler() = default; virtual void OnPointerExit(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
class IDropHandler { public: virtual ~IDropHandler() = default; virtual void OnDrop(PointerEventData& e) = 0; };
class IScrollHandler { public: virtual ~IScrollHandler() = default; virtual void OnScroll(PointerEventData& e) = 0; };
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; };
class IDeselectHandler { public: virtual ~IDeselectHandler() = default; virtual void OnDeselect() = 0; };
class IKeyHandler { public: virtual ~IKeyHandler() = default; virtual void OnKeyDown(const KeyEventData& e) = 0; };
class ITextInputHandler { public: virtual ~ITextInputHandler() = default; virtual void OnTextInput(const std::string& utf8) = 0; };

}  // namespace engine
