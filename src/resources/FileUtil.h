#pragma once
// FileUtil: the app's own files (projects, download files, the log file); offered to the scripts.
//
// Replacing a file is crash-safe: the new content goes to a temporary file in the same directory,
// is flushed and fsync'd, and is renamed over the old one (then the directory is fsync'd). A
// crash or a full disk leaves either the old or the new file, never a mix. Functions that take a
// directory and a file name create the directory and join the two with "/"; their errors go to
// the console as error lines and are returned, never thrown.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace resources {

// Outcome of a file operation: ok, or the error text.
struct FileResult {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
    static FileResult Fail(std::string e) { return {false, std::move(e)}; }
};

class FileUtil {
public:
    // Writes the bytes of a script table keyed 1..n, in key order, one byte per value.
    static FileResult CreateFileBin(const std::string& pathDir, const std::string& fileName,
                                    const std::map<int64_t, int64_t>& byteTable);
    static FileResult CreateFileBin(const std::string& pathDir, const std::string& fileName,
                                    const std::vector<uint8_t>& bytes);
    // Appends UTF-8 text; a file that is new or empty first gets the UTF-8 byte-order mark.
    static FileResult CreateFileAndAppend(const std::string& pathDir, const std::string& fileNmae,
                                          const std::string& content);
    static FileResult WriteFile(const std::string& pathDir, const std::string& fileName, const std::string& context);
    // The file's text, or "" when it is missing or unreadable.
    static std::string ReadFile(const std::string& path);
    static void DeleteFile(const std::string& path);
    static bool ExistFile(const std::string& path);
    // Copies to toFide + fileName (no separator added), creating toFide.
    static FileResult CopyFile(const std::string& foramFilePath, const std::string& toFide,
                               const std::string& fileName, bool isReplace);
    // Copies without overwriting.
    static FileResult CopyFileAuto(const std::string& sourceName, const std::string& destName);

    // Crash-safe replacement of `path` with the bytes (creates the parent directory).
    static FileResult ReplaceFile(const std::string& path, const void* data, size_t size);
    static FileResult ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        return ReplaceFile(path, bytes.data(), bytes.size());
    }
    // Whole file as bytes; false with the error when it cannot be read.
    static FileResult ReadBytes(const std::string& path, std::vector<uint8_t>& out);
    static FileResult EnsureDirectory(const std::string& dir);
};

}  // namespace resources
