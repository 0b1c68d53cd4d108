/*
 * Turns bytes that arrive in arbitrary pieces into checked frames. Append adds to the end of one
 * buffer, Next moves _start past frames and junk, and Compact reclaims the consumed front, so a
 * caller appends and then calls Next until it gives none. FrameAt is the single judge of what a
 * frame is, for the stream, the look-ahead and lone datagrams.
 */
#include "platform/host/RobotFrameReader.h"

#include <algorithm>
#include <cstdint>

namespace hostactivity {

namespace {
// Cannot clash with a real size, as the largest frame is 65535 + 4 bytes.
constexpr size_t INCOMPLETE = SIZE_MAX;
constexpr size_t HEADER = 4;  // marker and length
}  // namespace

// A limit outside 8..65535 is pulled in: 0 becomes 8, 100000 becomes 65535.
RobotFrameReader::RobotFrameReader(size_t maxLength, bool laterFrameResyncs)
    : _maxLength(std::clamp<size_t>(maxLength, 8, MAX_LENGTH)), _laterFrameResyncs(laterFrameResyncs) {}

void RobotFrameReader::Append(const uint8_t* data, size_t size) {
    Compact();
    _buf.insert(_buf.end(), data, data + size);
}

void RobotFrameReader::Clear() {
    _buf.clear();
    _buf.shrink_to_fit();
    _start = 0;
}

// Erasing shifts the unread bytes, so it waits until 4096 bytes or half the buffer are consumed;
// otherwise each small frame would move all that follows it.
void RobotFrameReader::Compact() {
    if (_start == 0) return;
    if (_start == _buf.size()) {
        _buf.clear();
        _start = 0;
    } else if (_start >= 4096 || _start * 2 >= _buf.size()) {
        _buf.erase(_buf.begin(), _buf.begin() + static_cast<std::ptrdiff_t>(_start));
        _start = 0;
    }
    // A long frame once read leaves no large buffer behind.
    if (_buf.capacity() > 2 * (_maxLength + HEADER) && _buf.size() < _buf.capacity() / 4) _buf.shrink_to_fit();
}

void RobotFrameReader::Skip(size_t n) {
    // Counts pieces, not bytes: skipping 50 junk bytes at once adds 1.
    ++_dropped;
    _start += n;
}

size_t RobotFrameReader::FrameAt(const uint8_t* p, size_t n) const {
    if (n < 2) return INCOMPLETE;
    if (p[0] != 0xAA || p[1] != 0x55) return 0;
    if (n < HEADER) return INCOMPLETE;
    size_t len = (size_t(p[2]) << 8) | p[3];
    // Tested before completeness, so an impossible length is rejected at once instead of waiting
    // for bytes.
    if (len < 8 || len > _maxLength) return 0;
    if (n < len + HEADER) return INCOMPLETE;
    uint8_t sum = 0;
    // For len 8 this sums bytes 0 to 10 and compares them with byte 11, the last of 12.
    for (size_t i = 0; i < len + 3; ++i) sum = uint8_t(sum + p[i]);
    return sum == p[len + 3] ? len + HEADER : 0;
}

std::optional<std::vector<uint8_t>> RobotFrameReader::Next() {
    for (;;) {
        const size_t avail = _buf.size() - _start;
        const uint8_t* p = _buf.data() + _start;
        size_t skip = 0;
        while (skip + 1 < avail && !(p[skip] == 0xAA && p[skip + 1] == 0x55)) ++skip;
        if (skip + 1 >= avail) {  // no marker: keep a last AA
            size_t keep = (avail > 0 && p[avail - 1] == 0xAA) ? 1 : 0;
            if (avail > keep) Skip(avail - keep);
            Compact();
            return std::nullopt;
        }
        if (skip > 0) {
            Skip(skip);
            continue;
        }
        size_t size = FrameAt(p, avail);
        if (size == 0) {
            // Only the marker is passed over, since a real frame may begin inside the rejected
            // bytes.
            Skip(2);
            continue;
        }
        if (size == INCOMPLETE) {
            // A whole good frame further on shows this marker began none.
            size_t later = 0;
            // 12 is the smallest whole frame, length 8 plus the 4 header bytes.
            for (size_t m = 2; _laterFrameResyncs && m + 12 <= avail && later == 0; ++m) {
                if (p[m] != 0xAA || p[m + 1] != 0x55) continue;
                size_t s = FrameAt(p + m, avail - m);
                if (s != 0 && s != INCOMPLETE) later = m;
            }
            if (later == 0) return std::nullopt;
            Skip(later);
            continue;
        }
        // Copied before Compact(), which may move the bytes p points at.
        std::vector<uint8_t> frame(p, p + size);
        _start += size;
        Compact();
        return frame;
    }
}

std::vector<std::vector<uint8_t>> RobotFrameReader::DatagramParts(std::vector<uint8_t> datagram, size_t maxLength,
                                                                  uint64_t* dropped) {
    std::vector<std::vector<uint8_t>> out;
    if (dropped) *dropped = 0;
    if (datagram.empty()) return out;
    if (datagram.size() < 2 || datagram[0] != 0xAA || datagram[1] != 0x55) {
        out.push_back(std::move(datagram));
        return out;
    }
    RobotFrameReader r(maxLength, false);
    size_t first = r.FrameAt(datagram.data(), datagram.size());
    // A good first frame lets the datagram move on whole, without passing through the reader's
    // buffer.
    if (first != 0 && first != INCOMPLETE) {
        out.push_back(std::move(datagram));
        return out;
    }
    r.Append(datagram);
    while (auto f = r.Next()) out.push_back(std::move(*f));
    // What is left can never be completed.
    if (dropped) *dropped = r.dropped() + (r.buffered() > 0 ? 1 : 0);
    return out;
}

}  // namespace hostactivity
