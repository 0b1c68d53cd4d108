/*
 * Turns file-transfer messages into bytes and back, and moves them over a stream socket. Writer
 * and Reader handle the big-endian fields, and the offer encoder and decoder use them to keep one
 * fixed field order. Outgoing payloads pass through Frame into SendMessage; incoming bytes collect
 * in a MessageReader until a whole message can be cut off. Keep one MessageReader per connection,
 * because bytes already received beyond the current message stay in its buffer.
 */
#include "platform/host/FileTransferProtocol.h"

#include <chrono>
#include <cstring>

namespace hostactivity {

const char* TransferResultName(TransferResult r) {
    switch (r) {
        case TransferResult::Success: return "success";
        case TransferResult::Refused: return "refused";
        case TransferResult::Checksum: return "checksum";
        case TransferResult::TimedOut: return "timed out";
        case TransferResult::Disconnected: return "disconnected";
        case TransferResult::FileMissing: return "file missing";
        case TransferResult::NoSpace: return "no space";
        case TransferResult::Paused: return "paused";
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return "unknown";
}

namespace ft {

Writer& Writer::U8(uint8_t v) {
    _b.push_back(v);
    return *this;
}
// Wider writes are built from narrower ones, high half first: 0x1234 goes out as 0x12, 0x34.
Writer& Writer::U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
Writer& Writer::U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
Writer& Writer::U64(uint64_t v) { return U32(uint32_t(v >> 32)).U32(uint32_t(v)); }
Writer& Writer::Bytes(const uint8_t* p, size_t n) {
    _b.insert(_b.end(), p, p + n);
    return *this;
}

// Each fixed-width read checks the remaining length first, so a failed read changes neither the
// position nor the output.
bool Reader::U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = _b[_pos++];
    return true;
}
bool Reader::U16(uint16_t& v) {
    if (Left() < 2) return false;
    v = uint16_t((_b[_pos] << 8) | _b[_pos + 1]);
    _pos += 2;
    return true;
}
bool Reader::U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | _b[_pos++];
    return true;
}
bool Reader::U64(uint64_t& v) {
    if (Left() < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | _b[_pos++];
    return true;
}
bool Reader::Bytes(size_t n, std::string& out) {
    if (Left() < n) return false;
    out.assign(reinterpret_cast<const char*>(_b.data() + _pos), n);
    _pos += n;
    return true;
}
std::string Reader::Rest() {
    std::string s;
    Bytes(Left(), s);
    return s;
}

// The field order must match DecodeOffer. The fixed part takes 31 bytes, so a five-byte name gives
// a 36-byte payload.
std::vector<uint8_t> EncodeOffer(const Offer& o) {
    Writer w;
    w.Bytes(reinterpret_cast<const uint8_t*>(MAGIC), 4)
        .U8(PROTOCOL_VERSION)
        .U32(uint32_t(o.fileType))
        .U32(uint32_t(o.appType))
        .U64(o.size)
        .U32(o.crc)
        .U32(o.chunkSize)
        .U16(uint16_t(o.name.size()))
        .Text(o.name);
    return w.Take();
}

std::optional<Offer> DecodeOffer(const std::vector<uint8_t>& payload, std::string* why) {
    auto fail = [&](const char* text) -> std::optional<Offer> {
        if (why) *why = text;
        return std::nullopt;
    };
    Reader r(payload);
    std::string magic;
    uint8_t version = 0;
    uint32_t fileType = 0, appType = 0;
    uint16_t nameLen = 0;
    Offer o;
    if (!r.Bytes(4, magic) || std::memcmp(magic.data(), MAGIC, 4) != 0) return fail("not a file offer");
    if (!r.U8(version) || version != PROTOCOL_VERSION) return fail("unknown protocol version");
    if (!r.U32(fileType) || !r.U32(appType) || !r.U64(o.size) || !r.U32(o.crc) || !r.U32(o.chunkSize) ||
        !r.U16(nameLen) || !r.Bytes(nameLen, o.name))
        return fail("offer too short");
    // Trailing bytes are refused, so adding a field to the offer needs a new protocol version.
    if (r.Left() != 0) return fail("offer too long");
    if (o.chunkSize == 0 || o.chunkSize > MAX_CHUNK_SIZE) return fail("bad chunk size");
    if (o.name.empty() || o.name.size() > MAX_NAME_BYTES || o.name.find('\0') != std::string::npos)
        return fail("bad file name");
    // The unsigned round trip keeps negatives: -1 travels as 0xFFFFFFFF.
    o.fileType = int32_t(fileType);
    o.appType = int32_t(appType);
    return o;
}

std::vector<uint8_t> Frame(Type type, const std::vector<uint8_t>& payload) {
    Writer w;
    w.U8(uint8_t(type)).U32(uint32_t(payload.size())).Bytes(payload.data(), payload.size());
    return w.Take();
}

// Buffered bytes are parsed before the deadline is checked, so a complete message is returned even
// with a timeout of 0. After TimedOut the partial message stays buffered and a later call
// continues it.
MessageReader::Status MessageReader::Read(const Socket& s, int timeoutMs, Message& out) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (_buf.size() >= 5) {
            uint32_t len = (uint32_t(_buf[1]) << 24) | (uint32_t(_buf[2]) << 16) | (uint32_t(_buf[3]) << 8) | _buf[4];
            // Checked before the payload is gathered. Nothing is consumed, so further calls return
            // TooLong again and the stream cannot be resumed.
            if (len > MAX_PAYLOAD) return Status::TooLong;
            // Length bytes 00 00 01 00 mean 256, so 261 buffered bytes are needed, header
            // included.
            if (_buf.size() >= 5 + size_t(len)) {
                // The type byte is not checked against the enum; callers must handle unknown
                // values.
                out.type = Type(_buf[0]);
                out.payload.assign(_buf.begin() + 5, _buf.begin() + 5 + len);
                _buf.erase(_buf.begin(), _buf.begin() + 5 + len);
                return Status::Ok;
            }
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return Status::TimedOut;
        int r = s.WaitReadable(int(left.count()));
        if (r == 0) continue;
        if (r < 0) return Status::Error;
        auto got = s.Receive(256 * 1024);
        if (!got) return Status::Error;
        if (got->empty()) return Status::Closed;
        _buf.insert(_buf.end(), got->begin(), got->end());
    }
}

bool SendMessage(const Socket& s, Type type, const std::vector<uint8_t>& payload, int timeoutMs, std::string* error) {
    auto bytes = Frame(type, payload);
    return s.SendAll(bytes.data(), bytes.size(), timeoutMs, error);
}

}  // namespace ft
}  // namespace hostactivity
