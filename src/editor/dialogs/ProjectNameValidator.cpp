/*
 * Accepts or refuses single characters for the name fields, keeping no state.
 */
#include "editor/dialogs/ProjectNameValidator.h"

#include "platform/engine/core/Utf8.h"

namespace editor::dialogs {

char32_t ProjectNameValidator::ValidateProjectName(const std::string&, int, char32_t addedChar) {
    return IsSurrogate(addedChar) ? U'\0' : addedChar;
}

char32_t ProjectNameValidator::ValidateDownloadName(const std::string& text, int charIndex, char32_t addedChar) {
    // Checked before adding: at 19 units one more is accepted, at 20 none.
    if (engine::Utf16Length(text) >= DOWNLOAD_NAME_MAX_LENGTH) return U'\0';
    return ValidateProjectName(text, charIndex, addedChar);
}

}  // namespace editor::dialogs
