#pragma once
// The file transfer between the desktop host and a robot: our own protocol over one TCP
// connection per file (docs/file-transfer.md). This header holds what sender and receiver share:
// message types, result codes, limits and the message framing.
//
// Message: type (1 byte), payload length (4 bytes), payload. Every number is big-endian.
// A payload longer than MAX_PAYLOAD ends the connection (a peer cannot make us allocate more).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/Net.h"

namespace hostactivity {

// Result codes of a transfer, as "Platform2Holm_OnDownLoadFileResult" reports them.
enum class TransferResult : int {
    Success = 1,
    Refused = 2,       // the robot would not take the file (wrong kind, bad name, ...)
    Checksum = 3,      // a chunk kept failing its CRC-32, or the whole file did
    TimedOut = 4,      // the robot did not answer in time
    Disconnected = 5,  // no connection, or it broke during the transfer
    FileMissing = 6,   // the local file does not exist or cannot be read
    NoSpace = 7,       // the robot has no room for the file
    Paused = 8,        // stopped by PauseSendFileToRobot; sending it again resumes
};
const char* TransferResultName(TransferResult r);

namespace ft {

inline constexpr uint8_t PROTOCOL_VERSION = 1;
inline constexpr char MAGIC[4] = {'B', 'B', 'F', 'T'};
inline constexpr uint32_t DEFAULT_CHUNK_SIZE = 32 * 1024;
inline constexpr uint32_t MAX_CHUNK_SIZE = 1024 * 1024;
inline constexpr uint32_t MAX_PAYLOAD = MAX_CHUNK_SIZE + 64;
inline constexpr size_t MAX_NAME_BYTES = 1024;
inline constexpr int MAX_CHUNK_RETRIES = 3;  // resends of one chunk before Checksum

enum class Type : uint8_t {
    Offer = 0x01,
    Chunk = 0x02,
    End = 0x03,
    Pause = 0x04,
    Accept = 0x81,
    Refuse = 0x82,
    ChunkOk = 0x83,
    ChunkBad = 0x84,
    Result = 0x85,
};

struct Message {
    Type type{};
    std::vector<uint8_t> payload;
};

struct Offer {
    int32_t fileType = -1;
    int32_t appType = -1;
    uint64_t size = 0;
    uint32_t crc = 0;
    uint32_t chunkSize = DEFAULT_CHUNK_SIZE;
    std::string name;
};

// Big-endian payload writing and reading.
class Writer {
public:
    Writer& U8(uint8_t v);
    Writer& U16(uint16_t v);
    Writer& U32(uint32_t v);
    Writer& U64(uint64_t v);
    Writer& Bytes(const uint8_t* p, size_t n);
    Writer& Text(const std::string& s) { return Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }
    std::vector<uint8_t> Take() { return std::move(_b); }

private:
    std::vector<uint8_t> _b;
};

class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b) : _b(b) {}
    bool U8(uint8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool U64(uint64_t& v);
    bool Bytes(size_t n, std::string& out);
    size_t Left() const { return _b.size() - _pos; }
    size_t Pos() const { return _pos; }
    std::string Rest();

private:
    const std::vector<uint8_t>& _b;
    size_t _pos = 0;
};

std::vector<uint8_t> EncodeOffer(const Offer& o);
std::optional<Offer> DecodeOffer(const std::vector<uint8_t>& payload, std::string* why);

// Whole message on the wire.
std::vector<uint8_t> Frame(Type type, const std::vector<uint8_t>& payload);

// Reads messages off a stream socket, buffering partial ones.
class MessageReader {
public:
    enum class Status { Ok, TimedOut, Closed, Error, TooLong };
    // Waits up to timeoutMs for one whole message.
    Status Read(const Socket& s, int timeoutMs, Message& out);

private:
    std::vector<uint8_t> _buf;
};

bool SendMessage(const Socket& s, Type type, const std::vector<uint8_t>& payload, int timeoutMs,
                 std::string* error = nullptr);

}  // namespace ft
}  // namespace hostactivity
