/*
 * Loads a resource by relative path through the installed loader, or from the packaged data
 * directory when none is set. Load checks the path before either gets it.
 */
#include "platform/engine/assets/AssetSource.h"

#include <fstream>
#include <mutex>

#include "platform/engine/core/Paths.h"

namespace engine {

namespace {
std::mutex g_mutex;
AssetSource::Loader g_loader;

bool DefaultLoad(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream f(Paths::PackagedDataPath() + "/" + path, std::ios::binary);
    if (!f) return false;
    out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}
}  // namespace

void AssetSource::SetLoader(Loader loader) {
    std::lock_guard lock(g_mutex);
    g_loader = std::move(loader);
}

bool AssetSource::IsSafePath(const std::string& path) {
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find('\\') != std::string::npos) return false;
    if (path.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        // Compares whole parts: "a/.." is refused at its second part, while "a..b" passes.
        if (path.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool AssetSource::Load(const std::string& path, std::vector<uint8_t>& out) {
    if (!IsSafePath(path)) return false;
    Loader loader;
    {
        // The loader is copied under the lock but called outside it, so a slow load does not block
        // SetLoader, and a loader may itself call Load or SetLoader without deadlock.
        std::lock_guard lock(g_mutex);
        loader = g_loader;
    }
    return loader ? loader(path, out) : DefaultLoad(path, out);
}

}  // namespace engine
