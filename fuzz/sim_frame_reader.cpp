// links: botblocks_sim
// The robot's frame reader cuts frames out of whatever a peer sends: any byte stream, cut at any
// place, must give the same frames without a crash, and every frame it gives must be consistent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "sim/FrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::FrameReader whole, pieces;
    whole.Append(data, size);
    std::vector<std::vector<uint8_t>> a, b;
    while (auto f = whole.Next()) a.push_back(f->body);
    // The same bytes in pieces of 1 to 7 bytes.
    size_t at = 0, step = size ? (data[0] % 7) + 1 : 1;
    while (at < size) {
        size_t n = std::min(step, size - at);
        pieces.Append(data + at, n);
        at += n;
        while (auto f = pieces.Next()) {
            if (f->body.size() > 65527) std::abort();
            b.push_back(f->body);
        }
    }
    if (a != b) std::abort();
    return 0;
}
