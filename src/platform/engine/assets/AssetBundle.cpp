/*
 * Reads and writes the bundle container. LoadFromFile reads the whole file and passes it to
 * LoadFromMemory, which walks the bytes with a bounds-checked cursor and keeps the assets in
 * stored order; parse errors are thrown inside and come out as null plus an error text. Assets are
 * shared with callers, so Unload can either just drop the bundle's own references or empty the
 * assets too. AssetBundleWriter produces the same layout, so reader and writer must change
 * together.
 */
#include "platform/engine/assets/AssetBundle.h"

#include <fstream>
#include <stdexcept>
#include <unordered_set>

namespace engine {
namespace {

// Cursor over borrowed bytes, which must outlive it. Each read calls Need before moving, so _p
// never passes _n and the subtraction _n - _p cannot wrap.
class In {
public:
    In(const uint8_t* d, size_t n) : _d(d), _n(n) {}
    void Need(size_t k) const {
        // Compares with what is left instead of testing _p + k, which could overflow for a large
        // k.
        if (_n - _p < k) throw std::runtime_error("bundle data ends early");
    }
    uint8_t U8() {
        Need(1);
        return _d[_p++];
    }
    uint32_t U(int bytes) {
        Need(static_cast<size_t>(bytes));
        uint32_t v = 0;
        // Lowest byte first: 0x2C 0x01 read with U(2) gives 44 + 1 * 256 = 300. The result holds
        // at most 4 bytes.
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(_d[_p++]) << (8 * i);
        return v;
    }
    // Returns a pointer into the source data, not a copy.
    const uint8_t* Take(size_t k) {
        Need(k);
        const uint8_t* p = _d + _p;
        _p += k;
        return p;
    }
    size_t Left() const { return _n - _p; }

private:
    const uint8_t* _d;
    size_t _n;
    size_t _p = 0;
};

void PutU(std::vector<uint8_t>& o, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) o.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

bool AssetBundle::LooksLikeBundle(const std::vector<uint8_t>& b) {
    // 10 bytes is the fixed header: magic 4, version 2, count 4. The version is not looked at, so
    // loading may still refuse what passes here.
    return b.size() >= 10 && b[0] == 'B' && b[1] == 'B' && b[2] == 'A' && b[3] == 'B';
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(const std::vector<uint8_t>& bytes, std::string* error) {
    return LoadFromMemory(bytes.data(), bytes.size(), error);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(const uint8_t* data, size_t size, std::string* error) {
    try {
        In in(data, size);
        const uint8_t* magic = in.Take(4);
        if (magic[0] != 'B' || magic[1] != 'B' || magic[2] != 'A' || magic[3] != 'B')
            throw std::runtime_error("not a bundle");
        uint32_t ver = in.U(2);
        if (ver != FORMAT_VERSION) throw std::runtime_error("unknown bundle format version " + std::to_string(ver));
        // The 7 bytes are kind 1, name length 2 and size 4. With 14 bytes left, a count of 3 is
        // refused at once (14 / 7 = 2) instead of after parsing two assets.
        uint32_t count = in.U(4);
        // Every asset takes at least 7 bytes.
        if (count > in.Left() / 7) throw std::runtime_error("bundle data ends early");
        auto b = std::make_shared<AssetBundle>();
        std::unordered_set<std::string> names;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t kind = in.U8();
            // Relies on Index being the highest AssetKind; a kind added after it needs this bound
            // raised.
            if (kind > static_cast<uint8_t>(AssetKind::Index)) throw std::runtime_error("unknown asset kind");
            uint32_t nlen = in.U(2);
            const uint8_t* np = in.Take(nlen);
            std::string name(reinterpret_cast<const char*>(np), nlen);
            // insert both tests for a duplicate and records the name.
            if (name.empty() || !names.insert(name).second) throw std::runtime_error("empty or duplicate asset name");
            uint32_t sz = in.U(4);
            const uint8_t* bp = in.Take(sz);
            b->_assets.push_back(std::make_shared<BundleAsset>(name, static_cast<AssetKind>(kind),
                                                               std::vector<uint8_t>(bp, bp + sz)));
        }
        if (in.Left() != 0) throw std::runtime_error("trailing bytes after the last asset");
        return b;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot open " + path;
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto b = LoadFromMemory(bytes, error);
    if (b) {
        // "res/ui/main.ab" gives the name "main.ab"; a path without "/" is used whole.
        auto slash = path.rfind('/');
        b->name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    return b;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    for (auto& a : _assets) out.push_back(a->name);
    return out;
}

std::shared_ptr<BundleAsset> AssetBundle::LoadAsset(const std::string& assetName) const {
    if (_unloaded) return nullptr;
    for (auto& a : _assets)
        if (a->name == assetName) return a;
    return nullptr;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // Must run before the list is cleared, while the assets can still be reached. Clearing the
    // bytes affects every holder of the same shared asset; without it, assets already handed out
    // keep their data.
    if (unloadAllLoadedObjects)
        for (auto& a : _assets) a->bytes.clear();
    _assets.clear();
    _unloaded = true;
}

bool AssetBundleWriter::Add(const std::string& name, AssetKind kind, std::vector<uint8_t> bytes) {
    // 0xFFFF is the largest length that fits the two bytes Build writes for it.
    if (name.empty() || name.size() > 0xFFFF) return false;
    for (auto& a : _assets)
        if (a.name == name) return false;
    _assets.push_back(Entry{name, kind, std::move(bytes)});
    return true;
}

std::vector<uint8_t> AssetBundleWriter::Build() const {
    std::vector<uint8_t> o = {'B', 'B', 'A', 'B'};
    PutU(o, AssetBundle::FORMAT_VERSION, 2);
    PutU(o, static_cast<uint32_t>(_assets.size()), 4);
    for (auto& a : _assets) {
        o.push_back(static_cast<uint8_t>(a.kind));
        PutU(o, static_cast<uint32_t>(a.name.size()), 2);
        o.insert(o.end(), a.name.begin(), a.name.end());
        PutU(o, static_cast<uint32_t>(a.bytes.size()), 4);
        o.insert(o.end(), a.bytes.begin(), a.bytes.end());
    }
    return o;
}

}  // namespace engine
