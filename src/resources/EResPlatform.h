#pragma once
// Platform directory of every device and server resource path; a value's name is the directory.
#include <string>

namespace resources {

enum class EResPlatform { unknown = 0, standalonewindows = 1, iOS = 2, android = 3, webplayer = 4, standaloneosx = 5 };

inline std::string ToString(EResPlatform p) {
    switch (p) {
        case EResPlatform::unknown: return "unknown";
        case EResPlatform::standalonewindows: return "standalonewindows";
        case EResPlatform::iOS: return "iOS";
        case EResPlatform::android: return "android";
        case EResPlatform::webplayer: return "webplayer";
        case EResPlatform::standaloneosx: return "standaloneosx";
    }
    return "unknown";
}

// The platform of a directory name; unknown when none matches.
inline EResPlatform ParseResPlatform(const std::string& name) {
    for (int i = 0; i <= 5; ++i)
        if (ToString(static_cast<EResPlatform>(i)) == name) return static_cast<EResPlatform>(i);
    return EResPlatform::unknown;
}

}  // namespace resources
