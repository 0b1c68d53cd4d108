/*
 * Builds instruction trees in one expression and encodes the records a test expects from them. The
 * builders nest, so a program reads as Program({Move(0, 50), Wait(1)}), and a null part stands for
 * an empty place in a block. Expected records are written as Rec values and turned into 40 bytes
 * by Encode, which repeats the layout by hand and calls nothing from the compiler, so a mistake
 * there cannot hide in both sides of a comparison.
 */
#pragma once
// Small builders for instruction trees and an independent encoder of expected records, shared by
// the download and tools suites.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "program/ActionInstructions.h"
#include "program/ControlInstructions.h"
#include "program/OperatorInstructions.h"
#include "program/SensorInstructions.h"

namespace bbtest::tree {

using program::InstructionPtr;

// The builders below create their nodes through this one call.
template <typename T>
std::shared_ptr<T> Make() {
    return program::Instruction::Create<T>();
}

// Links the items as one chain; answers the first (none for an empty list).
inline InstructionPtr Chain(std::initializer_list<InstructionPtr> items) {
    InstructionPtr first, prev;
    for (const auto& i : items) {
        // Links by changing the items themselves, so one item must not be put in two chains. The
        // last item keeps the follower it already had. A null item cuts the chain, because the
        // item after it has nothing to be linked to.
        if (prev) prev->subsequentInstruction = i;
        if (!first) first = i;
        prev = i;
    }
    return first;
}

// An empty list leaves the main block without a follower, which compiles to header, name and end.
inline std::shared_ptr<program::MainProgramInstruction> Program(std::initializer_list<InstructionPtr> items) {
    auto m = Make<program::MainProgramInstruction>();
    m->subsequentInstruction = Chain(items);
    return m;
}

// Direction becomes the first parameter and speed the second. Move(0, 0) therefore gives a record
// whose parameters are all zero, and an expected Rec can leave them out.
inline InstructionPtr Move(int direction, int speed) {
    auto m = Make<program::MovementInstuction>();
    m->direction = direction;
    m->speed = speed;
    return m;
}

// Tests that compare the bytes pass 0, 0; with the defaults the speed of 25 would have to appear
// in the expected record.
inline InstructionPtr Rotate(int direction = 0, int speed = 25) {
    auto m = Make<program::RotateInstruction>();
    m->direction = direction;
    m->speed = speed;
    return m;
}

inline InstructionPtr StopMove() { return Make<program::StopMovementInstruction>(); }

inline InstructionPtr Wait(float seconds) {
    auto w = Make<program::WaitTimeInstruction>();
    w->waitTime = seconds;
    return w;
}

inline InstructionPtr Distance(int direction = 0) {
    auto d = Make<program::ObstaclesDistanceInstruction>();
    d->direction = direction;
    return d;
}

// Has no parameters, so at the same index and slot its record has the same bytes as Distance(0). A
// direction other than 0 tells the two apart.
inline InstructionPtr Touch() { return Make<program::FeelTouchInstruction>(); }

// A less-than comparison; a reporter given for an operand is plugged into that slot.
inline InstructionPtr Less(InstructionPtr a, float typedA, InstructionPtr b, float typedB) {
    auto c = Make<program::CompareLessThanInstruction>();
    c->operand1Instruction = std::move(a);
    // Kept even when a reporter is plugged in: it is the value used if that reporter gives no
    // result.
    c->operandA = typedA;
    c->operand2Instruction = std::move(b);
    c->operandB = typedB;
    return c;
}

// A null condition or branch is allowed and gives a block that the compiler leaves out.
inline InstructionPtr If(InstructionPtr condition, InstructionPtr then) {
    auto i = Make<program::IfInstruction>();
    i->ifConditionInstruction = std::move(condition);
    i->ifTrueInstruction = std::move(then);
    return i;
}

inline InstructionPtr IfElse(InstructionPtr condition, InstructionPtr then, InstructionPtr otherwise) {
    auto i = Make<program::IfElseInstruction>();
    i->ifConditionInstruction = std::move(condition);
    i->ifTrueInstruction = std::move(then);
    i->ifFalseInstruction = std::move(otherwise);
    return i;
}

inline InstructionPtr RepeatTimes(int times, InstructionPtr body) {
    auto r = Make<program::RepeatTimesInstruction>();
    r->times = times;
    r->loopInstruction = std::move(body);
    return r;
}

// The body runs while the condition is false; true leaves the loop.
inline InstructionPtr RepeatUntil(InstructionPtr condition, InstructionPtr body) {
    auto r = Make<program::RepeatUntilInstruction>();
    r->ifConditionInstruction = std::move(condition);
    r->loopInstruction = std::move(body);
    return r;
}

inline InstructionPtr WaitUntil(InstructionPtr condition) {
    auto w = Make<program::WaitUntilInstruction>();
    w->ifConditionInstruction = std::move(condition);
    return w;
}

// ---- expected records, encoded here independently of the code under test ----

struct P {
    // 0 means that value is the number itself, 1 that it names the slot to read.
    int type = 0;
    // Slot numbers and jump targets are stored as floats too: P{1, 2} is slot 2, written as 2.0f.
    float value = 0;
};

// Fields left out stay zero, as in {"CD", 5, kStop}. For "AP" Encode reads the kind alone.
struct Rec {
    std::string kind;  // "AP", "CD", "ED"
    int index = 0;
    int function = 0;
    std::array<P, 4> p{};
    // Records that save nothing also carry 0 here, so 0 does not mean that there is no slot.
    int slot = 0;
};

inline std::array<uint8_t, 40> Encode(const Rec& r) {
    std::array<uint8_t, 40> b{};
    b[0] = 0x55;
    b[1] = 0xAA;
    b[6] = static_cast<uint8_t>(r.kind[0]);
    b[7] = static_cast<uint8_t>(r.kind[1]);
    if (r.kind == "AP") {
        b[34] = 6;
    } else {
        b[4] = static_cast<uint8_t>(r.index & 0xFF);
        b[5] = static_cast<uint8_t>((r.index >> 8) & 0xFF);
        // One byte, so it wraps: index 255 gives 0.
        b[34] = static_cast<uint8_t>((r.index + 1) & 0xFF);
        if (r.kind == "ED") {
            b[8] = 0x55;
        } else {
            b[8] = static_cast<uint8_t>(r.function & 0xFF);
            b[9] = static_cast<uint8_t>((r.function >> 8) & 0xFF);
            // A parameter takes five bytes, one for the type and four for the value, so the fourth
            // ends at byte 29, just before the slot.
            const int offsets[4] = {10, 15, 20, 25};
            for (int i = 0; i < 4; ++i) {
                b[offsets[i]] = static_cast<uint8_t>(r.p[i].type);
                // Speed 50 becomes the bytes 00 00 48 42.
                std::memcpy(&b[offsets[i] + 1], &r.p[i].value, 4);  // little-endian host
            }
            b[30] = static_cast<uint8_t>(r.slot & 0xFF);
            b[31] = static_cast<uint8_t>((r.slot >> 8) & 0xFF);
        }
    }
    // The checksum covers bytes 4 to 39 and is stored low byte first. For the header that is 41 +
    // 50 + 06 = 97 in hex, so the record starts 55,AA,97,00. At most 36 times 255 = 9180 can come
    // up, which fits in two bytes.
    unsigned sum = 0;
    for (int i = 4; i < 40; ++i) sum += b[i];
    b[2] = static_cast<uint8_t>(sum & 0xFF);
    b[3] = static_cast<uint8_t>(sum >> 8);
    return b;
}

// The program name record of `name` (ASCII names only).
inline std::array<uint8_t, 40> NameRecord(const std::string& name) {
    Rec r{"CD", 0};
    auto b = Encode(r);
    // The name lies over the parameter bytes 10 to 29, so it must be no longer than 20 characters
    // to stay clear of the slot.
    for (size_t i = 0; i < name.size(); ++i) b[10 + i] = static_cast<uint8_t>(name[i]);
    // Summed again because Encode did its sum before the name was put in. Starting at byte 4 keeps
    // the old checksum out of the new one.
    unsigned sum = 0;
    for (int i = 4; i < 40; ++i) sum += b[i];
    b[2] = static_cast<uint8_t>(sum & 0xFF);
    b[3] = static_cast<uint8_t>(sum >> 8);
    return b;
}

inline std::string Hex(const uint8_t* b, size_t n) {
    static const char* d = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        if (i) s += ',';
        // High half of the byte first, so 0x97 reads as 97.
        s += d[b[i] >> 4];
        s += d[b[i] & 15];
    }
    return s;
}

}  // namespace bbtest::tree
