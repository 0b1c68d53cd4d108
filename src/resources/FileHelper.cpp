/*
 * Reads, writes, lists and deletes files, converts text encodings and handles path and key=value
 * strings. Writes go through RemoveThenReplace to FileUtil, and their errors are logged, not
 * returned. Text in memory is UTF-8: the overloads with a coding pass through Convert on the way
 * in or out, unless the coding is itself UTF-8. The directory functions use the error_code forms
 * of std::filesystem and report failure through their results.
 */
#include "resources/FileHelper.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>

#include "platform/engine/core/Console.h"
#include "platform/engine/core/Paths.h"
#include "resources/FileUtil.h"

namespace resources {
namespace fs = std::filesystem;

namespace {

bool IsUtf8(const std::string& c) {
    std::string l;
    // The cast matters: tolower is undefined for a negative char, which a byte above 0x7F can be.
    for (char ch : c) l += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return l == "utf-8" || l == "utf8";
}

void RemoveThenReplace(const std::string& path, const void* data, size_t n) {
    // The replacement is atomic, so the old file is never deleted before the new one is whole.
    if (auto r = FileUtil::ReplaceFile(path, data, n); !r) engine::Console::Error(r.error);
}

}  // namespace

std::optional<std::string> FileHelper::Convert(const std::string& text, const std::string& from, const std::string& to) {
    iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out;
    std::vector<char> in(text.begin(), text.end());
    char* ip = in.data();
    size_t il = in.size();
    char buf[4096];
    bool ok = true;
    while (il > 0) {
        char* op = buf;
        size_t ol = sizeof buf;
        size_t r = ::iconv(cd, &ip, &il, &op, &ol);
        out.append(buf, static_cast<size_t>(op - buf));
        // iconv moves ip and lowers il as it goes. E2BIG only says that buf is full, so the loop
        // continues with an emptied buffer; an invalid or cut sequence ends the conversion, and
        // the part already in out is discarded.
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;
            break;
        }
    }
    ::iconv_close(cd);
    if (!ok) return std::nullopt;
    return out;
}

std::vector<uint8_t> FileHelper::WriteAllBytes(const std::string& path, const std::vector<uint8_t>& content) {
    RemoveThenReplace(path, content.data(), content.size());
    return content;
}

std::vector<uint8_t> FileHelper::ReadAllBytes(const std::string& path) {
    std::vector<uint8_t> b;
    if (auto r = FileUtil::ReadBytes(path, b); !r) engine::Console::Error(r.error);
    return b;
}

void FileHelper::WriteAllText(const std::string& path, const std::string& content) {
    RemoveThenReplace(path, content.data(), content.size());
}

void FileHelper::WriteAllText(const std::string& path, const std::string& content, const std::string& coding) {
    if (IsUtf8(coding)) return WriteAllText(path, content);
    auto conv = Convert(content, "UTF-8", coding);
    if (!conv) {
        engine::Console::Error("cannot encode text as " + coding + " for " + path);
        // Leaving before the write keeps the existing file as it was when the text cannot be
        // encoded.
        return;
    }
    RemoveThenReplace(path, conv->data(), conv->size());
}

std::string FileHelper::ReadAllText(const std::string& path) {
    std::string s = FileUtil::ReadFile(path);
    // Drops a UTF-8 byte order mark, which would otherwise stick to the first word or key of the
    // text.
    if (s.size() >= 3 && s.compare(0, 3, "\xEF\xBB\xBF") == 0) s.erase(0, 3);
    return s;
}

std::string FileHelper::ReadAllText(const std::string& path, const std::string& coding) {
    if (IsUtf8(coding)) return ReadAllText(path);
    auto conv = Convert(FileUtil::ReadFile(path), coding, "UTF-8");
    // A failed conversion gives "", which the caller cannot tell from an empty file.
    return conv ? *conv : std::string();
}

void FileHelper::CreateDirectory(const std::string& path) {
    if (auto r = FileUtil::EnsureDirectory(path); !r) engine::Console::Error(r.error);
}

bool FileHelper::DeleteFile(const std::string& file) {
    std::error_code ec;
    // Keeps directories out: fs::remove would also delete an empty one.
    if (!fs::is_regular_file(file, ec)) return false;
    return fs::remove(file, ec);
}

bool FileHelper::DeleteDirectory(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return false;
    fs::remove_all(path, ec);
    return !ec;
}

int FileHelper::ComparisonFiles(const std::string& x, const std::string& y) {
    std::error_code ex, ey;
    auto tx = fs::last_write_time(x, ex);
    auto ty = fs::last_write_time(y, ey);
    // A file whose time cannot be read gets the minimum time from last_write_time, so it ranks as
    // the oldest; two such files compare equal.
    if (tx > ty) return -1;
    if (tx < ty) return 1;
    return 0;
}

