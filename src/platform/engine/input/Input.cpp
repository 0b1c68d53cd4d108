/*
 * Turns SDL events into engine input and keeps a small state that game code can poll.
 * HandleSdlEvent converts positions to a bottom-left origin and calls the Inject methods, which
 * also serve callers without SDL. Pointer, key-down and text input is queued in EventSystem and
 * reaches handlers when that processes its queue; key-up and pause listeners are called at once.
 * Button and position state in g changes at injection, with presses and releases stamped with the
 * frame that will deliver them.
 */
#include "platform/engine/input/Input.h"

#include <SDL.h>

#include <set>

#include "platform/engine/input/EventSystem.h"
#include "platform/engine/render/Screen.h"
#include "platform/engine/time/FrameLoop.h"

namespace engine {

namespace {
struct State {
    std::set<int> down;
    // -1 stands for no press or release so far.
    int64_t downFrame = -1, upFrame = -1;
    Vector2 position;
    std::string clipboard;
    bool paused = false;
    bool textInput = false;
} g;

// The frame in which input given now is delivered.
int64_t DeliveryFrame() {
    // Between frames, at count 41, the answer is 42, the frame about to start; inside frame 41 it
    // is 41.
    auto& loop = FrameLoop::Main();
    return loop.clock().frameCount + (loop.InFrame() ? 0 : 1);
}

// The mouse and touch 0 both drive the polled mouse state; other touches reach it only through
// touchCount.
bool IsPrimary(int id) { return id == -1 || id == 0; }
}  // namespace

void Input::InjectPointerDown(Vector2 screen, int pointerId) {
    g.down.insert(pointerId);
    if (IsPrimary(pointerId)) {
        g.downFrame = DeliveryFrame();
        g.position = screen;
    }
    EventSystem::Current().EnqueuePointer({pointerId, PointerPhase::Down, screen, {}});
}

void Input::InjectPointerMove(Vector2 screen, int pointerId) {
    if (IsPrimary(pointerId)) g.position = screen;
    EventSystem::Current().EnqueuePointer({pointerId, PointerPhase::Move, screen, {}});
}

void Input::InjectPointerUp(Vector2 screen, int pointerId) {
    g.down.erase(pointerId);
    if (IsPrimary(pointerId)) {
        g.upFrame = DeliveryFrame();
        g.position = screen;
    }
    EventSystem::Current().EnqueuePointer({pointerId, PointerPhase::Up, screen, {}});
}

void Input::InjectScroll(Vector2 screen, Vector2 delta, bool ctrl) {
    EventSystem::Current().EnqueuePointer({-1, PointerPhase::Scroll, screen, delta, ctrl});
}

void Input::InjectKey(KeyCode key, bool ctrl, bool shift) { EventSystem::Current().EnqueueKey({key, ctrl, shift}); }

CallbackList<void(const std::string&)>& Input::onKeyUp() {
    static CallbackList<void(const std::string&)> list;
    return list;
}

// Listeners run inside this call, unlike key presses, which wait in the queue.
void Input::InjectKeyUp(const std::string& keyName) { onKeyUp().Invoke(keyName); }

CallbackList<void(bool)>& Input::onApplicationPause() {
    static CallbackList<void(bool)> list;
    return list;
}

void Input::InjectApplicationPause(bool paused) {
    if (g.paused == paused) return;
    // Set before the listeners run, so applicationPaused() already gives them the new value.
    g.paused = paused;
    onApplicationPause().Invoke(paused);
}

bool Input::applicationPaused() { return g.paused; }
void Input::InjectText(const std::string& utf8) { EventSystem::Current().EnqueueText(utf8); }

// A press and release injected between the same two frames get the same stamp: the next frame sees
// both down and up, though GetMouseButton is already false.
bool Input::GetMouseButtonDown(int button) { return button == 0 && g.downFrame == FrameLoop::Main().clock().frameCount; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && g.upFrame == FrameLoop::Main().clock().frameCount; }
bool Input::GetMouseButton(int button) { return button == 0 && (g.down.count(-1) || g.down.count(0)); }
Vector2 Input::mousePosition() { return g.position; }
int Input::touchCount() {
    int n = 0;
    for (int id : g.down)
        if (id >= 0) ++n;
    return n;
}

// Pause ends without a call to its listeners. The clipboard, the text input flag and events
// already queued in EventSystem stay.
void Input::Reset() {
    g.down.clear();
    g.downFrame = g.upFrame = -1;
    g.position = {};
    g.paused = false;
}

namespace {
// None makes the caller drop the key press; typed characters arrive separately as text input.
KeyCode MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_DELETE: return KeyCode::Delete;
        case SDLK_LEFT: return KeyCode::Left;
        case SDLK_RIGHT: return KeyCode::Right;
        case SDLK_UP: return KeyCode::Up;
        case SDLK_DOWN: return KeyCode::Down;
        case SDLK_HOME: return KeyCode::Home;
        case SDLK_END: return KeyCode::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_a: return KeyCode::A;
        case SDLK_c: return KeyCode::C;
        case SDLK_v: return KeyCode::V;
        case SDLK_x: return KeyCode::X;
        case SDLK_y: return KeyCode::Y;
        case SDLK_z: return KeyCode::Z;
        default: return KeyCode::None;
    }
}
}  // namespace

