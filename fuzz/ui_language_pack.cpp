// links: botblocks_ui botblocks_resources botblocks_shell botblocks_engine
// Language packs arrive with hot updates: any bytes must parse without a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "ui/LocalizationPack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto pack = ui::LocalizationPack::Parse(std::span<const uint8_t>(data, size));
    for (const auto& [key, text] : pack.texts()) (void)pack.Find(key);
    return 0;
}
