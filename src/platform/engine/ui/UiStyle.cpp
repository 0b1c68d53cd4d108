/*
 * Keeps the sheet as a flat map from dotted keys to JSON values, filled by the first lookup. The
 * getters go through Find, which retries with the last part of the section dropped, and a missing
 * or mistyped value gives the caller's fallback. Reload only empties the map, and the next lookup
 * reads the asset again.
 */
#include "platform/engine/ui/UiStyle.h"

#include <nlohmann/json.hpp>

#include <map>
#include <set>

#include "platform/engine/core/Console.h"
#include "platform/engine/assets/AssetSource.h"

namespace engine {

namespace {
struct Sheet {
    bool loaded = false;
    std::map<std::string, nlohmann::json> values;
    // Not cleared by Reload, so a key is reported once for the whole run.
    std::set<std::string> warned;
};

Sheet& S() {
    static Sheet s;
    return s;
}

// Nested objects become longer keys: {"a": {"b": 1}} under "button" is stored as "button.a.b".
// Arrays are kept whole as values.
void Flatten(const nlohmann::json& j, const std::string& prefix, std::map<std::string, nlohmann::json>& out) {
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string key = prefix.empty() ? it.key() : prefix + "." + it.key();
        if (it->is_object())
            Flatten(*it, key, out);
        else
            out[key] = *it;
    }
}

bool Parse(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    // Returns before anything is cleared, so bad text leaves the previous sheet in place.
    if (j.is_discarded() || !j.is_object()) return false;
    auto& s = S();
    s.values.clear();
    // Section names may contain dots ("button.secondary"): keep the top-level key whole.
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_object()) Flatten(*it, it.key(), s.values);
        else s.values[it.key()] = *it;
    }
    s.loaded = true;
    return true;
}

void EnsureLoaded() {
    auto& s = S();
    if (s.loaded) return;
    // Set before the read, so a failed load is not tried again on each lookup.
    s.loaded = true;
    std::vector<uint8_t> bytes;
    if (!AssetSource::Load("ui/style.json", bytes) || !Parse(std::string(bytes.begin(), bytes.end())))
        Console::Warning("style sheet ui/style.json missing or not valid JSON; widgets use plain grey");
}

const nlohmann::json* Find(const std::string& key) {
    EnsureLoaded();
    auto& v = S().values;
    auto it = v.find(key);
    if (it != v.end()) return &it->second;
    // "button.secondary.text" falls back to "button.text".
    auto last = key.rfind('.');
    if (last == std::string::npos || last == 0) return nullptr;  // ".normal" (no class) has nothing to drop
    auto prev = key.rfind('.', last - 1);
    if (prev == std::string::npos) return nullptr;
    return Find(key.substr(0, prev) + key.substr(last));
}

void Warn(const std::string& key) {
    if (S().warned.insert(key).second) Console::Warning("style sheet has no \"" + key + "\"");
}
}  // namespace

Color UiStyle::GetColor(const std::string& key, Color fallback) {
    const auto* j = Find(key);
    Color c;
    if (j && j->is_string() && Color::Parse(j->get<std::string>().c_str(), c)) return c;
    Warn(key);
    return fallback;
}

float UiStyle::GetNumber(const std::string& key, float fallback) {
    const auto* j = Find(key);
    if (j && j->is_number()) return j->get<float>();
    Warn(key);
    return fallback;
}

// Honours the section fallback like the getters, but logs nothing.
bool UiStyle::Has(const std::string& key) { return Find(key) != nullptr; }

void UiStyle::Reload() {
    S().loaded = false;
    S().values.clear();
}

bool UiStyle::LoadFromText(const std::string& json) { return Parse(json); }

}  // namespace engine
