#include "protocol/CommandRequest.h"

#include "platform/engine/core/Utf8.h"

namespace protocol {

void CommandRequest::Parse2Bytes() {
    MBinaryWriter w;
    w.WriteInt32BigEndian(messId);
    WriteParameters(w);
    dataBytes = w.ToArray();
}

bool CommandRequest::ReadMessId(const Bytes& body, int& id) {
    CommandReader r(body);
    return r.ReadMessId(id);
}

void CommandRequest::WriteAscii(MBinaryWriter& w, const std::string& s) { w.WriteText(engine::Utf8ToAscii(s)); }

bool CommandRequest::CommandReader::ReadB(int& v) {
    if (_pos + 1 > _b.size()) return false;
    v = _b[_pos++];
    return true;
}

bool CommandRequest::CommandReader::ReadI(int& v) {
    if (_b.size() - _pos < 4) return false;
    v = static_cast<int>((uint32_t(_b[_pos]) << 24) | (uint32_t(_b[_pos + 1]) << 16) | (uint32_t(_b[_pos + 2]) << 8) |
                         uint32_t(_b[_pos + 3]));
    _pos += 4;
    return true;
}

void CommandRequest::CommandReader::ReadRest(std::string& s) {
    s = engine::Utf8Sanitize(_b.data() + _pos, _b.size() - _pos);
    _pos = _b.size();
}

}  // namespace protocol
