/*
 * Builds the paths of hot-update resources, stores, checks, copies and deletes the files there,
 * and converts manifests to and from their binary form. Local resource paths hang from the
 * persistent data directory, the platform name and the hot-update directory, and the temp
 * directory lies inside the latter. Functions that test, save or delete a file by sub-path pass it
 * through IsSafeSubPath() first. Manifest parsing throws on bad data, and the functions around it
 * turn that into a log line and an empty optional.
 */
#include "resources/ResUtil.h"

#include <fnmatch.h>

#include <cstring>
#include <filesystem>

#include "platform/engine/core/Paths.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "resources/EncryptUtil.h"
#include "resources/FileUtil.h"
#include "resources/ResConf.h"
#include "shell/DebugUtil.h"

namespace resources {
namespace fs = std::filesystem;
using shell::DebugUtil;

namespace {

std::string P() { return engine::Paths::PersistentDataPath(); }
std::string F() { return ResConf::platformName(); }

// The error_code form makes a missing or inaccessible path return false instead of throwing.
// Directories give false too.
bool IsFile(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

// Little-endian writer/reader of the manifest format.
class Writer {
public:
    Bytes out;
    // Lowest byte first: 0x01020304 is written as 04 03 02 01.
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I64(int64_t v) {
        auto u = static_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // The length goes first, seven bits per byte from the low end, with the high bit set while
    // more follow: 300 becomes AC 02. The do loop runs at least once, so an empty string still
    // writes a single zero byte.
    void Str(const std::string& s) {
        uint64_t n = s.size();
        do {
            uint8_t b = n & 0x7F;
            n >>= 7;
            if (n) b |= 0x80;
            out.push_back(b);
        } while (n);
        out.insert(out.end(), s.begin(), s.end());
    }
};

// Reads the fields that Writer produces. It keeps only a pointer, so the buffer must outlive it.
// Every read calls Need() before moving _p, so _p never passes _n and the subtraction in Left()
// cannot wrap.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : _d(d), _n(n) {}
    size_t Left() const { return _n - _p; }
    void Need(size_t k) const {
        if (Left() < k) throw std::runtime_error("unexpected end of manifest data");
    }
    // Assembled unsigned and converted at the end, so FF FF FF FF reads as -1, which
    // ParseManifest() refuses as a count.
    int32_t I32() {
        Need(4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(_d[_p++]) << (8 * i);
        return static_cast<int32_t>(v);
    }
    int64_t I64() {
        Need(8);
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(_d[_p++]) << (8 * i);
        return static_cast<int64_t>(v);
    }
    std::string Str() {
        uint64_t n = 0;
        for (int shift = 0;; shift += 7) {
            // Shifts 0 to 28 allow five length bytes, or 35 bits, which is why n is 64 bits wide
            // and is tested against the 31-bit limit afterwards.
            if (shift > 28) throw std::runtime_error("bad string length prefix");
            Need(1);
            uint8_t b = _d[_p++];
            n |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) break;
        }
        if (n > 0x7FFFFFFF) throw std::runtime_error("bad string length prefix");
        // Checked before the string is built, so a length beyond the data throws instead of
        // reading past the buffer.
        Need(static_cast<size_t>(n));
        std::string s(reinterpret_cast<const char*>(_d + _p), static_cast<size_t>(n));
        _p += static_cast<size_t>(n);
        return s;
    }

private:
    const uint8_t* _d;
    size_t _n;
    size_t _p = 0;
};

// A missing file returns nothing without a log line, since a first run has none; a read or parse
// failure is logged with the caller's prefix.
std::optional<ManifestInfo> ReadManifestFile(const std::string& path, const char* errorPrefix) {
    if (!IsFile(path)) return std::nullopt;
    Bytes b;
    if (auto r = FileUtil::ReadBytes(path, b); !r) {
        DebugUtil::MyLogError("{0}{1}", errorPrefix, r.error);
        return std::nullopt;
    }
    try {
        return ResUtil::ParseManifest(b.data(), b.size());
    } catch (const std::exception& e) {
        DebugUtil::MyLogError("{0}{1}", errorPrefix, e.what());
        return std::nullopt;
    }
}

// The bytes are complete before the file is touched, so a failed conversion leaves the stored
// manifest as it was.
bool WriteManifestFile(const std::string& path, const ManifestInfo& info) {
    auto bytes = ResUtil::GetBytesFromManifest(info);
    if (!bytes) return false;
    if (auto r = FileUtil::ReplaceFile(path, *bytes); !r) {
        DebugUtil::MyLogError("SaveManifest2Local:{0}", r.error);
        return false;
    }
    return true;
}

}  // namespace

// Gives 1 until a version has been stored.
int ResUtil::localResVersion() { return engine::PlayerPrefs::GetInt(RES_VERSION, 1); }
void ResUtil::SetLocalResVersion(int v) {
    engine::PlayerPrefs::SetInt(RES_VERSION, v);
    engine::PlayerPrefs::Save();
}

std::string ResUtil::GetLocalRootDirectory() { return P() + "/" + F() + "/" + HOT_UPDATE_DIR; }
std::string ResUtil::GetSandBoxPath(const std::string& subPath) {
    return DebugUtil::Format("{0}/{1}/{2}/{3}", P(), F(), HOT_UPDATE_DIR, subPath);
}
std::string ResUtil::GetLocalTempDirectory() { return GetLocalRootDirectory() + "/" + TEMP_DIR; }
std::string ResUtil::GetLocalTempDirectoryPath(const std::string& subPath) {
    return GetLocalTempDirectory() + "/" + subPath;
}
std::string ResUtil::GetLocalManifestPath() { return GetSandBoxPath(MANIFESTNAME); }
std::string ResUtil::GetLocalModelManifestPath() { return GetSandBoxPath(MODELMANIFESTNAME); }
// The file name is the stored resource version itself, so this path changes as soon as
// SetLocalResVersion() runs.
std::string ResUtil::GetLocalAssetBundleManifestPath() { return GetSandBoxPath(std::to_string(localResVersion())); }
std::string ResUtil::GetRootPath(const std::string& subPath) { return P() + "/" + F() + "/" + subPath; }
std::string ResUtil::GetPackagedPathByPlatform(const std::string& subPath) {
    return engine::Paths::PackagedDataPath() + "/" + F() + "/" + subPath;
}
std::string ResUtil::GetLocalWWWPath(const std::string& path) { return LOCAL_WWW_PREFIX + path; }
std::string ResUtil::GetFullPath(const std::string& basePath, const std::string& subPath) {
    return basePath + "/" + F() + "/" + subPath;
}
// "a/b.txt" gives "b.txt"; a path without a slash is returned whole, and one ending in a slash
// gives an empty string.
std::string ResUtil::GetFileNameByPath(const std::string& path) {
    size_t p = path.rfind('/');
    return p == std::string::npos ? path : path.substr(p + 1);
}
// "a/b.txt" gives "a"; without a slash the result is empty.
std::string ResUtil::GetDirectoryByPath(const std::string& path) {
    size_t p = path.rfind('/');
    return p == std::string::npos ? std::string() : path.substr(0, p);
}
std::string ResUtil::GetiOSPhotoPath(const std::string& subPath) { return P() + subPath; }

// Throws while appVersionSource is unset, although the address itself does not contain the
// application version.
std::string ResUtil::GetRemoteVerionPath() {
    if (!appVersionSource) throw std::runtime_error("you must run game first");
    return ResConf::url() + "/" + F() + "/" + VERSION;
}
// remoteResVersion must be set before the call because it is part of the address: application
// version 1.2.0, resource version 7 and sub-path a/b end in /1.2.0/7/a/b.
std::string ResUtil::GetRemotePath(const std::string& subPath) {
    if (!appVersionSource) throw std::runtime_error("you must run game first");
    return ResConf::url() + "/" + F() + "/" + appVersionSource() + "/" + std::to_string(remoteResVersion) + "/" +
           subPath;
}
std::string ResUtil::GetRemoteManifestPath() { return GetRemotePath(MANIFESTNAME); }
std::string ResUtil::GetRemoteModelManifestPath() { return GetRemotePath(MODELMANIFESTNAME); }

// Judges the text alone, without touching the disk. Only a whole ".." segment is refused: "a/../b"
// fails, while "a..b/c" passes.
bool ResUtil::IsSafeSubPath(const std::string& subPath) {
    if (subPath.empty()) return false;
    if (subPath.front() == '/' || subPath.find('\\') != std::string::npos) return false;
    // C file functions stop at a NUL, so the path opened would differ from the one tested.
    if (subPath.find('\0') != std::string::npos) return false;
    if (subPath.size() >= 2 && subPath[1] == ':') return false;  // drive letter
    size_t pos = 0;
    // The bound includes size() so that a trailing slash leads to one last, empty segment.
    while (pos <= subPath.size()) {
        size_t slash = subPath.find('/', pos);
        std::string seg = subPath.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        if (seg == "..") return false;
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    return true;
}

// fullPath is set on success and cleared on failure, so a caller that reuses the string never sees
// an old path.
bool ResUtil::ExistsInSandBox(const std::string& subPath, std::string& fullPath) {
    std::string p = GetSandBoxPath(subPath);
    if (IsSafeSubPath(subPath) && IsFile(p)) {
        fullPath = p;
        return true;
    }
    fullPath.clear();
    return false;
}

bool ResUtil::ExistsInTempDirectory(const std::string& subPath, std::string& fullPath) {
    std::string p = GetLocalTempDirectoryPath(subPath);
    if (IsSafeSubPath(subPath) && IsFile(p)) {
        fullPath = p;
        return true;
    }
    fullPath.clear();
    return false;
}

// A missing file and a failed read both return nothing; an existing empty file returns empty
// bytes.
std::optional<Bytes> ResUtil::GetBytesFromLocal(const std::string& subPath) {
    std::string full;
    if (!ExistsInSandBox(subPath, full)) return std::nullopt;
    Bytes b;
    if (!FileUtil::ReadBytes(full, b)) return std::nullopt;
    return b;
}

// A null bytes pointer writes an empty file.
bool ResUtil::Save2Local(const std::string& subPath, const Bytes* bytes) {
    if (!IsSafeSubPath(subPath)) {
        DebugUtil::MyLogError("Save2Local:{0} error {1}!", subPath, "path leaves the hot-update directory");
        return false;
    }
    std::string full = GetSandBoxPath(subPath);
    // A named empty buffer makes both sides of the conditional the same kind of object, so the
    // caller's bytes are not copied.
    static const Bytes kEmpty;
    auto r = FileUtil::ReplaceFile(full, bytes ? *bytes : kEmpty);
    if (!r) {
        DebugUtil::MyLogError("Save2Local:{0} error {1}!", subPath, r.error);
        return false;
    }
    DebugUtil::MyLog("Save2Local:{0}", full);
    return true;
}

bool ResUtil::Save2TempLocal(const std::string& subPath, const Bytes& bytes) {
    std::string sub = DebugUtil::Format("{0}/{1}", TEMP_DIR, subPath);
    DebugUtil::MyLog("TempLocal:{0}", sub);
    // Tested before the prefix counts: "/x" or an empty sub-path would no longer be recognised
    // once it stands behind TEMP_DIR.
    if (!IsSafeSubPath(subPath)) {
        DebugUtil::MyLogError("Save2Local:{0} error {1}!", sub, "path leaves the temp directory");
        return false;
    }
    return Save2Local(sub, &bytes);
}

// Returns false when there was no directory to delete as well as on failure, so false alone does
// not mean an error.
bool ResUtil::DelTempLocal() {
    std::string dir = GetLocalTempDirectory();
    DebugUtil::MyLog("temp dir:{0}", dir);
    std::error_code ec;
    if (!fs::exists(dir, ec)) return false;
    fs::remove_all(dir, ec);
    return !ec;
}

// An absent file counts as success because ec is set only by a removal that fails. Directories are
// left alone.
bool ResUtil::DelRes(const std::string& subPath) {
    if (!IsSafeSubPath(subPath)) {
        DebugUtil::MyLogError("DelAllLocalAbRes:{0}", "refused path " + subPath);
        return false;
    }
    std::string p = GetSandBoxPath(subPath);
    std::error_code ec;
    if (IsFile(p)) fs::remove(p, ec);
    if (ec) {
        DebugUtil::MyLogError("DelAllLocalAbRes:{0}", ec.message());
        return false;
    }
    return true;
}

// The empty sub-path yields the hot-update directory itself, so the local manifests and the temp
// directory go with it. A directory that does not exist is not an error.
bool ResUtil::DelAllLocalAbRes() {
    std::string dir = GetSandBoxPath("");
    std::error_code ec;
    fs::remove_all(dir, ec);
    if (ec) {
        DebugUtil::MyLogError("DelAllLocalAbRes:{0}", ec.message());
        return false;
    }
    return true;
}

// Copies matching files and recreates their relative paths below destDir. A source that is not a
// directory means nothing to copy and returns true. One failing file does not stop the others but
// makes the result false.
bool ResUtil::CopyFiles(const std::string& sourceDir, const std::string& destDir, const std::string& searchPattern,
                        SearchOption option) {
    std::error_code ec;
    if (!fs::is_directory(sourceDir, ec)) return true;
    bool allCopied = true;
    std::string src = sourceDir;
    while (!src.empty() && (src.back() == '/' || src.back() == '\\')) src.pop_back();
    // "*.*" has to be treated as everything: fnmatch would skip names without a dot.
    bool all = searchPattern.empty() || searchPattern == "*" || searchPattern == "*.*";
    auto copyOne = [&](const fs::path& file) {
        std::string name = file.filename().string();
        if (!all && fnmatch(searchPattern.c_str(), name.c_str(), 0) != 0) return;
        // Relies on the trailing slashes removed above: with src "/d/t", the file "/d/t/a/b"
        // leaves "/a/b", and the loop below makes it "a/b".
        std::string rel = file.string().substr(src.size());
        while (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
        std::string dest = destDir + "/" + rel;
        Bytes b;
        if (auto r = FileUtil::ReadBytes(file.string(), b); !r) {
            DebugUtil::MyLogError("CopyFiles:{0}", r.error);
            allCopied = false;
            return;
        }
        if (auto r = FileUtil::ReplaceFile(dest, b); !r) {
            DebugUtil::MyLogError("CopyFiles:{0}", r.error);
            allCopied = false;
        }
    };
    if (option == SearchOption::AllDirectories) {
        // The list is complete before the first copy, so files written into destDir do not join it
        // even when destDir contains the source.
        for (const auto& f : RecursiveGetFiles(src)) copyOne(f);
    } else {
        for (const auto& e : fs::directory_iterator(src, ec))
            if (e.is_regular_file()) copyOne(e.path());
    }
    return allCopied;
}

// A path to a regular file returns just that path. Otherwise a directory's own files come first,
// then its subdirectories.
std::vector<std::string> ResUtil::RecursiveGetFiles(const std::string& path) {
    std::vector<std::string> out;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return {path};
    if (!fs::is_directory(path, ec)) return out;
    std::vector<fs::path> files, dirs;
    for (const auto& e : fs::directory_iterator(path, ec)) {
        if (e.is_directory()) dirs.push_back(e.path());
        else if (e.is_regular_file()) files.push_back(e.path());
    }
    // directory_iterator promises no order; sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::sort(dirs.begin(), dirs.end());
    for (auto& f : files) out.push_back(f.string());
    for (auto& d : dirs) {
        auto sub = RecursiveGetFiles(d.string());
        out.insert(out.end(), sub.begin(), sub.end());
    }
    return out;
}

// An empty expected value fails, so an entry without an MD5 is never taken as verified. The
// comparison is exact, so md5Value must be written the way File2MD5() writes it, including letter
// case.
bool ResUtil::VerifyMD5(const std::string& path, const std::string& md5Value) {
    if (path.empty() || md5Value.empty()) return false;
    std::string err;
    auto md5 = EncryptUtil::File2MD5(path, &err);
    if (!md5) {
        DebugUtil::MyLogError("VerifyMD5 {0}: {1}", path, err);
        return false;
    }
    if (*md5 == md5Value) return true;
    DebugUtil::MyLog("file {0}被修改了", path);
    return false;
}

bool ResUtil::VerifyMD5(const Bytes& bytes, const std::string& md5Value) {
    if (md5Value.empty()) return false;
    return EncryptUtil::Bytes2MD5(bytes) == md5Value;
}

// Field order is the whole format: there are no tags, so a change here needs the same change in
// GetBytesFromManifest() and makes stored manifests unreadable. Throws on truncated data, negative
// counts and duplicate sub-paths. Bytes after the last entry are ignored.
ManifestInfo ResUtil::ParseManifest(const uint8_t* data, size_t size) {
    Reader r(data, size);
    ManifestInfo info;
    info.appVersion = r.Str();
    info.version = r.Str();
    int32_t n = r.I32();
    if (n < 0) throw std::runtime_error("negative entry count");
    for (int32_t i = 0; i < n; ++i) {
        AssetInfo a;
        a._subPath = r.Str();
        a._length = r.I64();
        a._createDate = r.I64();
        a._md5 = r.Str();
        a._suffix = r.Str();
        int32_t m = r.I32();
        if (m < 0) throw std::runtime_error("negative asset path count");
        // Each path takes at least one byte: a count beyond the data is a truncated file.
        if (static_cast<size_t>(m) > r.Left()) throw std::runtime_error("unexpected end of manifest data");
        // Must follow the count check, otherwise a damaged count could ask for a huge allocation.
        a._filePathList.reserve(static_cast<size_t>(m));
        for (int32_t j = 0; j < m; ++j) a._filePathList.push_back(r.Str());
        // Copied out because a is moved from in the next line and the error text still needs the
        // key.
        std::string key = a._subPath;
        if (!info.assetDic.Add(key, std::move(a))) throw std::runtime_error("duplicate sub-path " + key);
    }
    return info;
}

std::optional<ManifestInfo> ResUtil::GetManifestFromBytes(const uint8_t* data, size_t size) {
    try {
        return ParseManifest(data, size);
    } catch (const std::exception& e) {
        DebugUtil::MyLogError("GetManifestFromBytes:{0}", e.what());
        return std::nullopt;
    }
}

std::optional<ManifestInfo> ResUtil::GetManifestFromBytes(const Bytes& bytes) {
    return GetManifestFromBytes(bytes.data(), bytes.size());
}

// The dictionary key is not written, since reading rebuilds it from _subPath; the two must be
// equal for a manifest to survive the round trip. An empty manifest takes six bytes: two empty
// strings and a four-byte count.
std::optional<Bytes> ResUtil::GetBytesFromManifest(const ManifestInfo& info) {
    try {
        Writer w;
        w.Str(info.appVersion);
        w.Str(info.version);
        w.U32(static_cast<uint32_t>(info.assetDic.size()));
        info.assetDic.ForEach([&](const std::string&, const AssetInfo& a) {
            w.Str(a._subPath);
            w.I64(a._length);
            w.I64(a._createDate);
            w.Str(a._md5);
            w.Str(a._suffix);
            w.U32(static_cast<uint32_t>(a._filePathList.size()));
            for (const auto& p : a._filePathList) w.Str(p);
        });
        // out is a member of w and would be copied without the explicit move.
        return std::move(w.out);
    } catch (const std::exception& e) {
        DebugUtil::MyLogError("GetBytesFromManifest:{0}", e.what());
        return std::nullopt;
    }
}

std::optional<ManifestInfo> ResUtil::GetManifestFromLocal() {
    return ReadManifestFile(GetLocalManifestPath(), "GetManifestFromLocal:");
}

bool ResUtil::SaveManifest2Local(const ManifestInfo& info) { return WriteManifestFile(GetLocalManifestPath(), info); }

// Model manifests share the format of the resource manifest and differ only in their file.
std::optional<ManifestInfo> ResUtil::GetModelManifestFromLocal() {
    return ReadManifestFile(GetLocalModelManifestPath(), "GetLocalModelManifestPath:");
}

bool ResUtil::SaveModelManifest2Local(const ManifestInfo& info) {
    return WriteManifestFile(GetLocalModelManifestPath(), info);
}

// The separator is chosen once for the whole text, and empty lines are dropped: "a:1\r\n\r\nb:2"
// gives "a:1" and "b:2".
std::vector<std::string> ResUtil::SplitVersionLines(const std::string& text) {
    std::vector<std::string> out;
    std::string sep = text.find("\r\n") != std::string::npos ? "\r\n" : "\r";
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t e = text.find(sep, pos);
        std::string line = text.substr(pos, e == std::string::npos ? std::string::npos : e - pos);
        if (!line.empty()) out.push_back(line);
        if (e == std::string::npos) break;
        pos = e + sep.size();
    }
    return out;
}

// Takes the text between the first and second colon, or up to the end: "a:12:x" and "a:12" both
// give "12". "a:" gives an empty string, and a line without a colon throws.
std::string ResUtil::GetVersionLineValue(const std::string& line) {
    size_t c = line.find(':');
    if (c == std::string::npos) throw std::runtime_error("version line without ':': " + line);
    size_t e = line.find(':', c + 1);
    return line.substr(c + 1, e == std::string::npos ? std::string::npos : e - c - 1);
}

// Three-way comparison that puts the higher Prior() first: 5 against 2 gives -1. It cannot serve
// directly as a std::sort predicate, where -1 and 1 would both count as true.
int ResUtil::LoadAssetBundleSort(const LoadAssetbundle& x, const LoadAssetbundle& y) {
    if (x.Prior() > y.Prior()) return -1;
    if (x.Prior() < y.Prior()) return 1;
    return 0;
}

}  // namespace resources
