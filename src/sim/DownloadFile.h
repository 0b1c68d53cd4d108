#pragma once
// DownloadFile: a download file read and checked record by record.
//
// A download file is a plain concatenation of 40-byte records (no file header):
//   0..1 marker 55 AA; 2..3 checksum (16-bit sum of bytes 4..39, little-endian);
//   4..5 record index; 6..7 kind "AP" (header), "CD" (command), "ED" (end);
//   8..9 function code; 10/11, 15/16, 20/21, 25/26 parameter type byte + float value;
//   30..31 value slot; 34 low byte of index + 1.
// Parse checks every record's marker, checksum and kind, and the file's shape (one header first,
// the program name record next, one end record last, no two command records with one index),
// and answers a clear reason for the first fault it meets. Nothing is executed here.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class RecordKind : uint8_t { Header, Command, End };

struct RecordParameter {
    uint8_t type = 0;  // 0 = literal value, 1 = number of a value slot
    float value = 0;
};

struct DownloadRecord {
    static constexpr size_t COMMAND_BYTES_LENGTH = 40;

    size_t position = 0;  // place in the file, 0-based
    RecordKind kind = RecordKind::Command;
    uint16_t index = 0;
    uint16_t function = 0;
    std::array<RecordParameter, 4> parameters{};
    uint16_t slot = 0;  // the value slot that receives this record's result (when it has one)
    std::array<uint8_t, COMMAND_BYTES_LENGTH> bytes{};

    // Text read one byte per character from `offset` up to the first zero byte (or byte 39).
    std::string TextFrom(size_t offset) const;
};

class DownloadFile {
public:
    // Checks and reads `data`. On failure, `error` says what is wrong and where.
    static std::optional<DownloadFile> Parse(const std::vector<uint8_t>& data, std::string* error);
    static std::optional<DownloadFile> Load(const std::string& path, std::string* error);

    const std::vector<DownloadRecord>& records() const { return _records; }
    // The program's name (program name record, one byte per character; Latin-1 shown as UTF-8).
    const std::string& programName() const { return _programName; }
    // Position in records() of the command or end record with this index, if any.
    std::optional<size_t> PositionOfIndex(uint16_t index) const;
    // Position of the first record to execute: the one after the program name record.
    size_t EntryPosition() const { return 2; }

    static uint16_t Checksum(const uint8_t* record);

private:
    std::vector<DownloadRecord> _records;
    std::map<uint16_t, size_t> _byIndex;
    std::string _programName;
};

}  // namespace sim
