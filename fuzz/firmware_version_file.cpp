// links: botblocks_firmware
// Firmware version files come with hot updates: any text must load or be refused (the tables
// then stay unloaded) without a crash. A file that loads lists every file entry under its own
// key, each entry's name is the part of its path after the last "/", the language lists hold
// only their language and the Universal files, and a path the firmware controller accepts never
// leaves the directory it is joined to.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "firmware/FirmwareUpgradeData.h"
#include "platform/engine/core/Console.h"
#include "protocol/MessageConf.h"
#include "resources/ResUtil.h"

using firmware::FirmwareLanguageType;
using firmware::FirmwareUpgradeData;

namespace {

std::string g_text;

void CheckPath(const std::string& p) {
    if (!resources::ResUtil::IsSafeSubPath(p)) return;
    auto n = std::filesystem::path("/root/hot").append(p).lexically_normal();
    auto rel = n.lexically_relative("/root/hot");
    if (rel.empty() || *rel.begin() == "..") __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Console::SetEnabled(false);
    protocol::MessageConf::SetMachineType(8);
    FirmwareUpgradeData::SetTextLoader([](const std::string&) { return g_text; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_text.assign(reinterpret_cast<const char*>(data), size);
    FirmwareUpgradeData::Clear();
    bool loaded = false;
    try {
        loaded = FirmwareUpgradeData::GetDatas() != nullptr;
    } catch (const std::runtime_error&) {
        // Refused: nothing may be half loaded.
        if (!FirmwareUpgradeData::Entries().empty()) __builtin_trap();
        return 0;
    }
    if (!loaded) {
        if (size != 0 || !FirmwareUpgradeData::Entries().empty()) __builtin_trap();
        return 0;
    }
    const auto& table = *FirmwareUpgradeData::GetDatas();
    for (const auto& e : FirmwareUpgradeData::Entries()) {
        auto it = table.find(e.path);
        if (it == table.end() || it->second.find('|') == std::string::npos) __builtin_trap();
        size_t slash = e.path.rfind('/');
        if (e.fileName != (slash == std::string::npos ? e.path : e.path.substr(slash + 1))) __builtin_trap();
        if (e.firmwareLanguageType == FirmwareLanguageType::None) __builtin_trap();
        CheckPath(e.path);
    }
    CheckPath(FirmwareUpgradeData::GetValue("bin_path"));
    for (int lang : {int(FirmwareLanguageType::Chinese), int(FirmwareLanguageType::English)}) {
        const auto& list = FirmwareUpgradeData::GetFirmwareUpgradeFiles(lang);
        if (list.size() > FirmwareUpgradeData::Entries().size()) __builtin_trap();
        for (const auto& e : list)
            if (int(e.firmwareLanguageType) != lang && e.firmwareLanguageType != FirmwareLanguageType::Universal)
                __builtin_trap();
    }
    return 0;
}
