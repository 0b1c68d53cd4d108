#pragma once
// CommandRequest: base of the live command and sensor requests of the four model families
// (Q0, Q12, Q3456, Q56). Body: messId (4 bytes, big-endian) by which the robot's ScratchReceive
// answer is matched, then each parameter of the class in field order:
//   B  one byte (the value's low 8 bits), I  4 bytes big-endian,
//   fileName  ASCII bytes (non-ASCII characters become 3F), content  UTF-8 bytes; no terminator.
// Parameters are passed through unchecked. Their code pairs come from config/message_pairs.json.
// DecodeBody reads a body back (the virtual robot's side): false when it does not fit the class.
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
    virtual bool DecodeBody(const Bytes& body) = 0;
    // The message id of a command body; false when it is shorter than 4 bytes.
    static bool ReadMessId(const Bytes& body, int& messId);

protected:
    virtual void WriteParameters(MBinaryWriter& w) const = 0;
    static void WriteB(MBinaryWriter& w, int v) { w.WriteByte(static_cast<uint8_t>(v & 0xFF)); }
    static void WriteI(MBinaryWriter& w, int v) { w.WriteInt32BigEndian(v); }
    static void WriteAscii(MBinaryWriter& w, const std::string& s);
    static void WriteUtf8(MBinaryWriter& w, const std::string& s) { w.WriteText(s); }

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
