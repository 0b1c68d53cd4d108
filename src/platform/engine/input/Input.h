#pragma once
// Input: pointer, key and text input from SDL (mouse, touch, keyboard, text input) or injected
// by tests, handed to the EventSystem in order; plus the per-frame pointer state views read
// (GetMouseButtonDown(0) is true during the frame in which a primary press is delivered).
//
// Injected positions are screen pixels with the origin at the bottom-left (y up). The mouse is
// pointer -1; touches are 0, 1, ... The primary pointer is the mouse or touch 0.
#include <string>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/input/EventData.h"

namespace engine {

class Input {
public:
    static void InjectPointerDown(Vector2 screen, int pointerId = 0);
    static void InjectPointerMove(Vector2 screen, int pointerId = 0);
    static void InjectPointerUp(Vector2 screen, int pointerId = 0);
    static void InjectScroll(Vector2 screen, Vector2 delta, bool ctrl = false);
    static void InjectKey(KeyCode key, bool ctrl = false, bool shift = false);
    static void InjectText(const std::string& utf8);
    // A key released, by the platform's key name ("Escape", "AC Back", "A"): passed at once to
    // onKeyUp's listeners (the shell's KeyEvent). SDL key releases arrive here.
    static void InjectKeyUp(const std::string& keyName);
    static CallbackList<void(const std::string& keyName)>& onKeyUp();
    // The application going to the background (true) or coming back (false): the platform's
    // background/foreground events (mobile); a minimised desktop window keeps running and is no
    // pause. Listeners hear changes only.
    static void InjectApplicationPause(bool paused);
    static CallbackList<void(bool paused)>& onApplicationPause();
    static bool applicationPaused();

    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static bool GetMouseButton(int button);
    static Vector2 mousePosition();
    static int touchCount();

    // Desktop: reads all pending SDL events; false once the window asked to close.
    static bool PollSdlEvents();
    // Translates one SDL_Event (given as const SDL_Event*).
    static void HandleSdlEvent(const void* sdlEvent);

    // Clipboard: SDL's when video is running, else a process-local one (tests).
    static std::string GetClipboardText();
    static void SetClipboardText(const std::string& text);
    // Asks the platform for text input (on-screen keyboard, IME) while an input field edits.
    static void SetTextInputActive(bool active);
    static bool textInputActive();

    // Clears pointer state (tests).
    static void Reset();
};

}  // namespace engine
