#pragma once
// SafeFileName: checks a name typed by the user (a project or download name) before it becomes a
// file name inside one directory. Refused: the empty name, "." and any name containing "..", a
// path separator ('/' or '\'), or a NUL byte, because each would make the path name a different
// file or directory than intended. Everything else (spaces, non-ASCII) is kept as typed.
#include <string>
#include <string_view>

namespace program {

class SafeFileName {
public:
    // "" when the name may be used, otherwise the reason it is refused.
    static std::string Check(std::string_view name);
    static bool IsSafe(std::string_view name) { return Check(name).empty(); }
};

}  // namespace program
