/*
 * Converts the file system and flash messages between their fields and their body bytes. A message
 * sent through GetDataBytes gets its body from Parse2Bytes, while SetDataBytes hands a received
 * body to BytesParse; DecodeBody and EncodeBody go the opposite way. Each decoder tests the body's
 * length before it reads a field.
 */
#include "protocol/FlashMessages.h"

#include "protocol/BodyReader.h"
#include "protocol/MBinaryWriter.h"
#include "shell/DebugUtil.h"

namespace protocol {
namespace {

// Both outputs keep their former values when fewer than 5 bytes came. Body 01 00 00 10 00 gives
// paramNum 1 and size 4096.
void ParseSizeReply(const Bytes& body, uint8_t& paramNum, int& size) {
    BodyReader r(body);
    if (!r.Has(5)) return;
    paramNum = r.U8(0);
    size = r.I32(1);
}

Bytes EncodeSizeReply(uint8_t paramNum, int size) {
    MBinaryWriter w;
    w.WriteByte(paramNum);
    w.WriteInt32BigEndian(size);
    return w.ToArray();
}

}  // namespace

void GetSTM32VersionResponse::BytesParse() {
    BodyReader r(dataBytes);
    if (!r.Has(4)) return;
    STM32Version = r.Slice(0, 4);
}

Bytes GetSTM32VersionResponse::EncodeBody() const {
    Bytes b = STM32Version;
    // Pads with 00 or cuts, so the body has exactly 4 bytes even when no version was set.
    b.resize(4, 0);
    return b;
}

void FormatFlashResponse::BytesParse() { ParseSizeReply(dataBytes, paramNum, size); }
Bytes FormatFlashResponse::EncodeBody() const { return EncodeSizeReply(paramNum, size); }
void QueryFlashSizeResponse::BytesParse() { ParseSizeReply(dataBytes, paramNum, size); }
Bytes QueryFlashSizeResponse::EncodeBody() const { return EncodeSizeReply(paramNum, size); }

void SetFSVersion::Parse2Bytes() {
    // Only the low 16 bits of version travel: 258 becomes 01 02, and 65537 becomes 00 01.
    dataBytes = {static_cast<uint8_t>((version >> 8) & 0xFF), static_cast<uint8_t>(version & 0xFF), languageType};
}

bool SetFSVersion::DecodeBody(const Bytes& body) {
    if (body.size() < 3) return false;
    version = (body[0] << 8) | body[1];
    languageType = body[2];
    return true;
}

bool QueryFilesExistRequest::AddQueryFile(const std::string& fileName, int size, uint32_t crc) {
    if (files.size() >= 255 || fileName.size() > 255) {
        shell::DebugUtil::MyLogError("QueryFilesExistRequest: cannot add {0} ({1} files, name of {2} bytes)", fileName,
                                     files.size(), fileName.size());
        return false;
    }
    files.push_back(fileName);
    sizes.push_back(size);
    crcs.push_back(crc);
    return true;
}

void QueryFilesExistRequest::Parse2Bytes() {
    MBinaryWriter w;
    // The three lists are public and can differ in length, so only entries present in all of them
    // are written, at most 255; the count byte must match the entries that follow.
    size_t n = files.size();
    if (sizes.size() < n) n = sizes.size();
    if (crcs.size() < n) n = crcs.size();
    if (n > 255) n = 255;
    w.WriteByte(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const std::string& name = files[i].size() > 255 ? files[i].substr(0, 255) : files[i];
        w.WriteByte(static_cast<uint8_t>(name.size()));
        w.WriteText(name);
        w.WriteInt32BigEndian(sizes[i]);
        w.WriteUInt32BigEndian(crcs[i]);
    }
    dataBytes = w.ToArray();
}

bool QueryFilesExistRequest::DecodeBody(const Bytes& body) {
    BodyReader r(body);
    if (!r.Has(1)) return false;
    // Decoded into local lists first, so a body that ends early returns false and leaves the
    // message unchanged.
    std::vector<std::string> f;
    std::vector<int> s;
    std::vector<uint32_t> c;
    size_t pos = 1;
    for (int i = 0; i < body[0]; ++i) {
        if (pos >= body.size()) return false;
        size_t len = body[pos++];
        // pos is at most body.size() here, so the subtraction cannot wrap. A 5-byte name needs 13
        // more bytes: name, size and CRC.
        if (body.size() - pos < len + 8) return false;
        f.push_back(r.Text(pos, len));
        pos += len;
        s.push_back(r.I32(pos));
        c.push_back(static_cast<uint32_t>(r.I32(pos + 4)));
        pos += 8;
    }
    files = std::move(f);
    sizes = std::move(s);
    crcs = std::move(c);
    return true;
}

void QueryFilesExistResponse::BytesParse() {
    BodyReader r(dataBytes);
    if (!r.Has(1)) return;
    fileNum = r.U8(0);
    if (r.Size() >= size_t(fileNum) + 1) {
        std::vector<bool> e(fileNum);
        for (size_t i = 0; i < fileNum; ++i) e[i] = r.U8(1 + i) == 0x00;
        exists = std::move(e);
    }
}

Bytes QueryFilesExistResponse::EncodeBody() const {
    Bytes b{fileNum};
    // A file without an entry in exists is written as 01; with exists unset the body is the count
    // alone.
    if (exists)
        for (size_t i = 0; i < fileNum; ++i) b.push_back(i < exists->size() && (*exists)[i] ? 0x00 : 0x01);
    return b;
}

}  // namespace protocol
