/*
 * Recognises leftover temporary files by name and deletes those old enough. RemoveStale works
 * without throwing on file system errors: a directory that cannot be read simply ends the scan
 * with the count so far.
 */
#include "platform/engine/core/TempFiles.h"

#include <filesystem>

namespace engine {
namespace fs = std::filesystem;

namespace {
bool IsSuffixChars(std::string_view s) {
    if (s.size() != 6) return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}
}  // namespace

bool TempFiles::IsReplaceTemporary(std::string_view name) {
    // ".<name>.tmpXXXXXX": a leading dot, a name of one character at least, ".tmp" and six characters.
    if (name.size() >= 12 && name[0] == '.' && name.substr(name.size() - 10, 4) == ".tmp" &&
        IsSuffixChars(name.substr(name.size() - 6)))
        return true;
    // "<name>.tmp-XXXXXX"
    return name.size() >= 12 && name.substr(name.size() - 11, 5) == ".tmp-" && IsSuffixChars(name.substr(name.size() - 6));
}

int TempFiles::RemoveStale(const std::string& dir, std::chrono::seconds minAge) {
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fec;
        // is_regular_file follows links, so symlinks need their own test to be left alone.
        if (!it->is_regular_file(fec) || it->is_symlink(fec)) continue;
        if (!IsReplaceTemporary(it->path().filename().string())) continue;
        const auto written = it->last_write_time(fec);
        // A file whose time cannot be read is kept.
        if (fec || now - written < minAge) continue;
        if (fs::remove(it->path(), fec)) ++removed;
    }
    return removed;
}

}  // namespace engine
