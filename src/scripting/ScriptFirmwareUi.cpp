/*
 * Prompts try their script function first and fall back to the built-in one when it returns false;
 * views go straight to the built-in one.
 */
#include "scripting/ScriptFirmwareUi.h"

namespace scripting {

void ScriptFirmwareUi::OpenPopup(const std::string& title, const std::string& msg, firmware::PopupType type,
                                 std::function<void()> ok, std::function<void()> cancel) {
    // The callbacks are passed by const reference here, so they are still whole when the fallback
    // takes them over by move.
    if (!_open(title, msg, static_cast<int>(type), ok, cancel))
        _fallback.OpenPopup(title, msg, type, std::move(ok), std::move(cancel));
}

void ScriptFirmwareUi::ClosePopup() {
    if (!_close()) _fallback.ClosePopup();
}

void ScriptFirmwareUi::Toast(const std::string& msg) {
    if (!_toast(msg)) _fallback.Toast(msg);
}

engine::GameObject* ScriptFirmwareUi::OpenView(const std::string& path) { return _fallback.OpenView(path); }

void ScriptFirmwareUi::CloseView(const std::string& path) { _fallback.CloseView(path); }

}  // namespace scripting
