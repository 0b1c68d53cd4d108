/*
 * Turns compiler type names into readable ones, falling back to the raw name when demangling
 * fails.
 */
#include "platform/engine/core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string DemangledName(const std::type_info& info) {
    int status = 0;
    // __cxa_demangle allocates with malloc, so the buffer must be released with free.
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(info.name(), nullptr, nullptr, &status),
                                               std::free);
    return status == 0 && out ? std::string(out.get()) : std::string(info.name());
}

std::string ShortClassName(const std::type_info& info) {
    std::string full = DemangledName(info);
    // Drop template arguments, then the namespace.
    int depth = 0;
    // Arguments go first because they may contain "::" themselves: "a::Box<b::Item>" becomes
    // "a::Box", then "Box".
    std::string plain;
    for (char c : full) {
        if (c == '<') ++depth;
        if (depth == 0) plain += c;
        if (c == '>') --depth;
    }
    auto pos = plain.rfind("::");
    return pos == std::string::npos ? plain : plain.substr(pos + 2);
}

}  // namespace engine
