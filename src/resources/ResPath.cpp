/*
 * Joins a sub-path to the packaged data directory with one slash.
 */
#include "resources/ResPath.h"

#include "platform/engine/core/Paths.h"

namespace resources {

std::string ResPath::GetPackagedPath(const std::string& subPath) {
    return engine::Paths::PackagedDataPath() + "/" + subPath;
}

}  // namespace resources
