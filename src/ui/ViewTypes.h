#pragma once
// Enumerations shared by the views and their callers.
namespace ui {

// Drawing layers of views: UI is drawn by the UI camera, None (0) is not (a hidden view).
enum class LayerType : int { None = 0, UI = 5 };

// Buttons of a popup: none, OK and Cancel, or OK only.
enum class PopupType : int { None = 0, OkCancelType = 1, SureType = 2 };

}  // namespace ui
