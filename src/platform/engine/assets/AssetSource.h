#pragma once
// AssetSource: where layouts and pictures come from. The default reads the packaged data
// directory; the resource manager installs a loader that prefers hot-updated files.
// Paths are relative and slash separated ("ui/component/error_view.json"); absolute paths and
// ".." parts are refused, so a layout cannot make the loader read outside the resources.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class AssetSource {
public:
    using Loader = std::function<bool(const std::string& path, std::vector<uint8_t>& out)>;
    // Replaces the loader; an empty loader restores the default.
    static void SetLoader(Loader loader);
    static bool Load(const std::string& path, std::vector<uint8_t>& out);
    static bool IsSafePath(const std::string& path);
};

}  // namespace engine
