#pragma once
// The controller's file system and flash.
//   GetSTM32VersionRequest (17,6)  -> GetSTM32VersionResponse (240,6)
//   FormatFlashRequest (17,23)     -> FormatFlashResponse (240,13)
//   QueryFlashSizeRequest (17,24)  -> QueryFlashSizeResponse (240,14)
//   QueryFilesExistRequest (1,9)   -> QueryFilesExistResponse (160,9)
//   SetFSVersion (0,84)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "protocol/MessageBase.h"

namespace protocol {

class GetSTM32VersionRequest : public MessageBase {};
class FormatFlashRequest : public MessageBase {};
class QueryFlashSizeRequest : public MessageBase {};

// At least 4 bytes: the controller firmware version.
class GetSTM32VersionResponse : public MessageBase {
public:
    Bytes STM32Version;
    void BytesParse() override;
    Bytes EncodeBody() const;
};

// At least 5 bytes: paramNum, size (4, big-endian).
class FormatFlashResponse : public MessageBase {
public:
    uint8_t paramNum = 0;
    int size = 0;
    void BytesParse() override;
    Bytes EncodeBody() const;
};

class QueryFlashSizeResponse : public MessageBase {
public:
    uint8_t paramNum = 0;
    int size = 0;
    void BytesParse() override;
    Bytes EncodeBody() const;
};

// 3 bytes: version bits 15..8, bits 7..0, languageType.
class SetFSVersion : public MessageBase {
public:
    int version = 0;
    uint8_t languageType = 0;
    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

// Body: file count (1 byte), then per file: name length (1), name, size (4, big-endian),
// CRC-32 of the content (4, big-endian). Names are meant to be ASCII; the length byte is the
// name's byte count, so that the robot always finds the size after the name. At most 255 files
// of names of at most 255 bytes: AddQueryFile refuses more, with an error log.
class QueryFilesExistRequest : public MessageBase {
public:
    std::vector<std::string> files;
    std::vector<int> sizes;
    std::vector<uint32_t> crcs;
    // False (and nothing added) when the file or the name does not fit the body's byte counts.
    bool AddQueryFile(const std::string& fileName, int size, uint32_t crc);
    void Parse2Bytes() override;
    bool DecodeBody(const Bytes& body);
};

// fileNum, then one byte per file in request order: 00 = exists. exists is filled only when the
// body holds at least fileNum + 1 bytes; otherwise it stays none.
class QueryFilesExistResponse : public MessageBase {
public:
    uint8_t fileNum = 0;
    std::optional<std::vector<bool>> exists;
    void BytesParse() override;
    Bytes EncodeBody() const;
};

}  // namespace protocol