void Input::HandleSdlEvent(const void* ev) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(ev);
    // SDL counts y from the top, the engine from the bottom: at height 1080, y 100 becomes 980.
    const float h = static_cast<float>(Screen::height()), w = static_cast<float>(Screen::width());
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            // SDL can also report a touch as a mouse event. Those are skipped, or one tap would
            // arrive twice, as pointer -1 and as a finger.
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                InjectPointerDown({static_cast<float>(e.button.x), h - e.button.y}, -1);
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                InjectPointerUp({static_cast<float>(e.button.x), h - e.button.y}, -1);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID) InjectPointerMove({static_cast<float>(e.motion.x), h - e.motion.y}, -1);
            break;
        case SDL_MOUSEWHEEL: {
            // The pointer position is taken from SDL's current mouse state, as the wheel fields
            // used here hold just the scroll amounts.
            int mx, my;
            SDL_GetMouseState(&mx, &my);
            InjectScroll({static_cast<float>(mx), h - my}, {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)},
                         (SDL_GetModState() & KMOD_CTRL) != 0);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger coordinates run from 0 to 1: (0.25, 0.25) on 1920 by 1080 gives (480, 810).
            Vector2 p{e.tfinger.x * w, h - e.tfinger.y * h};
            // Keeping the low 15 bits makes the id fit an int and never negative, so it cannot be
            // taken for the mouse's -1; 65539 becomes 3.
            int id = static_cast<int>(e.tfinger.fingerId & 0x7FFF);
            if (e.type == SDL_FINGERDOWN) InjectPointerDown(p, id);
            else if (e.type == SDL_FINGERUP) InjectPointerUp(p, id);
            else InjectPointerMove(p, id);
            break;
        }
        case SDL_KEYDOWN: {
            KeyCode k = MapKey(e.key.keysym.sym);
            if (k != KeyCode::None) InjectKey(k, (e.key.keysym.mod & KMOD_CTRL) != 0, (e.key.keysym.mod & KMOD_SHIFT) != 0);
            break;
        }
        case SDL_KEYUP:
            // SDL returns an empty name for a key it has no name for; such releases are not
            // reported.
            if (const char* name = SDL_GetKeyName(e.key.keysym.sym); name && *name) InjectKeyUp(name);
            break;
        case SDL_TEXTINPUT:
            InjectText(e.text.text);
            break;
        // A minimised desktop window is not a pause: the app and its transfers keep running.
        case SDL_APP_WILLENTERBACKGROUND:
            InjectApplicationPause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            InjectApplicationPause(false);
            break;
        default:
            break;
    }
}

// Drains the whole SDL queue even after a quit event, then returns false if there was one.
bool Input::PollSdlEvents() {
    bool keep = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) keep = false;
        HandleSdlEvent(&e);
    }
    return keep;
}

std::string Input::GetClipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        // SDL allocates this text, so it is copied and then released with SDL_free.
        char* t = SDL_GetClipboardText();
        std::string s = t ? t : "";
        SDL_free(t);
        return s;
    }
    return g.clipboard;
}

void Input::SetClipboardText(const std::string& text) {
    // Kept here as well, so copy and paste work without SDL video.
    g.clipboard = text;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(text.c_str());
}

void Input::SetTextInputActive(bool active) {
    // Recorded before the SDL check, so textInputActive() answers correctly without a window too.
    g.textInput = active;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (active) SDL_StartTextInput();
    else SDL_StopTextInput();
}

bool Input::textInputActive() { return g.textInput; }

}  // namespace engine
