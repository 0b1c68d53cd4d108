#pragma once
// BundleAsset: one named asset as stored in a bundle (or read from a packaged file): its kind
// and its bytes. Typed forms (text, layouts, pictures) are built from it by whoever needs them.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/core/Object.h"

namespace engine {

enum class AssetKind : uint8_t { Raw = 0, Text = 1, Layout = 2, Picture = 3, Index = 4 };

class BundleAsset : public Object {
public:
    BundleAsset() = default;
    BundleAsset(std::string n, AssetKind k, std::vector<uint8_t> b)
        : name(std::move(n)), kind(k), bytes(std::move(b)) {}
    std::string name;
    AssetKind kind = AssetKind::Raw;
    std::vector<uint8_t> bytes;
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }
};

// A text asset (scripts, language packs, layouts read as text).
class TextAsset : public Object {
public:
    TextAsset() = default;
    TextAsset(std::string n, std::string t) : name(std::move(n)), text(std::move(t)) {}
    std::string name;
    std::string text;
};

}  // namespace engine
