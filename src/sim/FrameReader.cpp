#include "sim/FrameReader.h"

#include "platform/host/RobotFrames.h"

namespace sim {

std::vector<uint8_t> RobotFrame::Build(uint8_t machineType, uint8_t first, uint8_t second, uint8_t sequence,
                                       const std::vector<uint8_t>& body) {
    return hostactivity::BuildRobotFrame(machineType, first, second, sequence, body);
}

void FrameReader::Append(const uint8_t* data, size_t size) {
    Compact();
    _buf.insert(_buf.end(), data, data + size);
}

void FrameReader::Compact() {
    if (_start > 0 && (_start >= 4096 || _start * 2 >= _buf.size())) {
        _buf.erase(_buf.begin(), _buf.begin() + long(_start));
        _start = 0;
    }
}

std::optional<RobotFrame> FrameReader::Next() {
    while (true) {
        size_t avail = _buf.size() - _start;
        const uint8_t* p = _buf.data() + _start;
        // Find a marker.
        size_t skip = 0;
        while (skip + 1 < avail && !(p[skip] == 0xAA && p[skip + 1] == 0x55)) ++skip;
        if (skip + 1 >= avail) {
            // Keep a trailing AA, which may be the first half of a marker.
            size_t keep = (avail > 0 && p[avail - 1] == 0xAA) ? 1 : 0;
            if (avail - keep > 0) ++_dropped;
            _start += avail - keep;
            Compact();
            return std::nullopt;
        }
        if (skip > 0) {
            ++_dropped;
            _start += skip;
            continue;
        }
        if (avail < 4) return std::nullopt;
        size_t len = (size_t(p[2]) << 8) | p[3];
        if (len < 8) {
            ++_dropped;
            _start += 2;  // not a frame: look for the next marker
            continue;
        }
        if (avail < len + 4) return std::nullopt;
        unsigned sum = 0;
        for (size_t i = 0; i < len + 3; ++i) sum += p[i];
        if (uint8_t(sum & 0xFF) != p[len + 3]) {
            ++_dropped;
            _start += 2;
            continue;
        }
        RobotFrame f;
        f.machineType = p[4];
        f.first = p[5];
        f.second = p[6];
        f.sequence = p[10];
        f.body.assign(p + 11, p + len + 3);
        _start += len + 4;
        Compact();
        return f;
    }
}

}  // namespace sim
