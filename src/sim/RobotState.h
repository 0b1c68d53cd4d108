#pragma once
// RobotState: what the virtual robot keeps across restarts, in a state directory:
//   <dir>/state.json   firmware version, resource versions and language, the file list;
//   <dir>/files/NAME   every received file (NAME made safe: see SafeFileName).
// Without a directory the state lives in memory only. Writes go to a temporary file that is
// renamed over state.json, so a crash never leaves half a state behind.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct StoredFile {
    std::string name;   // as the sender named it
    uint32_t size = 0;
    uint32_t crc = 0;   // CRC-32 of the content
    std::string kind;   // "firmware", "resource", "program" or "file"
};

class RobotState {
public:
    std::array<uint8_t, 4> firmwareVersion{};
    int cnVersion = 0, enVersion = 0;
    int languageType = 0;  // 0 Chinese, 1 English
    std::vector<StoredFile> files;

    // Reads <dir>/state.json when it exists; false and a reason when it exists but is unusable.
    bool Load(const std::string& dir, std::string* error);
    // Writes <dir>/state.json; false and a reason on failure. Nothing to do without a directory.
    bool Save(const std::string& dir, std::string* error) const;
    // Stores the content under <dir>/files/ (when there is a directory) and lists it, replacing an
    // earlier file of the same name.
    bool PutFile(const std::string& dir, const StoredFile& meta, const std::vector<uint8_t>& data, std::string* error);
    // The file of that name, else the first whose last path part matches the name's.
    const StoredFile* Find(const std::string& name) const;
    // Forgets every file and deletes the stored copies.
    void ClearFiles(const std::string& dir);
    uint64_t UsedBytes() const;

    // The name with every character outside [A-Za-z0-9._-] (slashes too) replaced by "_", so it
    // always names a file directly inside files/; never "", "." or "..".
    static std::string SafeFileName(const std::string& name);
};

// CRC-32 of a file's content, as the app computes it for QueryFilesExistRequest.
uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace sim
