/*
 * Builds 40-byte records as byte vectors and joins them into download files for the tests. The
 * builders start from a zeroed record, write their fields at fixed offsets and end with Fix, so
 * the checksum covers the final bytes. Name and Sound start from a Command record, write text over
 * its parameters and fix the sum again. The examples combine these parts into whole programs.
 */
#pragma once
// Builds download records byte by byte from the record layout, independently of the compiler,
// so the robot's reader is checked against the layout itself.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace simtest {

using Record = std::vector<uint8_t>;

// Sums bytes 4 to 39 and stores the result low byte first: 0x0123 puts 0x23 at 2 and 0x01 at 3.
// Any later change to those bytes needs another call.
inline void Fix(Record& r) {
    unsigned sum = 0;
    for (size_t i = 4; i < 40; ++i) sum += r[i];
    r[2] = uint8_t(sum & 0xFF);
    r[3] = uint8_t((sum >> 8) & 0xFF);
}

// Shifting out the bytes gives low byte first on any host, whatever its own byte order.
inline void SetFloat(Record& r, size_t at, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i) r[at + size_t(i)] = uint8_t(u >> (8 * i));
}

inline Record Header() {
    Record r(40, 0);
    r[0] = 0x55, r[1] = 0xAA, r[6] = 'A', r[7] = 'P', r[34] = 6;
    Fix(r);
    return r;
}

struct P {
    uint8_t type = 0;
    float value = 0;
};

inline Record Command(uint16_t index, uint16_t function, P p1 = {}, P p2 = {}, P p3 = {}, P p4 = {}, int slot = -1) {
    Record r(40, 0);
    r[0] = 0x55, r[1] = 0xAA, r[6] = 'C', r[7] = 'D';
    r[4] = uint8_t(index), r[5] = uint8_t(index >> 8);
    r[34] = uint8_t(index + 1);
    r[8] = uint8_t(function), r[9] = uint8_t(function >> 8);
    P ps[4] = {p1, p2, p3, p4};
    for (size_t i = 0; i < 4; ++i) {
        // Each parameter takes five bytes, a type and a float, so the four start at 10, 15, 20 and
        // 25 and end just before the slot at 30.
        r[10 + i * 5] = ps[i].type;
        SetFloat(r, 11 + i * 5, ps[i].value);
    }
    // The default of -1 leaves both bytes zero, the same bytes as slot 0.
    if (slot >= 0) r[30] = uint8_t(slot), r[31] = uint8_t(slot >> 8);
    Fix(r);
    return r;
}

inline Record Name(const std::string& name) {
    Record r = Command(0, 0);
    for (size_t i = 0; i < name.size() && 10 + i < 40; ++i) r[10 + i] = uint8_t(name[i]);
    Fix(r);
    return r;
}

inline Record Sound(uint16_t index, const std::string& name) {
    Record r = Command(index, 570);
    for (size_t i = 0; i < name.size() && 11 + i < 40; ++i) r[11 + i] = uint8_t(name[i]);
    Fix(r);
    return r;
}

inline Record End(uint16_t index) {
    Record r(40, 0);
    r[0] = 0x55, r[1] = 0xAA, r[6] = 'E', r[7] = 'D', r[8] = 0x55;
    r[4] = uint8_t(index), r[5] = uint8_t(index >> 8);
    r[34] = uint8_t(index + 1);
    Fix(r);
    return r;
}

inline P V(float v) { return {0, v}; }
inline P Slot(int s) { return {1, float(s)}; }

inline std::vector<uint8_t> File(const std::vector<Record>& records) {
    std::vector<uint8_t> out;
    for (const auto& r : records) out.insert(out.end(), r.begin(), r.end());
    return out;
}

// Worked example 1: move; if distance(ahead) < 20 then stop; wait 1 s.
inline std::vector<uint8_t> Example1() {
    return File({Header(), Name("Program"), Command(1, 560, V(0), V(50)), Command(2, 0, V(0), {}, {}, {}, 0),
                 Command(3, 21, Slot(0), V(20), V(60), {}, 1), Command(4, 22, Slot(1), V(5), V(6)), Command(5, 563),
                 Command(6, 3, V(1)), End(7)});
}

// Worked example 2: repeat 3 times { rotate }.
inline std::vector<uint8_t> Example2() {
    // Record 6 steps back to 2, not 1, so the counter in slot 0 is not set to zero again.
    return File({Header(), Name("Program"), Command(1, 21, V(0), V(0), V(43), {}, 0),
                 Command(2, 21, Slot(0), V(3), V(60), {}, 1), Command(3, 22, Slot(1), V(4), V(7)),
                 Command(4, 561, V(0), V(25)), Command(5, 21, Slot(0), V(1), V(43), {}, 0), Command(6, 24, V(2)),
                 End(7)});
}

// Worked example 4: repeat until touched { move }; stop.
inline std::vector<uint8_t> Example4() {
    return File({Header(), Name("Program"), Command(1, 0, {}, {}, {}, {}, 0), Command(2, 22, Slot(0), V(5), V(3)),
                 Command(3, 560, V(0), V(50)), Command(4, 24, V(1)), Command(5, 563), End(6)});
}

}  // namespace simtest
