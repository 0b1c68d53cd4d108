/*
 * Turns the bytes of a download file into decoded records, or into a message that says what is
 * wrong. Load reads the whole file into memory and hands it to Parse, which checks the size and
 * then walks the 40-byte records once, checking and decoding each before storing it. The same walk
 * fills the map behind PositionOfIndex, and the program name is taken from the second record
 * afterwards. One failed check ends the parse with no DownloadFile at all.
 */
#include "sim/DownloadFile.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace sim {

namespace {

std::string Hex16(unsigned v) {
    char buf[8];
    // The mask limits the text to six characters plus the terminating zero, which fits the buffer.
    std::snprintf(buf, sizeof buf, "0x%04X", v & 0xFFFF);
    return buf;
}

std::string Hex8(unsigned v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// Builds the number from little-endian bytes by shifting, so the host's byte order does not
// matter, and copies the bits unchanged into the float. Bytes 00 00 80 3F give 0x3F800000, which
// is 1.0.
float ReadFloat(const uint8_t* p) {
    uint32_t u = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Low byte first: 34 12 reads as 0x1234.
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// "record 3 (index 2, bytes 120 to 159)"
std::string Where(size_t position, const uint8_t* r) {
    // Records count from 1 and bytes from 0: position 2 gives record 3, bytes 80 to 119. The index
    // comes from the raw bytes, so it can be reported before the record is decoded, but it may
    // itself be damaged when the marker or checksum is wrong.
    std::ostringstream s;
    s << "record " << position + 1 << " (index " << ReadU16(r + 4) << ", bytes " << position * 40 << " to "
      << position * 40 + 39 << ")";
    return s.str();
}

// Covers the one-byte and two-byte forms, which is enough here because the caller passes single
// bytes: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, unsigned c) {
    if (c < 0x80) {
        out += char(c);
    } else {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::string DownloadRecord::TextFrom(size_t offset) const {
    std::string s;
    // The length bound ends a text that has no zero byte; an offset of 40 or more gives an empty
    // string.
    for (size_t i = offset; i < COMMAND_BYTES_LENGTH && bytes[i] != 0; ++i) s += char(bytes[i]);
    return s;
}

// The sum starts at byte 4, leaving out the marker and the stored checksum itself. The caller must
// supply 40 readable bytes. Those 36 summed bytes reach at most 36 x 255 = 9180, so the result
// never wraps.
uint16_t DownloadFile::Checksum(const uint8_t* record) {
    unsigned sum = 0;
    for (size_t i = 4; i < DownloadRecord::COMMAND_BYTES_LENGTH; ++i) sum += record[i];
    return uint16_t(sum & 0xFFFF);
}

std::optional<size_t> DownloadFile::PositionOfIndex(uint16_t index) const {
    auto it = _byIndex.find(index);
    if (it == _byIndex.end()) return std::nullopt;
    return it->second;
}

std::optional<DownloadFile> DownloadFile::Parse(const std::vector<uint8_t>& data, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<DownloadFile> {
        if (error) *error = why;
        return std::nullopt;
    };
    constexpr size_t N = DownloadRecord::COMMAND_BYTES_LENGTH;
    if (data.empty()) return fail("the file is empty (a download file holds at least a header, a program name and an end record)");
    if (data.size() % N != 0) {
        std::ostringstream s;
        s << "the file is " << data.size() << " bytes long, which is not a whole number of 40-byte records ("
          << data.size() / N << " records and " << data.size() % N << " bytes over)";
        return fail(s.str());
    }
    // The size is now a multiple of 40, so the loop below can read bytes 0 to 39 of each record
    // without further bounds checks.
    size_t count = data.size() / N;
    // Three records guarantee that the name record exists when it is read after the loop, and that
    // EntryPosition, which is 2, lies inside the list.
    if (count < 3) {
        std::ostringstream s;
        s << "the file holds " << count << " record" << (count == 1 ? "" : "s")
          << "; a download file needs at least a header, a program name and an end record";
        return fail(s.str());
    }

    DownloadFile file;
    file._records.reserve(count);
    for (size_t pos = 0; pos < count; ++pos) {
        const uint8_t* r = data.data() + pos * N;
        if (r[0] != 0x55 || r[1] != 0xAA)
            return fail(Where(pos, r) + ": the marker is " + Hex8(r[0]) + " " + Hex8(r[1]) + ", expected 55 AA");
        // Compared before the fields are decoded, so damage is reported as damage and not as an
        // odd kind or index.
        uint16_t stored = ReadU16(r + 2), sum = Checksum(r);
        if (stored != sum)
            return fail(Where(pos, r) + ": the checksum is " + Hex16(stored) + " but the record's bytes add up to " +
                        Hex16(sum) + " (the record is damaged)");
        DownloadRecord rec;
        rec.position = pos;
        std::memcpy(rec.bytes.data(), r, N);
        if (r[6] == 'A' && r[7] == 'P') {
            rec.kind = RecordKind::Header;
        } else if (r[6] == 'C' && r[7] == 'D') {
            rec.kind = RecordKind::Command;
        } else if (r[6] == 'E' && r[7] == 'D') {
            rec.kind = RecordKind::End;
        } else {
            auto printable = [](uint8_t c) { return c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : "\\x" + Hex8(c); };
            return fail(Where(pos, r) + ": unknown record kind \"" + printable(r[6]) + printable(r[7]) +
                        "\" (expected \"AP\", \"CD\" or \"ED\")");
        }
        rec.index = ReadU16(r + 4);
        rec.function = ReadU16(r + 8);
        // Each parameter takes five bytes, a type and then a float. For p = 3 the type is byte 25
        // and the value bytes 26 to 29, ending just before the slot at 30.
        for (size_t p = 0; p < 4; ++p) {
            rec.parameters[p].type = r[10 + p * 5];
            rec.parameters[p].value = ReadFloat(r + 11 + p * 5);
        }
        rec.slot = ReadU16(r + 30);
        bool first = pos == 0, last = pos + 1 == count;
        if (first && rec.kind != RecordKind::Header)
            return fail(Where(pos, r) + ": the first record must be the header (kind \"AP\")");
        if (!first && rec.kind == RecordKind::Header)
            return fail(Where(pos, r) + ": a second header record; only the first record may be a header");
        if (last && rec.kind != RecordKind::End)
            return fail(Where(pos, r) + ": the last record must be the end record (kind \"ED\"); the file may be cut short");
        if (!last && rec.kind == RecordKind::End)
            return fail(Where(pos, r) + ": an end record before the last record");
        if (pos == 1 && (rec.kind != RecordKind::Command || rec.function != 0))
            return fail(Where(pos, r) + ": the second record must be the program name record (kind \"CD\", function 0)");
        // The header's index stays out of the map, so a later record may repeat it. Command and
        // end records share one set of indices.
        if (pos >= 1 && rec.kind != RecordKind::Header) {
            // emplace leaves an existing entry alone, so it->second is still the earlier record
            // that the message names.
            auto [it, inserted] = file._byIndex.emplace(rec.index, pos);
            if (!inserted) {
                std::ostringstream s;
                s << Where(pos, r) << ": index " << rec.index << " is already used by record " << it->second + 1;
                return fail(s.str());
            }
        }
        file._records.push_back(rec);
    }
    // The name: one byte per character (the low 8 bits of each character), up to the first zero.
    const auto& nameRec = file._records[1];
    // The name begins where other commands keep their parameters, so the parameters decoded for
    // this record are text bytes read as numbers.
    for (size_t i = 10; i < N && nameRec.bytes[i] != 0; ++i) AppendUtf8(file._programName, nameRec.bytes[i]);
    if (error) error->clear();
    return file;
}

std::optional<DownloadFile> DownloadFile::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<DownloadFile> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::error_code ec;
    // With an error_code this call does not throw for a path that cannot be examined; it yields
    // false, and opening the file below reports the problem.
    if (std::filesystem::is_directory(path, ec)) return fail("\"" + path + "\" is a directory, not a download file");
    std::vector<uint8_t> data;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) return fail("cannot open \"" + path + "\": " + std::strerror(errno));
        data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) return fail("cannot read \"" + path + "\"");
    } catch (const std::exception& e) {
        return fail("cannot read \"" + path + "\": " + e.what());
    }
    std::string why;
    // Parse reports into a local string so that the path can be put in front of its reason.
    auto f = Parse(data, &why);
    if (!f) return fail("\"" + path + "\" is not a valid download file: " + why);
    return f;
}

}  // namespace sim
