/*
 * Checks language texts from the parsing of a pack up to the look-up of a key. The fixture serves
 * packs from a map in memory and counts the reads of each path, so a test can tell which packs
 * were loaded and how often. The language is set in the environment before a controller is
 * created, and look-ups then go through static functions whose state outlives a test, so it is
 * reset before and after each one. Other tests drop the map and read the packs from the resources
 * folder or through the resource manager.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "platform/engine/scene/GameObject.h"
#include "resources/ResMgr.h"
#include "resources/ResUtil.h"
#include "support/LogCapture.h"
#include "support/TestEnv.h"
#include "ui/Localization.h"
#include "ui/LocalizationController.h"
#include "ui/LocalizationPack.h"

using ui::Localization;
using ui::LocalizationController;
using ui::LocalizationPack;

namespace {

LocalizationController::Bytes B(const std::string& s) { return {s.begin(), s.end()}; }

TEST(LocalizationPackTest, ParsesEntriesEscapesAndReportsProblems) {
    auto pack = LocalizationPack::Parse(std::string_view(
        "\xEF\xBB\xBF# comment\r\n"
        "ui.a = Hello\r\n"
        "  ui.b=two\\nlines \\s\n"
        "\n"
        "ui.c = x = y\n"
        "no equals sign\n"
        " = no key\n"
        "ui.d = \\q\n"
        "ui.a = again\n"
        "ui.e = \xC3\n"
        "除数不能为0！ = 除数不能为0！\n"
        "ui.f = \\\\n is not a new line\n"
        "ui.g ="));
    EXPECT_EQ(*pack.Find("ui.a"), "again");
    // The file has "lines", a space and then \s. Both spaces survive, so the end of the line is
    // trimmed before \s is turned into a space.
    EXPECT_EQ(*pack.Find("ui.b"), "two\nlines  ");
    // The line is split at its first "=", and later ones belong to the text.
    EXPECT_EQ(*pack.Find("ui.c"), "x = y");
    // An unknown escape is reported, but the entry stays with its backslash.
    EXPECT_EQ(*pack.Find("ui.d"), "\\q");
    EXPECT_EQ(*pack.Find("除数不能为0！"), "除数不能为0！");
    // The file holds two backslashes and an n. The pair becomes one backslash, and the n after it
    // stays a plain letter.
    EXPECT_EQ(*pack.Find("ui.f"), "\\n is not a new line");
    // An empty text is a valid entry without a problem. It differs from a key that is not there,
    // which gives null.
    EXPECT_EQ(*pack.Find("ui.g"), "");
    // Bytes that are not UTF-8 drop the whole line, unlike the unknown escape above.
    EXPECT_EQ(pack.Find("ui.e"), nullptr);
    EXPECT_EQ(pack.Find("# comment"), nullptr);
    EXPECT_EQ(pack.problems(), (std::vector<std::string>{
                                   "line 6: no \"=\"",
                                   "line 7: empty key",
                                   "line 8: unknown escape \\q",
                                   "line 9: \"ui.a\" given again; this line wins",
                                   "line 10: not UTF-8",
                               }));
}

class LocalizationTest : public bbtest::LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        Localization::Reset();
        // The lambda uses the fixture's maps, so TearDown has to take it out before they are gone.
        // A read is counted before the file is looked up, so attempts at missing files count as
        // well.
        LocalizationController::SetByteSource([this](const std::string& path) -> std::optional<LocalizationController::Bytes> {
            ++loads[path];
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return B(it->second);
        });
        // "ui.only_english" is in this pack alone, which makes it the probe for fallback: its text
        // appears only if English was consulted.
        files["config/languages/English.txt"] = "ui.robot_common.prompt = Notice\nui.only_english = English only\n";
        files["config/languages/ChineseSimplified.txt"] = "ui.robot_common.prompt = 提示\n";
        files["config/languages/ChineseTraditional.txt"] = "ui.robot_common.prompt = 提示（繁）\n";
        files["config/languages/German.txt"] = "ui.robot_common.prompt = Hinweis\n";
    }
    void TearDown() override {
        // Null brings back the default source, as the tests that read real packs rely on.
        LocalizationController::SetByteSource(nullptr);
        Localization::Reset();
        unsetenv("BOTBLOCKS_LANGUAGE");
        LoopTest::TearDown();
    }
    // The variable is set before the component is added, so that the controller finds it when it
    // looks for the language.
    LocalizationController* Create(const std::string& language) {
        setenv("BOTBLOCKS_LANGUAGE", language.c_str(), 1);
        return engine::GameObject::Create("LocalizationController")->AddComponent<LocalizationController>();
    }
    std::map<std::string, std::string> files;
    std::map<std::string, int> loads;
};

TEST_F(LocalizationTest, LanguageWithoutPackShowsEnglish) {
    auto* c = Create("Japanese");
    // The controller keeps the name it was asked for; just the texts are English.
    EXPECT_EQ(c->localSystemLanguage(), "Japanese");
    EXPECT_EQ(LocalizationController::Get("ui.robot_common.prompt"), "Notice");
    EXPECT_EQ(LocalizationController::Get("ui.only_english"), "English only");
}

TEST_F(LocalizationTest, FourthLanguageFallsBackPerKeyBuiltInsDoNot) {
    Create("German");
    EXPECT_EQ(Localization::Get("ui.robot_common.prompt"), "Hinweis");
    EXPECT_EQ(Localization::Get("ui.only_english"), "English only");

    for (const char* builtIn : {"ChineseSimplified", "ChineseTraditional"}) {
        Localization::SetLanguage(builtIn);
        // A new capture for each language, so the count below covers one load.
        bbtest::LogCapture cap;
        EXPECT_NE(Localization::Get("ui.robot_common.prompt"), "Notice");
        EXPECT_EQ(Localization::Get("ui.only_english"), "[[ui.only_english]]") << builtIn;
        EXPECT_FALSE(Localization::Has("ui.only_english"));
        Localization::Get("ui.only_english");
        // Two Get calls and one Has for the same missing key leave a single line in the log.
        EXPECT_EQ(cap.Count("ui.only_english"), 1) << "reported once per load";
    }
    // Loading German reads English too, for its fallback. The two Chinese packs add no read, so
    // the count stays at 1.
    EXPECT_EQ(loads["config/languages/English.txt"], 1);  // only for German
}

TEST_F(LocalizationTest, LoadFunctionFollowsTheRules) {
    auto* c = Create("English");
    std::optional<LocalizationController::Bytes> english;
    // The second argument receives the English pack when it is to serve as fallback and is empty
    // otherwise. For this name there is no pack to return either.
    EXPECT_FALSE(c->LoadFunction("Localization", english));
    EXPECT_FALSE(english);
    EXPECT_EQ(c->LoadFunction("ChineseSimplified", english), B(files["config/languages/ChineseSimplified.txt"]));
    EXPECT_FALSE(english);
    EXPECT_EQ(c->LoadFunction("German", english), B(files["config/languages/German.txt"]));
    EXPECT_EQ(english, B(files["config/languages/English.txt"]));
    // With no pack of its own the language gets English as its main pack, so no fallback is handed
    // out.
    EXPECT_EQ(c->LoadFunction("Klingon", english), B(files["config/languages/English.txt"]));
    EXPECT_FALSE(english);
    // A name that would leave the languages folder is not used as a path.
    loads.clear();
    EXPECT_EQ(c->LoadFunction("../../secret", english), B(files["config/languages/English.txt"]));
    // The one read is English. Since failed reads count too, a second entry would show that the
    // name had been tried as a path.
    EXPECT_EQ(loads.size(), 1u);
}

TEST_F(LocalizationTest, ClearReloadsThePackOnNextLookUp) {
    Create("ChineseSimplified");
    EXPECT_EQ(Localization::Get("ui.robot_common.prompt"), "提示");
    EXPECT_EQ(Localization::Get("ui.robot_common.prompt"), "提示");
    // Two look-ups, one read: the pack is kept after the first.
    EXPECT_EQ(loads["config/languages/ChineseSimplified.txt"], 1);
    files["config/languages/ChineseSimplified.txt"] = "ui.robot_common.prompt = 新提示\n";  // a hot update
    LocalizationController::ClearLanguagePack();
    // Clearing only forgets the pack. The new one is read at the next look-up, so the changed file
    // is not touched before that.
    EXPECT_FALSE(Localization::IsSet());
    EXPECT_EQ(Localization::Get("ui.robot_common.prompt"), "新提示");
    EXPECT_EQ(loads["config/languages/ChineseSimplified.txt"], 2);
}

TEST_F(LocalizationTest, NoPackAtAllGivesMarkers) {
    files.clear();
    // Opened before the controller is created, so that a message logged during loading is caught
    // as well.
    bbtest::LogCapture cap;
    Create("English");
    EXPECT_EQ(Localization::Get("ui.robot_common.prompt"), "[[ui.robot_common.prompt]]");
    EXPECT_TRUE(cap.Contains("cannot be loaded"));
}

TEST_F(LocalizationTest, DefaultSourceReadsPackagedPacks) {
    LocalizationController::SetByteSource(nullptr);
    setenv("BOTBLOCKS_RESOURCES", (bbtest::SourceDir() + "/resources").c_str(), 1);
    Create("ChineseTraditional");
    EXPECT_EQ(Localization::Get("除数不能为0！"), "除數不能為0！");
    Localization::SetLanguage("English");
    EXPECT_EQ(Localization::Get("ui.robot_common.prompt"), "Notice");
}

TEST_F(LocalizationTest, HotUpdatedPackWinsThroughResourceManager) {
    LocalizationController::SetByteSource(nullptr);
    setenv("BOTBLOCKS_RESOURCES", (bbtest::SourceDir() + "/resources").c_str(), 1);
    engine::GameObject::Create("ResMgr")->AddComponent<resources::ResMgr>();
    // Saved before the controller exists, so its first load already finds the newer file. The
    // packaged English text is "Notice", so "Hot notice" can come only from here.
    ASSERT_TRUE(resources::ResUtil::Save2Local("config/languages/English.txt", B("ui.robot_common.prompt = Hot notice\n")));
    Create("English");
    EXPECT_EQ(Localization::Get("ui.robot_common.prompt"), "Hot notice");
    Localization::SetLanguage("ChineseSimplified");  // not hot-updated: the packaged pack
    EXPECT_EQ(Localization::Get("ui.robot_common.prompt"), "提示");
}

TEST(LocalizationControllerTest, SystemLocaleToLanguage) {
    // Encoding and "@" parts are ignored. A script outranks a region: zh-Hant-CN is Traditional
    // despite CN. A locale with no known language gives "Unknown", while C and POSIX give English.
    const std::pair<const char*, const char*> cases[] = {
        {"zh_CN.UTF-8", "ChineseSimplified"}, {"zh", "ChineseSimplified"},        {"zh_SG", "ChineseSimplified"},
        {"zh-Hans", "ChineseSimplified"},     {"zh_TW.UTF-8", "ChineseTraditional"}, {"zh_HK", "ChineseTraditional"},
        {"zh-Hant-CN", "ChineseTraditional"}, {"en_US.UTF-8", "English"},         {"en", "English"},
        {"C", "English"},                     {"POSIX", "English"},               {"de_DE@euro", "German"},
        {"ja_JP", "Japanese"},                {"nb_NO", "Norwegian"},             {"xx_YY", "Unknown"},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(LocalizationController::LanguageForLocale(locale), language) << locale;
}

}  // namespace
