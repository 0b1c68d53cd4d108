#pragma once
// Localization: the key-to-text store. It holds one current language, asks its load function
// for that language's pack (and, for some languages, an English pack to fall back to) on the
// first look-up after the language was set or the store cleared, and answers Get(key).
//
// Look-up order: the language's pack, then the fall-back pack; a key in neither gives the
// visible marker "[[key]]" (so a missing text stands out on screen and in tests) and one
// warning per key and load. Frame-loop thread (guarded all the same).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class Localization {
public:
    using Bytes = std::vector<uint8_t>;
    // (language, out englishBytes) -> the pack's bytes, or none.
    using LoadFunction = std::function<std::optional<Bytes>(const std::string& language, std::optional<Bytes>& englishBytes)>;

    static void SetLoadFunction(LoadFunction load);
    static void SetLanguage(const std::string& language);
    static std::string Language();

    static std::string Get(const std::string& key);
    // Whether key has a text in the current pack or its fall-back.
    static bool Has(const std::string& key);
    // The marker Get returns for a key without a text.
    static std::string MissingMarker(const std::string& key) { return "[[" + key + "]]"; }

    // Marks the store as not yet set: the next look-up loads the pack again.
    static void Clear();
    static bool IsSet();
    // Forgets everything, load function included (tests).
    static void Reset();
};

}  // namespace ui
