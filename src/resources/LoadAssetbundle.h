#pragma once
// LoadAssetbundle: one queued asynchronous asset load (a value record).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/engine/core/Object.h"

namespace resources {

struct LoadAssetbundle {
    std::string assetbundlePath;  // bundle sub-path
    std::string path;             // the asset path asked for
    std::function<void(const std::string&, std::shared_ptr<engine::Object>)> loadAction;
    std::type_index type = typeid(void);
    uint8_t _prior = 0;
    uint8_t Prior() const { return _prior; }
};

}  // namespace resources
