/*
 * Splits each whole frame delivered by the wrapped reader into the fields of a RobotFrame, and
 * builds frames through the matching host function.
 */
#include "sim/FrameReader.h"

#include "platform/host/RobotFrames.h"

namespace sim {

std::vector<uint8_t> RobotFrame::Build(uint8_t machineType, uint8_t first, uint8_t second, uint8_t sequence,
                                       const std::vector<uint8_t>& body) {
    return hostactivity::BuildRobotFrame(machineType, first, second, sequence, body);
}

std::optional<RobotFrame> FrameReader::Next() {
    auto bytes = _reader.Next();
    if (!bytes) return std::nullopt;
    const auto& p = *bytes;
    RobotFrame f;
    f.machineType = p[4];
    f.first = p[5];
    f.second = p[6];
    f.sequence = p[10];
    // The body lies between the 11 leading bytes and the final checksum; a 12-byte frame, the
    // shortest, gives an empty one.
    f.body.assign(p.begin() + 11, p.end() - 1);
    return f;
}

}  // namespace sim
