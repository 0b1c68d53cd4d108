// links: botblocks_resources botblocks_shell botblocks_engine
// Manifests and version files come from the update server: any bytes must parse or be refused
// without a crash, and whatever parses must write back to bytes that parse the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "resources/ResUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        auto m = resources::ResUtil::ParseManifest(data, size);
        auto bytes = resources::ResUtil::GetBytesFromManifest(m);
        if (!bytes) __builtin_trap();
        auto again = resources::ResUtil::ParseManifest(bytes->data(), bytes->size());
        if (!again.SameAs(m)) __builtin_trap();
    } catch (const std::exception&) {
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& line : resources::ResUtil::SplitVersionLines(text)) {
        if (line.empty()) __builtin_trap();
        try {
            resources::ResUtil::GetVersionLineValue(line);
        } catch (const std::exception&) {
        }
    }
    return 0;
}
