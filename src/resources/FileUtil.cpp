/*
 * Reads, writes, appends, copies and deletes files on disk. Whole-file writes all end in
 * ReplaceFile, which builds a temporary file beside the target and renames it over the old one;
 * appending goes straight to the file. The low-level functions (EnsureDirectory, ReplaceFile,
 * ReadBytes) only return their error, while the operations that return a FileResult and are built
 * on them pass it through Report, so a failure is printed once, at the outer call. No state is
 * kept between calls.
 */
#include "resources/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace resources {
namespace fs = std::filesystem;

namespace {

std::string Join(const std::string& dir, const std::string& name) { return dir + "/" + name; }

// Reads errno, so it must run before any other system call can overwrite the value.
std::string Errno(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Prints the error, if there is one, and hands the result on unchanged, so callers can wrap their
// return value in it.
FileResult Report(FileResult r) {
    if (!r.ok) engine::Console::Error(r.error);
    return r;
}

}  // namespace

// An empty name counts as success, since there is nothing to create. An error from
// create_directories is ignored when the directory exists after all, for example because another
// process made it at the same moment.
FileResult FileUtil::EnsureDirectory(const std::string& dir) {
    if (dir.empty()) return {};
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec && !fs::is_directory(dir)) return FileResult::Fail("create directory " + dir + ": " + ec.message());
    return {};
}

