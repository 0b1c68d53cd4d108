// links: botblocks_shell
// Composite formats come from scripts and language packs: any text must format without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/DebugUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string f(reinterpret_cast<const char*>(data), size);
    (void)shell::DebugUtil::Format(f, 1, -2, 3.5f, "text", static_cast<unsigned char>(0xAB), true, int64_t(-9));
    return 0;
}
