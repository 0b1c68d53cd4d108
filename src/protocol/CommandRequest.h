#pragma once
// CommandRequest: base of the live command and sensor requests of the four model families
// (Q0, Q12, Q3456, Q56). Body: messId (4 bytes, big-endian) by which the robot's ScratchReceive
// answer is matched, then each parameter of the class in field order:
//   B  one byte (the value's low 8 bits), I  4 bytes big-endian,
//   fileName  ASCII bytes (non-ASCII characters become 3F), content  UTF-8 bytes; no terminator.
// Parameters are passed through unchecked. Their code pairs come from config/message_pairs.json.
// Each class lists its parameters once (Parameters); that list both writes the body
// (Parse2Bytes) and reads it back (DecodeBody, the virtual robot's side: false when the body does
// not fit the class).
#include <cstdint>
#include <string>

#include "protocol/MBinaryWriter.h"
#include "protocol/MessageBase.h"

namespace protocol {

class CommandRequest : public MessageBase {
public:
    int messId = 0;

    CommandRequest() = default;
    explicit CommandRequest(int id) : messId(id) {}

    void Parse2Bytes() final;
    bool DecodeBody(const Bytes& body);
    // The message id of a command body; false when it is shorter than 4 bytes.
    static bool ReadMessId(const Bytes& body, int& messId);

protected:
    class CommandReader;

    // The walk over a class's parameters: writes each one, or reads it back from a body.
    // Ascii and Utf8 take the rest of the body when reading, so they come last.
    class Params {
    public:
        void B(int& v);
        void I(int& v);
        void Ascii(std::string& s);
        void Utf8(std::string& s);

    private:
        friend class CommandRequest;
        explicit Params(MBinaryWriter& w) : _w(&w) {}
        explicit Params(CommandReader& r) : _r(&r) {}
        MBinaryWriter* _w = nullptr;
        CommandReader* _r = nullptr;
        bool _ok = true;
    };

    // Calls p.B, p.I, p.Ascii or p.Utf8 for each parameter, in field order.
    virtual void Parameters(Params& p) = 0;

    class CommandReader {
    public:
        explicit CommandReader(const Bytes& b) : _b(b) {}
        bool ReadMessId(int& v) { return ReadI(v); }
        bool ReadB(int& v);
        bool ReadI(int& v);
        void ReadRest(std::string& s);
        bool AtEnd() const { return _pos == _b.size(); }

    private:
        const Bytes& _b;
        size_t _pos = 0;
    };
};

}  // namespace protocol
