/*
 * Holds one process-wide State behind a mutex and loads packs lazily. The setters and Clear only
 * drop the `set` flag; the next Get or Has goes through Find to EnsureLoaded, which calls the load
 * function and parses what it returns. Find hands out pointers into the packs, so its callers copy
 * the text or test for null while they still hold the lock.
 */
#include "ui/Localization.h"

#include <mutex>
#include <unordered_set>

#include "shell/DebugUtil.h"
#include "ui/LocalizationPack.h"

namespace ui {
namespace {
struct State {
    std::recursive_mutex mutex;  // the load function may look texts up itself
    Localization::LoadFunction load;
    std::string language;
    bool set = false;
    LocalizationPack pack;
    LocalizationPack fallback;
    std::unordered_set<std::string> reported;
};

State& S() {
    static State s;
    return s;
}

void LogProblems(const std::string& what, const LocalizationPack& pack) {
    for (const auto& p : pack.problems()) shell::DebugUtil::MyLogWarning("language pack {0}: {1}", what, p);
}

void EnsureLoaded(State& s) {
    if (s.set) return;
    // Set before the load, so a look-up made by the load function itself returns here instead of
    // recursing without end. It also means a failed load is not retried until a setter, Clear or
    // Reset drops the flag.
    s.set = true;
    // Emptied first, so a failed load cannot leave texts of the previous language showing.
    s.pack = {};
    s.fallback = {};
    s.reported.clear();
    if (!s.load) return;
    std::optional<Localization::Bytes> english;
    std::optional<Localization::Bytes> bytes;
    try {
        bytes = s.load(s.language, english);
    } catch (const std::exception& e) {
        shell::DebugUtil::MyLogError("language pack {0} cannot be loaded: {1}", s.language, e.what());
    }
    if (bytes) {
        s.pack = LocalizationPack::Parse(*bytes);
        LogProblems(s.language, s.pack);
    } else {
        shell::DebugUtil::MyLogError("language pack {0} cannot be loaded", s.language);
    }
    // Tested apart from `bytes`: an English pack delivered by the loader is used even when the
    // language's own pack failed.
    if (english) {
        s.fallback = LocalizationPack::Parse(*english);
        LogProblems("English", s.fallback);
    }
}

const std::string* Find(State& s, const std::string& key) {
    EnsureLoaded(s);
    if (const std::string* t = s.pack.Find(key)) return t;
    return s.fallback.Find(key);
}
}  // namespace

void Localization::SetLoadFunction(LoadFunction load) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.load = std::move(load);
    s.set = false;
}

void Localization::SetLanguage(const std::string& language) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.language = language;
    s.set = false;
}

std::string Localization::Language() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.language;
}

std::string Localization::Get(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    if (const std::string* t = Find(s, key)) return *t;
    // insert reports true only for a key not yet in the set, so a text asked for every frame warns
    // once until the next load empties the set.
    if (s.reported.insert(key).second)
        shell::DebugUtil::MyLogWarning("no text for {0} in language {1}", key, s.language);
    return MissingMarker(key);
}

bool Localization::Has(const std::string& key) {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return Find(s, key) != nullptr;
}

void Localization::Clear() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    // The old packs stay in memory until the next look-up replaces them; the language and load
    // function are kept.
    s.set = false;
}

bool Localization::IsSet() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    return s.set;
}

void Localization::Reset() {
    auto& s = S();
    std::lock_guard lock(s.mutex);
    s.load = nullptr;
    s.language.clear();
    s.set = false;
    s.pack = {};
    s.fallback = {};
    s.reported.clear();
}

}  // namespace ui
