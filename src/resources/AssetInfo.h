#pragma once
// AssetInfo: one manifest entry (a bundle or a file). Equal when sub-path and MD5 are equal.
#include <cstdint>
#include <string>
#include <vector>

namespace resources {

class AssetInfo {
public:
    std::vector<std::string> _filePathList;  // lower-case asset paths packed into the bundle
    std::string _subPath;                    // path relative to a root, without suffix
    std::string _suffix;                     // ".ab", ".lua", ...
    int64_t _createDate = 0;                 // carried, not interpreted
    std::string _md5;                        // 32 uppercase hex digits
    int64_t _length = 0;                     // bytes

    const std::vector<std::string>& filePathList() const { return _filePathList; }
    void SetFilePathList(std::vector<std::string> v) { _filePathList = std::move(v); }
    const std::string& subPath() const { return _subPath; }
    void SetSubPath(std::string v) { _subPath = std::move(v); }
    const std::string& suffix() const { return _suffix; }
    void SetSuffix(std::string v) { _suffix = std::move(v); }
    int64_t createDate() const { return _createDate; }
    void SetCreateDate(int64_t v) { _createDate = v; }
    const std::string& md5() const { return _md5; }
    void SetMd5(std::string v) { _md5 = std::move(v); }
    int64_t Length() const { return _length; }
    void SetLength(int64_t v) { _length = v; }

    bool operator==(const AssetInfo& o) const { return _subPath == o._subPath && _md5 == o._md5; }
    bool operator!=(const AssetInfo& o) const { return !(*this == o); }
    std::string ToString() const;
};

}  // namespace resources
