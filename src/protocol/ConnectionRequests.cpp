/*
 * Builds the bodies of the discovery and connection requests into dataBytes, and reads such bodies
 * back into the fields. The connect request and both heartbeats share one ten-byte version block,
 * whose writer and reader must agree on every offset; the Cerida heartbeat appends three bytes to
 * it. Version texts and the IP address go through DottedVersion, which keeps those parts four
 * bytes wide whatever the text holds.
 */
#include "protocol/ConnectionRequests.h"

#include "protocol/BodyReader.h"
#include "protocol/DottedVersion.h"
#include "protocol/MBinaryWriter.h"
#include "platform/engine/core/Utf8.h"

namespace protocol {
namespace {

void WriteVersionBody(MBinaryWriter& w, uint8_t appType, const std::string& appVersion,
                      const std::string& transformVersion, uint8_t platformType) {
    w.WriteByte(appType);
    w.Write(DottedVersion::ToFourBytes(appVersion));
    w.Write(DottedVersion::ToFourBytes(transformVersion));
    w.WriteByte(platformType);
}

bool ReadVersionBody(const Bytes& body, uint8_t& appType, std::string& appVersion, std::string& transformVersion,
                     uint8_t& platformType) {
    BodyReader r(body);
    // This is a minimum, not an exact length: the Cerida heartbeat passes its whole 13-byte body
    // here and reads bytes 10 to 12 itself.
    if (!r.Has(10)) return false;
    appType = r.U8(0);
    appVersion = DottedVersion::ToText(r.Slice(1, 4));
    transformVersion = DottedVersion::ToText(r.Slice(5, 4));
    platformType = r.U8(9);
    return true;
}

}  // namespace

void HotspotRequest::Parse2Bytes() {
    MBinaryWriter w;
    if (!ssid.empty()) {
        w.WriteInt(static_cast<int32_t>(ssid.size()));
        w.WriteText(ssid);
    }
    if (!pwd.empty()) {
        w.WriteInt(static_cast<int32_t>(pwd.size()));
        w.WriteText(pwd);
    }
    dataBytes = w.ToArray();
}

bool HotspotRequest::DecodeBody(const Bytes& body) {
    // Two optional length-prefixed texts; with a single one it is taken as ssid.
    std::string texts[2];
    size_t pos = 0;
    int n = 0;
    // pos never passes the size, so the subtraction cannot wrap. One to three stray bytes end the
    // loop and then fail the check after it.
    while (n < 2 && body.size() - pos >= 4) {
        uint32_t len = uint32_t(body[pos]) | uint32_t(body[pos + 1]) << 8 | uint32_t(body[pos + 2]) << 16 |
                       uint32_t(body[pos + 3]) << 24;
        pos += 4;
        // Comparing with the bytes left, instead of adding len to pos, keeps a huge count from
        // overflowing.
        if (len > body.size() - pos) return false;
        texts[n++] = engine::Utf8Sanitize(body.data() + pos, len);
        pos += len;
    }
    // The texts stay in locals until this check passes, so a failed decode leaves ssid and pwd as
    // they were.
    if (pos != body.size()) return false;
    ssid = texts[0];
    pwd = texts[1];
    return true;
}

void WIFIRequest::Parse2Bytes() {
    MBinaryWriter w;
    w.WriteText(ssid);
    w.WriteByte(0x2C);
    w.WriteText(pwd);
    w.Write(Bytes{0xFF, 0xFE, 0x01});
    w.Write(DottedVersion::ToFourBytes(transformVersion));
    w.WriteByte(platformType);
    dataBytes = w.ToArray();
}

bool WIFIRequest::DecodeBody(const Bytes& body) {
    // The network name ends at the first 2C; the password runs up to the FF FE 01 before the
    // last five bytes.
    if (body.size() < 9) return false;
    // Counting from the end finds the marker whatever the password contains, even another 2C. For
    // ssid "ab" and pwd "xyz" the body has 14 bytes: tail is 6, comma is 2, and the password
    // length is 6 - 2 - 1 = 3.
    size_t tail = body.size() - 8;  // FF FE 01 + 4 + 1
    if (body[tail] != 0xFF || body[tail + 1] != 0xFE || body[tail + 2] != 0x01) return false;
    size_t comma = 0;
    while (comma < tail && body[comma] != 0x2C) ++comma;
    if (comma == tail) return false;
    ssid = engine::Utf8Sanitize(body.data(), comma);
    pwd = engine::Utf8Sanitize(body.data() + comma + 1, tail - comma - 1);
    BodyReader r(body);
    transformVersion = DottedVersion::ToText(r.Slice(tail + 3, 4));
    platformType = r.U8(tail + 7);
    return true;
}

void ConnectRequest::Parse2Bytes() {
    if (appVersion.empty()) appVersion = "0.0.0.0";
    MBinaryWriter w;
    WriteVersionBody(w, appType, appVersion, transformVersion, platformType);
    dataBytes = w.ToArray();
}

bool ConnectRequest::DecodeBody(const Bytes& body) {
    return ReadVersionBody(body, appType, appVersion, transformVersion, platformType);
}

void HeartbeatRequest::Parse2Bytes() {
    MBinaryWriter w;
    WriteVersionBody(w, appType, appVersion, transformVersion, platformType);
    dataBytes = w.ToArray();
}

bool HeartbeatRequest::DecodeBody(const Bytes& body) {
    return ReadVersionBody(body, appType, appVersion, transformVersion, platformType);
}

void CeridaHeartbeatRequest::Parse2Bytes() {
    MBinaryWriter w;
    WriteVersionBody(w, appType, appVersion, transformVersion, platformType);
    w.WriteByte(ipEndPosition);
    // fetch_add returns the value before the increment, so adding 1 gives this body its own index
    // even when several threads build bodies at once. After 255 the cast yields 0.
    sentHeartbeatIndex = static_cast<uint8_t>(heartbeatIndex.fetch_add(1) + 1);
    w.WriteByte(sentHeartbeatIndex);
    w.WriteByte(operation);
    dataBytes = w.ToArray();
}

bool CeridaHeartbeatRequest::DecodeBody(const Bytes& body) {
    if (body.size() < 13) return false;
    // The result can be ignored because 13 bytes always satisfy the ten-byte minimum.
    ReadVersionBody(body, appType, appVersion, transformVersion, platformType);
    ipEndPosition = body[10];
    sentHeartbeatIndex = body[11];
    operation = body[12];
    return true;
}

void CeridaWIFIRequest::Parse2Bytes() {
    // ToFourBytes would turn an empty text into four zero bytes, so the empty case is handled
    // apart to send no body at all.
    dataBytes = ip.empty() ? Bytes{} : DottedVersion::ToFourBytes(ip);
}

bool CeridaWIFIRequest::DecodeBody(const Bytes& body) {
    if (body.size() < 4) return false;
    ip = DottedVersion::ToText(BodyReader(body).Slice(0, 4));
    return true;
}

}  // namespace protocol
