#pragma once
#include <string>

namespace resources {

// Paths in the packaged data directory without the platform directory.
class ResPath {
public:
    // S/subPath.
    static std::string GetPackagedPath(const std::string& subPath);
};

}  // namespace resources
