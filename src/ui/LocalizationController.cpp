/*
 * Picks a language name and turns it into pack bytes for the Localization store. The constructor
 * registers LoadPack and sets the language found by SystemLanguage; no pack is read until the
 * store's first look-up calls back into LoadPack. LoadPack checks the name, builds the path and
 * reads through Load, which tries the replaceable byte source, then the resource manager, then the
 * packaged file. The remaining instance and static calls forward to the store, which owns the
 * current language.
 */
#include "ui/LocalizationController.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/engine/core/Paths.h"
#include "resources/ResMgr.h"
#include "shell/DebugUtil.h"

namespace ui {
namespace {
std::mutex g_sourceMutex;
LocalizationController::ByteSource g_source;

std::optional<LocalizationController::Bytes> ReadPackaged(const std::string& path) {
    // Binary mode keeps the bytes as stored; CRLF line ends are left for the pack parser to trim.
    std::ifstream f(engine::Paths::PackagedDataPath() + "/" + path, std::ios::binary);
    if (!f) return std::nullopt;
    return LocalizationController::Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

std::optional<LocalizationController::Bytes> Load(const std::string& path) {
    LocalizationController::ByteSource source;
    {
        std::lock_guard lock(g_sourceMutex);
        // Copied under the lock and called after it is released, so a source may itself call
        // SetByteSource without deadlock, and a slow read blocks nobody.
        source = g_source;
    }
    if (source) return source(path);
    // The resource manager reads a hot-updated pack first; before it exists, the packaged one.
    if (auto* res = resources::ResMgr::instance()) return res->LoadBytes(path);
    return ReadPackaged(path);
}

// A language name becomes part of a path: letters, digits, "_" and "-" only.
bool SafeName(const std::string& name) {
    // Dots and slashes are refused, so a name such as "../x" never becomes a path. LoadPack treats
    // a refused name like a language without a pack.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

// LoadPack gives these languages no English fall-back, so a key missing from ChineseSimplified
// shows its marker, not the English text.
bool IsBuiltIn(const std::string& name) {
    return name == "English" || name == "ChineseSimplified" || name == "ChineseTraditional";
}

std::string PackPath(const std::string& language) {
    return shell::DebugUtil::Format(LocalizationController::LANGUAGE_PATH_FORMAT, language);
}
}  // namespace

LocalizationController::LocalizationController() {
    // The loader keeps no pointer to the service: it stays valid after the service is gone.
    Localization::SetLoadFunction(&LocalizationController::LoadPack);
    Localization::SetLanguage(SystemLanguage());
}

std::string LocalizationController::Get(const std::string& key) { return Localization::Get(key); }

void LocalizationController::ClearLanguagePack() { Localization::Clear(); }

std::string LocalizationController::localSystemLanguage() const { return Localization::Language(); }

void LocalizationController::SetLanguage(const std::string& language) { Localization::SetLanguage(language); }

void LocalizationController::SetByteSource(ByteSource source) {
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
}

std::optional<LocalizationController::Bytes> LocalizationController::LoadFunction(const std::string& path,
                                                                                 std::optional<Bytes>& englishBytes) {
    return LoadPack(path, englishBytes);
}

std::optional<LocalizationController::Bytes> LocalizationController::LoadPack(const std::string& path,
                                                                             std::optional<Bytes>& englishBytes) {
    // Cleared first, so on return a value here can only come from this call.
    englishBytes.reset();
    // This one name gets nothing, not even English, so look-ups under it return markers.
    if (path == "Localization") return std::nullopt;
    std::optional<Bytes> bytes = SafeName(path) ? Load(PackPath(path)) : std::nullopt;
    if (bytes) {
        if (!IsBuiltIn(path)) englishBytes = Load(PackPath("English"));
        return bytes;
    }
    // English becomes the main pack here and englishBytes stays empty. "Unknown" without a pack of
    // its own ends up here, while the store goes on naming "Unknown" as its language.
    return Load(PackPath("English"));
}

std::string LocalizationController::LanguageForLocale(const std::string& locale) {
    // "zh_TW.UTF-8@x" -> language "zh", rest "TW"; "zh-Hant-HK" -> "zh", "Hant-HK".
    std::string lower;
    for (char c : locale) {
        if (c == '.' || c == '@') break;
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // "C.UTF-8" is cut to "c" and ".UTF-8" to nothing; neither names a language, so both give
    // English.
    if (lower.empty() || lower == "c" || lower == "posix") return "English";
    size_t sep = lower.find_first_of("_-");
    // Without a separator sep is npos and substr takes the whole string: "de" gives "de" and an
    // empty rest, "pt_BR" gives "pt" and "br".
    std::string lang = lower.substr(0, sep);
    std::string rest = sep == std::string::npos ? "" : lower.substr(sep + 1);
    if (lang == "zh") {
        // Looks for the script or region anywhere in the rest, so "hant-hk" and "tw" both match. A
        // bare "zh" or "zh_CN" matches none and is Simplified.
        bool traditional = rest.find("hant") != std::string::npos || rest.find("tw") != std::string::npos ||
                           rest.find("hk") != std::string::npos || rest.find("mo") != std::string::npos;
        return traditional ? "ChineseTraditional" : "ChineseSimplified";
    }
    // Built once, on first use. Two codes may share a name, as "he" and "iw" do for Hebrew. The
    // region plays no part: "de_AT" and "de_DE" both give German.
    static const std::map<std::string, std::string> names = {
        {"af", "Afrikaans"}, {"ar", "Arabic"},     {"eu", "Basque"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
        {"ca", "Catalan"},   {"cs", "Czech"},      {"da", "Danish"},     {"nl", "Dutch"},      {"en", "English"},
        {"et", "Estonian"},  {"fo", "Faroese"},    {"fi", "Finnish"},    {"fr", "French"},     {"de", "German"},
        {"el", "Greek"},     {"he", "Hebrew"},     {"iw", "Hebrew"},     {"hi", "Hindi"},      {"hu", "Hungarian"},
        {"is", "Icelandic"}, {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},    {"ja", "Japanese"},
        {"ko", "Korean"},    {"lv", "Latvian"},    {"lt", "Lithuanian"}, {"nb", "Norwegian"},  {"nn", "Norwegian"},
        {"no", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
        {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},
        {"sl", "Slovenian"}, {"es", "Spanish"},    {"sv", "Swedish"},    {"th", "Thai"},       {"tr", "Turkish"},
        {"uk", "Ukrainian"}, {"vi", "Vietnamese"},
    };
    auto it = names.find(lang);
    return it == names.end() ? "Unknown" : it->second;
}

std::string LocalizationController::SystemLanguage() {
    // Taken as a pack name as it stands, not as a locale: "German" selects that pack, while
    // "de_DE" would be looked for as a pack called "de_DE".
    if (const char* forced = std::getenv("BOTBLOCKS_LANGUAGE"); forced && *forced) return forced;
    // The order sets the priority: the first variable with a usable value decides, and the later
    // ones are not read.
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string value = v;
        // "de:fr" becomes "de". A value that starts with a colon becomes empty, and the loop moves
        // on to the next variable.
        value = value.substr(0, value.find(':'));  // LANGUAGE is a list: its first entry
        if (!value.empty()) return LanguageForLocale(value);
    }
    return "English";
}

}  // namespace ui
