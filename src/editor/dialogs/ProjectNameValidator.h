#pragma once
// ProjectNameValidator: the per-character rules of the project and download name fields (the
// input field asks for every typed or pasted character). Lengths count UTF-16 code units.
#include <string>

namespace editor::dialogs {

class ProjectNameValidator {
public:
    static constexpr size_t DOWNLOAD_NAME_MAX_LENGTH = 20;

    // A surrogate half, or a character that needs a surrogate pair (emoji and everything else
    // outside the basic plane).
    static bool IsSurrogate(char32_t c) { return (c >= 0xD800 && c <= 0xDFFF) || c >= 0x10000; }
    // Project names: every character but surrogates. Answers the character, or 0 to refuse it.
    static char32_t ValidateProjectName(const std::string& text, int charIndex, char32_t addedChar);
    // Download names: as project names, and nothing more once the text has 20 characters.
    static char32_t ValidateDownloadName(const std::string& text, int charIndex, char32_t addedChar);
};

}  // namespace editor::dialogs
