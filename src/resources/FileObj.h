#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/Object.h"

namespace resources {

// A fetched whole file.
class FileObj : public engine::Object {
public:
    std::vector<uint8_t> bytes;  // a copy of the reply
    std::string text;            // the reply as text
};

}  // namespace resources
