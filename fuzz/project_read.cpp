// links: botblocks_program
// Project files come from the device's storage and from other people: any text must read to a
// project or a clear error without a crash, and a project that reads must rebuild its blocks,
// assemble, and write back in both forms (which read again to the same number of blocks).
// Read from a stream, every text must give what it gives read whole: the same refusal, or a
// project that writes the same flat text.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/engine/core/Console.h"
#include "program/ProjectFormat.h"
#include "program/ProjectWorkspace.h"

namespace {
size_t CountBlocks(const program::SerializableInstructionItemList& list) {
    size_t n = 0;
    for (const auto& i : list.serializableInstructionItemList)
        if (i) n += i->CountBlocks();
    return n;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Console::SetEnabled(false);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto r = program::ProjectJson::Read(text);
    std::istringstream in{std::string(text)};
    auto streamed = program::ProjectJson::Read(in);
    if (!!streamed.project != !!r.project || streamed.error != r.error) __builtin_trap();
    if (r.project && program::ProjectJson::WriteFlat(*streamed.project) != program::ProjectJson::WriteFlat(*r.project))
        __builtin_trap();
    if (!r.project) return 0;
    const size_t blocks = CountBlocks(*r.project);
    std::string error;
    if (auto ws = program::ProjectWorkspace::FromProject(*r.project, {}, &error)) (void)ws->AssembleMainProgram();
    auto flat = program::ProjectJson::Read(program::ProjectJson::WriteFlat(*r.project));
    if (!flat.project || CountBlocks(*flat.project) != blocks) __builtin_trap();
    auto any = program::ProjectJson::Read(program::ProjectJson::Write(*r.project));
    if (!any.project || CountBlocks(*any.project) != blocks) __builtin_trap();
    return 0;
}
