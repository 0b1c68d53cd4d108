#pragma once
#include <memory>
#include <string>

#include "platform/engine/assets/AssetBundle.h"

namespace resources {

// A bundle kept open because another bundle depends on it.
struct AssetBundleObj {
    std::string subPath;      // bundle file name
    std::string dependerPath; // the bundle that needed it
    std::shared_ptr<engine::AssetBundle> assetBundle;
};

}  // namespace resources
