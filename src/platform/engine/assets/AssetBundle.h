#pragma once
// AssetBundle: a ".ab" container of named assets (see docs/bundles.md for the byte layout).
//
//   magic "BBAB", u16 format version (1), u32 asset count, then per asset:
//   u8 kind, u16 name length + UTF-8 name, u32 size + bytes. Little-endian.
//
// Names are unique within a bundle. Loading checks every length against the data, so a
// truncated or foreign file is refused with an error text instead of being read past its end.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/assets/BundleAsset.h"
#include "platform/engine/core/Object.h"

namespace engine {

class AssetBundle : public Object {
public:
    static constexpr uint16_t FORMAT_VERSION = 1;

    static std::shared_ptr<AssetBundle> LoadFromMemory(const std::vector<uint8_t>& bytes, std::string* error = nullptr);
    static std::shared_ptr<AssetBundle> LoadFromMemory(const uint8_t* data, size_t size, std::string* error = nullptr);
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error = nullptr);
    // Whether the bytes start like a bundle.
    static bool LooksLikeBundle(const std::vector<uint8_t>& bytes);

    std::string name;  // file name it was loaded from (may be empty)

    std::vector<std::string> GetAllAssetNames() const;
    // The asset with that name, or none.
    std::shared_ptr<BundleAsset> LoadAsset(const std::string& assetName) const;
    const std::vector<std::shared_ptr<BundleAsset>>& LoadAllAssets() const { return _assets; }
    // Closes the bundle; with unloadAllLoadedObjects the assets handed out are emptied too.
    void Unload(bool unloadAllLoadedObjects);
    bool IsUnloaded() const { return _unloaded; }

private:
    std::vector<std::shared_ptr<BundleAsset>> _assets;
    bool _unloaded = false;
};

// Builds bundle bytes.
class AssetBundleWriter {
public:
    // False when the name is taken, empty or longer than 65535 bytes.
    bool Add(const std::string& name, AssetKind kind, std::vector<uint8_t> bytes);
    std::vector<uint8_t> Build() const;
    size_t Count() const { return _assets.size(); }

private:
    struct Entry {
        std::string name;
        AssetKind kind;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> _assets;
};

}  // namespace engine