std::vector<std::string> FileHelper::GetDeepFiles(const std::string& path) {
    std::vector<std::pair<fs::file_time_type, std::string>> files;
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return {};
    // An error during the walk ends it without an exception, and the files found up to then are
    // still returned.
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code e2;
        if (it->is_regular_file(e2)) files.emplace_back(it->last_write_time(e2), it->path().string());
    }
    // Stable, so files with the same write time keep the order of the walk.
    std::stable_sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> out;
    out.reserve(files.size());
    for (auto& f : files) out.push_back(std::move(f.second));
    return out;
}

std::optional<std::vector<std::string>> FileHelper::GetFileList(int robotType) {
    if (!shareFilePathProvider) return std::nullopt;
    std::string dir = shareFilePathProvider(robotType);
    // No provider or no directory name gives nullopt, whereas a named directory that is missing or
    // holds no files gives an empty list.
    if (dir.empty()) return std::nullopt;
    return GetDeepFiles(dir);
}

std::string FileHelper::InterpretPath(const std::string& origPath) {
    // Matches word characters only, so "$(a-b)" is no variable and stays in the path as written.
    static const std::regex re(R"(\$\((\w+)\))");
    std::string out;
    auto begin = std::sregex_iterator(origPath.begin(), origPath.end(), re);
    size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const auto& m = *it;
        // Copies the text between the previous match and this one; position(0) counts from the
        // start of origPath for every match. "x/$(dataPath)/y" thus gives "x/", the directory, and
        // "/y" from the append after the loop.
        out.append(origPath, last, static_cast<size_t>(m.position(0)) - last);
        std::string name = m[1].str();
        if (name == "dataPath") out += engine::Paths::ExecutableDir();
        else if (name == "persistentDataPath") out += engine::Paths::PersistentDataPath();
        else if (name == "streamingAssetsPath") out += engine::Paths::PackagedDataPath();
        last = static_cast<size_t>(m.position(0) + m.length(0));
    }
    out.append(origPath, last, std::string::npos);
    return out;
}

std::string FileHelper::AssignVarValue(const std::string& origPath, const std::string& var, const std::string& val) {
    std::string token = "$(" + var + ")";
    std::string out = origPath;
    // Stepping over the inserted value keeps the loop finite when val itself contains the token,
    // as with var "a" and val "$(a)/b".
    for (size_t pos = 0; (pos = out.find(token, pos)) != std::string::npos; pos += val.size())
        out.replace(pos, token.size(), val);
    return out;
}

std::string FileHelper::GetFileName(const std::string& fileFullName) {
    // Either separator counts, so "a/b\c.txt" gives "c.txt"; a path that ends in a separator gives
    // "".
    size_t pos = fileFullName.find_last_of("/\\");
    if (pos == std::string::npos) return "";
    return fileFullName.substr(pos + 1);
}

bool FileHelper::IsFile(const std::string& fileFullName, const std::string& fix) {
    // An empty fix must be refused here, as rfind would find it at the end of any name. For
    // "a.png" and ".png", pos is 1 and 1 + 4 equals the length 5.
    if (fix.empty()) return false;
    size_t pos = fileFullName.rfind(fix);
    return pos != std::string::npos && pos + fix.size() == fileFullName.size();
}

std::map<std::string, std::string> FileHelper::ReadForEveryLine(const std::string& strContent) {
    std::map<std::string, std::string> out;
    size_t pos = 0;
    while (pos <= strContent.size()) {
        size_t nl = strContent.find('\n', pos);
        std::string line = strContent.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // Without this, a blank line in a CRLF text would not end the reading and values would
        // keep the '\r'.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        size_t eq = line.find('=');
        // Takes lines with exactly one '=': "a=1" is stored, while "a=b=c" and "abc" are skipped
        // and reading goes on.
        if (eq != std::string::npos && line.find('=', eq + 1) == std::string::npos) {
            std::string key = line.substr(0, eq);
            std::string val = line.substr(eq + 1);
            // Strips all quotes at both ends but none inside: for "v" in quotes a and b are both
            // 1, leaving v. A value of quotes alone becomes empty.
            size_t a = val.find_first_not_of('"');
            size_t b = val.find_last_not_of('"');
            val = (a == std::string::npos) ? std::string() : val.substr(a, b - a + 1);
            out.emplace(key, val);  // a key seen before keeps its first value
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return out;
}

}  // namespace resources
