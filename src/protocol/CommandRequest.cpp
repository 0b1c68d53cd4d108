/*
 * Uses one walk over a class's parameters as both encoder and decoder. Parse2Bytes and DecodeBody
 * handle messId first, then pass Parameters a Params bound to a writer or a reader. A failed read
 * clears _ok, which turns later reads into no-ops and makes DecodeBody return false.
 */
#include "protocol/CommandRequest.h"

#include "platform/engine/core/Utf8.h"

namespace protocol {

void CommandRequest::Parse2Bytes() {
    MBinaryWriter w;
    w.WriteInt32BigEndian(messId);
    Params p(w);
    Parameters(p);
    dataBytes = w.ToArray();
}

bool CommandRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    Params p(r);
    Parameters(p);
    // Leftover bytes fail the decode too. By then messId and the fields already read hold their
    // new values.
    return p._ok && r.AtEnd();
}

bool CommandRequest::ReadMessId(const Bytes& body, int& id) {
    CommandReader r(body);
    return r.ReadMessId(id);
}

void CommandRequest::Params::B(int& v) {
    // Written as -1, a value reads back as 255.
    if (_w) _w->WriteByte(static_cast<uint8_t>(v & 0xFF));
    else if (_ok) _ok = _r->ReadB(v);
}

void CommandRequest::Params::I(int& v) {
    if (_w) _w->WriteInt32BigEndian(v);
    else if (_ok) _ok = _r->ReadI(v);
}

void CommandRequest::Params::Ascii(std::string& s) {
    if (_w) _w->WriteText(engine::Utf8ToAscii(s));
    else if (_ok) _r->ReadRest(s);
}

void CommandRequest::Params::Utf8(std::string& s) {
    if (_w) _w->WriteText(s);
    else if (_ok) _r->ReadRest(s);
}

bool CommandRequest::CommandReader::ReadB(int& v) {
    if (_pos + 1 > _b.size()) return false;
    v = _b[_pos++];
    return true;
}

bool CommandRequest::CommandReader::ReadI(int& v) {
    // _pos never passes the size, so this unsigned subtraction cannot wrap.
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
