/*
 * Tests a name against the refusal rules in turn and answers the reason for the first one broken.
 */
#include "program/SafeFileName.h"

namespace program {

std::string SafeFileName::Check(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return "the name \"" + std::string(name) + "\" contains a path separator";
    // A substring test: "a..b" is refused, while "a.b" and ".a" pass.
    if (name == "." || name.find("..") != std::string_view::npos)
        return "the name \"" + std::string(name) + "\" contains \"..\"";
    if (name.find('\0') != std::string_view::npos) return "the name contains a NUL character";
    return "";
}

}  // namespace program
