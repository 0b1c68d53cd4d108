/*
 * Decodes the robot's discovery and connection replies from dataBytes into fields, and encodes the
 * same layouts the other way. Each BytesParse checks the minimum length before it sets a field, so
 * a short body changes nothing, while bytes beyond the layout are ignored. The encoders bring
 * every part to its fixed width, so their output passes the matching length check.
 */
#include "protocol/ConnectionResponses.h"

#include "platform/engine/core/Console.h"
#include "protocol/BodyReader.h"

namespace protocol {
namespace {

void ParseAddressReply(const Bytes& body, Bytes& ips, bool& connectable) {
    BodyReader r(body);
    if (!r.Has(5)) return;
    ips = r.Slice(0, 4);
    connectable = r.U8(4) == 0x01;
}

Bytes EncodeAddressReply(const Bytes& ips, bool connectable) {
    Bytes b = ips;
    // Pads a short address and cuts a long one, which keeps the flag at offset 4.
    b.resize(4, 0);
    b.push_back(connectable ? 0x01 : 0x00);
    return b;
}

void PutText(Bytes& b, size_t off, size_t n, const std::string& s) {
    // The caller must have sized and zeroed b: bytes after a short text are left untouched and
    // serve as its padding.
    for (size_t i = 0; i < n && i < s.size(); ++i) b[off + i] = static_cast<uint8_t>(s[i]);
}

}  // namespace

void HotspotResponse::BytesParse() { ParseAddressReply(dataBytes, ips, connectable); }
Bytes HotspotResponse::EncodeBody() const { return EncodeAddressReply(ips, connectable); }

void WIFIResponse::BytesParse() { ParseAddressReply(dataBytes, ips, connectable); }
Bytes WIFIResponse::EncodeBody() const { return EncodeAddressReply(ips, connectable); }

void HeartbeatResponse::BytesParse() {
    BodyReader r(dataBytes);
    if (!r.Has(8)) return;
    running = r.U8(0) == 0x01;
    robotVersion = r.U16(1);
    STM32Version = r.Slice(3, 4);
    protect = r.U8(7) == 0x01;
}

Bytes HeartbeatResponse::EncodeBody() const {
    Bytes b{static_cast<uint8_t>(running ? 1 : 0), static_cast<uint8_t>((robotVersion >> 8) & 0xFF),
            static_cast<uint8_t>(robotVersion & 0xFF)};
    Bytes v = STM32Version;
    v.resize(4, 0);
    b.insert(b.end(), v.begin(), v.end());
    b.push_back(protect ? 1 : 0);
    return b;
}

void CeridaWIFIResponse::BytesParse() {
    // Runs before the length check, so replies too short to decode are logged as well.
    engine::Console::Info("CeridaWIFIResponse length:" + std::to_string(dataBytes.size()));
    BodyReader r(dataBytes);
    if (!r.Has(BODY_LENGTH)) return;
    mainMachineType = r.U8(0);
    expandMachineType = r.U8(1);
    versionNum = r.U16(2);
    tcpConnectable = r.U8(4) == 0x00;
    uniqueID = r.Text(8, 12);
    ips = r.Slice(20, 4);
    // The padding stays in the text: a 5-byte name reads back with 14 zero bytes after it.
    name = r.Text(28, 19);
}

Bytes CeridaWIFIResponse::EncodeBody() const {
    Bytes b(BODY_LENGTH, 0);
    b[0] = mainMachineType;
    b[1] = expandMachineType;
    b[2] = static_cast<uint8_t>((versionNum >> 8) & 0xFF);
    b[3] = static_cast<uint8_t>(versionNum & 0xFF);
    b[4] = tcpConnectable ? 0x00 : 0x01;
    PutText(b, 8, 12, uniqueID);
    for (size_t i = 0; i < 4 && i < ips.size(); ++i) b[20 + i] = ips[i];
    PutText(b, 28, 19, name);
    return b;
}

void CeridaHeartbeatResponse::BytesParse() {
    BodyReader r(dataBytes);
    if (!r.Has(11)) return;
    STM32Version = r.Slice(0, 4);
    languageType = r.U8(4);
    protect = r.U8(5) == 0x01;
    // Bytes 2 and 5 give 2 * 64 + 5 = 133. The low byte is not limited to 63, so 1 and 69 also
    // give 133, which EncodeBody writes as 2 and 5.
    audioCNVersion = r.U8(6) * 64 + r.U8(7);
    charge = r.U8(8) == 0x01;
    audioENVersion = r.U8(9) * 64 + r.U8(10);
}

Bytes CeridaHeartbeatResponse::EncodeBody() const {
    Bytes b = STM32Version;
    b.resize(4, 0);
    b.push_back(languageType);
    b.push_back(protect ? 1 : 0);
    b.push_back(static_cast<uint8_t>((audioCNVersion / 64) & 0xFF));
    b.push_back(static_cast<uint8_t>(audioCNVersion % 64));
    b.push_back(charge ? 1 : 0);
    b.push_back(static_cast<uint8_t>((audioENVersion / 64) & 0xFF));
    b.push_back(static_cast<uint8_t>(audioENVersion % 64));
    return b;
}

}  // namespace protocol
