#pragma once
// LocalizationController: chooses the language at creation and loads language packs
// "config/languages/<language>.txt" for the store (Localization).
//
// Language from the system language: Chinese or Simplified Chinese -> "ChineseSimplified",
// Traditional Chinese -> "ChineseTraditional", English -> "English", any other -> its English
// name ("German", "Japanese", ..., "Unknown"). The system language is read from the locale
// environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); BOTBLOCKS_LANGUAGE=<name> overrides it.
//
// LoadFunction: the three built-in languages load their own pack only; a fourth language loads
// its pack with English as fall-back for the keys it lacks; a language without a pack loads
// English. Packs are read through the resource manager (a hot-updated pack wins), or from the
// packaged resources while there is no resource manager; SetByteSource replaces both (tests).
#include <functional>
#include <optional>
#include <string>

#include "shell/SingletonMono.h"
#include "ui/Localization.h"

namespace ui {

class LocalizationController : public shell::SingletonMono<LocalizationController> {
public:
    using Bytes = Localization::Bytes;
    // Resource path ("config/languages/English.txt") -> bytes, or none.
    using ByteSource = std::function<std::optional<Bytes>(const std::string& path)>;

    static constexpr const char* LANGUAGE_PATH_FORMAT = "config/languages/{0}.txt";

    // Used only when running inside an engine editor (we have none); kept for the scripts.
    std::string editorSystemLanguage = "ChineseSimplified";

    LocalizationController();

    // The text for key in the current language.
    static std::string Get(const std::string& key);
    // The next look-up reloads the pack (after a hot update replaced it).
    static void ClearLanguagePack();
    // The current language.
    std::string localSystemLanguage() const;
    // Switches language (the next look-up loads its pack).
    void SetLanguage(const std::string& language);

    std::optional<Bytes> LoadFunction(const std::string& path, std::optional<Bytes>& englishBytes);
    static std::optional<Bytes> LoadPack(const std::string& path, std::optional<Bytes>& englishBytes);

    // Where pack bytes come from; an empty source restores the default (resource manager).
    static void SetByteSource(ByteSource source);

    // Pack name for a POSIX locale name ("zh_CN.UTF-8" -> "ChineseSimplified", "de_DE" -> "German").
    static std::string LanguageForLocale(const std::string& locale);
    // The system's language name from the environment (see above).
    static std::string SystemLanguage();
};

}  // namespace ui