// Writes a temporary file, syncs it, then renames it over path. The order matters: a rename before
// the fsync could leave the new name pointing at content that never reached the disk. Each failure
// before the rename removes the temporary file and leaves the old file untouched.
FileResult FileUtil::ReplaceFile(const std::string& path, const void* data, size_t size) {
    fs::path p(path);
    // A bare name such as "a.txt" has no parent path, so "." is used and the temporary file
    // becomes "./.a.txt.tmp" plus six characters chosen by mkstemp.
    std::string dir = p.has_parent_path() ? p.parent_path().string() : ".";
    if (auto r = EnsureDirectory(dir); !r) return r;
    // The temporary file sits in the target's own directory because rename cannot move a file
    // across file systems.
    std::string tmpl = dir + "/." + p.filename().string() + ".tmpXXXXXX";
    // mkstemp overwrites the X characters in place, so it needs a writable buffer ending in a null
    // byte.
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return FileResult::Fail(Errno("create temporary file for", path));
    std::string tmp(name.data());
    // Builds the message first, because close and unlink may change errno.
    auto fail = [&](const std::string& what) {
        FileResult r = FileResult::Fail(Errno(what, path));
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return r;
    };
    // Keep the old file's permissions; a new file gets the usual 0644.
    struct stat st {};
    mode_t mode = (::stat(path.c_str(), &st) == 0) ? (st.st_mode & 07777) : 0644;
    // mkstemp creates the file readable and writable by its owner alone, so the mode has to be set
    // explicitly.
    if (::fchmod(fd, mode) != 0) return fail("chmod");
    const auto* b = static_cast<const char*>(data);
    size_t left = size;
    // write may accept fewer bytes than asked, so the loop moves on by what was taken; a call
    // interrupted by a signal is repeated.
    while (left > 0) {
        ssize_t n = ::write(fd, b, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("write");
        }
        b += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return fail("fsync");
    if (::close(fd) != 0) {
        // The descriptor must not be closed a second time, as its number may already belong to
        // another file; -1 makes fail skip the close.
        fd = -1;
        return fail("close");
    }
    fd = -1;
    if (::rename(tmp.c_str(), path.c_str()) != 0) return fail("rename");
    // The rename is a change to the directory, so the directory needs its own fsync to make the
    // new name last through a power loss.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

// Takes the size from the end position, then reads everything in one go. An empty file gives an
// empty vector and success. After a failed read the vector may already have its full size, so use
// it only when the result is ok.
FileResult FileUtil::ReadBytes(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    // A directory opens as a stream whose end position is no size.
    std::error_code ec;
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) return FileResult::Fail("not a file: " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileResult::Fail("cannot open " + path);
    in.seekg(0, std::ios::end);
    auto n = in.tellg();
    if (n < 0) return FileResult::Fail("cannot read " + path);
    in.seekg(0);
    out.resize(static_cast<size_t>(n));
    if (n > 0 && !in.read(reinterpret_cast<char*>(out.data()), n)) return FileResult::Fail("cannot read " + path);
    return {};
}

FileResult FileUtil::CreateFileBin(const std::string& pathDir, const std::string& fileName,
                                   const std::map<int64_t, int64_t>& byteTable) {
    std::string full = Join(pathDir, fileName);
    shell::DebugUtil::MyLog("BinPath:" + full);
    std::vector<uint8_t> bytes;
    bytes.reserve(byteTable.size());
    // The map iterates in ascending key order, and the keys themselves are not written. Each value
    // keeps its low 8 bits: 255 stays 255, 256 becomes 0 and -1 becomes 255.
    for (const auto& [k, v] : byteTable) bytes.push_back(static_cast<uint8_t>(v));
    return Report(ReplaceFile(full, bytes));
}

FileResult FileUtil::CreateFileBin(const std::string& pathDir, const std::string& fileName,
                                   const std::vector<uint8_t>& bytes) {
    return Report(ReplaceFile(Join(pathDir, fileName), bytes));
}

FileResult FileUtil::CreateFileAndAppend(const std::string& pathDir, const std::string& fileNmae,
                                         const std::string& content) {
    if (auto r = EnsureDirectory(pathDir); !r) return Report(r);
    std::string full = Join(pathDir, fileNmae);
    std::error_code ec;
    // Must be worked out before the stream is opened, because opening in append mode creates a
    // missing file.
    bool fresh = !fs::exists(full, ec) || fs::file_size(full, ec) == 0;
    std::ofstream out(full, std::ios::binary | std::ios::app);
    if (!out) return Report(FileResult::Fail("cannot open " + full));
    if (fresh) out.write("\xEF\xBB\xBF", 3);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.flush();
    if (!out) return Report(FileResult::Fail("cannot append to " + full));
    return {};
}

FileResult FileUtil::WriteFile(const std::string& pathDir, const std::string& fileName, const std::string& context) {
    return Report(ReplaceFile(Join(pathDir, fileName), context.data(), context.size()));
}

// An empty file and a failed read both give ""; callers that must tell them apart need ReadBytes.
std::string FileUtil::ReadFile(const std::string& path) {
    std::vector<uint8_t> b;
    if (!ReadBytes(path, b)) return "";
    return std::string(b.begin(), b.end());
}

// Removes regular files only; a directory at this path is left alone.
void FileUtil::DeleteFile(const std::string& path) {
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) fs::remove(path, ec);
    if (ec) engine::Console::Error("delete " + path + ": " + ec.message());
}

bool FileUtil::ExistFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

FileResult FileUtil::CopyFile(const std::string& foramFilePath, const std::string& toFide,
                              const std::string& fileName, bool isReplace) {
    if (auto r = EnsureDirectory(toFide); !r) return Report(r);
    // The two parts are glued as they are: "/data/" and "a.txt" give "/data/a.txt", but "/data"
    // and "a.txt" give "/dataa.txt".
    std::string dest = toFide + fileName;
    std::error_code ec;
    if (!isReplace && fs::exists(dest, ec)) return Report(FileResult::Fail("file exists: " + dest));
    std::vector<uint8_t> b;
    if (auto r = ReadBytes(foramFilePath, b); !r) return Report(r);
    return Report(ReplaceFile(dest, b));
}

FileResult FileUtil::CopyFileAuto(const std::string& sourceName, const std::string& destName) {
    std::error_code ec;
    if (fs::exists(destName, ec)) return Report(FileResult::Fail("file exists: " + destName));
    std::vector<uint8_t> b;
    if (auto r = ReadBytes(sourceName, b); !r) return Report(r);
    return Report(ReplaceFile(destName, b));
}

}  // namespace resources
