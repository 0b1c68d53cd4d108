#pragma once
// One resource file of a firmware package, as its version file lists it.
#include <cstdint>
#include <string>

namespace firmware {

// Language of a controller resource file (and of the robot's resources).
enum class FirmwareLanguageType : int { None = -1, Chinese = 0, English = 1, Universal = 2 };

struct FirmwareUpgradeStruct {
    FirmwareLanguageType firmwareLanguageType = FirmwareLanguageType::None;
    std::string path;      // relative to the package root, as the key in the version file
    std::string fileName;  // the part of path after its last "/"
    uint32_t crc = 0;
    uint32_t fileSize = 0;  // bytes

    friend bool operator==(const FirmwareUpgradeStruct&, const FirmwareUpgradeStruct&) = default;
};

}  // namespace firmware
