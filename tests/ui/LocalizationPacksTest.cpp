// The language packs: every key the code asks for is in all three, the three hold the same keys
// with the same placeholders, and they parse without problems.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "support/TestEnv.h"
#include "ui/LocalizationPack.h"

namespace fs = std::filesystem;
using ui::LocalizationPack;

namespace {

// These names are also the file names of the packs, without ".txt".
const char* const kLanguages[] = {"English", "ChineseSimplified", "ChineseTraditional"};

// Binary mode keeps line ends and a byte order mark as they are, so the parser sees the real file.
// A file that cannot be opened gives an empty string and no error.
std::string ReadText(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A missing pack is parsed as empty text, so it shows up as missing keys and not as a failure to
// open.
LocalizationPack LoadPack(const std::string& language) {
    return LocalizationPack::Parse(ReadText(fs::path(bbtest::SourceDir()) / "resources/config/languages" / (language + ".txt")));
}

// Keys the screens ask for by name, and the numbered families they build from prefixes.
std::vector<std::string> RequiredKeys() {
    std::vector<std::string> keys = {
        "ui.download_view.check_network", "ui.download_view.check_update", "ui.download_view.decompress_txt",
        "ui.download_view.get_version_info", "ui.download_view.progress_number_txt",
        "ui.download_view.progress_size_txt", "ui.download_view.progress_txt",
        "ui.firmware_upgrade.firmware_upgrading_failed", "ui.firmware_upgrade.need_upgrade",
        "ui.firmware_upgrade.res_upgrade", "ui.firmware_upgrade.res_upgrading",
        "ui.firmware_upgrade.res_upgrading_failed", "ui.firmware_upgrade.upgrade_complete",
        "ui.firmware_upgrade.upgraded", "ui.firmware_upgrade.upgrading", "ui.robot_brain_view.isnewversion",
        "ui.robot_common.prompt", "ui.scratch.download_tips_fail", "ui.scratch.download_tips_success",
        "ui.scratch.numpad.input_range", "ui.scratch.numpad.input_range_2", "ui.scratch.numpad.input_range_algorithm",
        "ui.scratch_programming_view.robot_not_connected_tips", "除数不能为0！",
        "ui.scratch_programming_view.intruction_item.speaker.language_symbol",
    };
    // "instruction_item" here and "intruction_item" below are two different key families, and the
    // packs hold both. Correcting the spelling in one place would make look-ups miss.
    const std::string item = "ui.scratch_programming_view.instruction_item.";
    for (const char* k : {"collider_direction_ahead", "collider_direction_left_ahead", "collider_direction_right_ahead",
                          "danling_full", "danling_left", "danling_right", "feel_touch_backward", "feel_touch_forward",
                          "feel_touch_head", "gyro_down", "gyro_left", "gyro_right", "gyro_up",
                          "obstacles_direction_ahead", "obstacles_direction_behind", "q12_danling_back_center",
                          "q12_danling_back_left", "q12_danling_back_right", "q12_danling_forward_left",
                          "q12_danling_forward_right", "q12_danling_full"})
        keys.push_back(item + k);
    const std::string intr = "ui.scratch_programming_view.intruction_item.";
    for (const char* k : {"clock_wise", "counter_clock_wise", "go_backward", "go_forward", "turn_left", "turn_right"})
        keys.push_back(intr + "move.type." + k);
    // Colours count from 0 and the types on the next line from 1, so the two loops cannot be
    // merged.
    for (int i = 0; i <= 4; ++i) keys.push_back(intr + "led_color." + std::to_string(i));
    for (int i = 1; i <= 4; ++i) keys.push_back(intr + "led_type." + std::to_string(i));
    for (const char* family : {"speaker_animal.", "speaker_instrument.", "speaker_introduction."})
        for (int i = 1; i <= 6; ++i) keys.push_back(intr + family + std::to_string(i));
    // Entry t is the number of sounds of speaker type t. Type 1 asks for speaker.1 and then
    // speaker.1.1 to speaker.1.12. The loop bound below is the length of this array, so change
    // both together.
    const int soundsPerType[] = {5, 12, 9, 9, 8, 8, 8, 9};
    for (int t = 0; t < 8; ++t) {
        keys.push_back(intr + "speaker." + std::to_string(t));
        for (int n = 1; n <= soundsPerType[t]; ++n)
            keys.push_back(intr + "speaker." + std::to_string(t) + "." + std::to_string(n));
    }
    return keys;
}

// Key literals in the code and the layouts: "ui.<a>.<b>..." (a prefix when it ends with ".").
std::set<std::string> KeysInSources() {
    // Needs at least two parts after "ui" and a closing quote right behind them:
    // "ui.scratch.numpad.input_range" matches, "ui.scratch" does not. The last part may hold dots,
    // also at its end, which lets prefixes through. Keys outside this ASCII form are not found
    // here and have to be in RequiredKeys().
    static const std::regex literal("\"(ui\\.[A-Za-z0-9_]+\\.[A-Za-z0-9_.]+)\"");
    std::set<std::string> found;
    const fs::path root(bbtest::SourceDir());
    for (const char* dir : {"src", "resources"}) {
        // The directory iterator throws on a folder that does not exist.
        if (!fs::exists(root / dir)) continue;
        for (auto& e : fs::recursive_directory_iterator(root / dir)) {
            auto ext = e.path().extension().string();
            // The packs are .txt files and so are not scanned; a key cannot count as asked for
            // just because a pack has it.
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".json" && ext != ".lua")) continue;
            std::string text = ReadText(e.path());
            // Group 1 is the key without its quotes. The set drops repeats of a key used in
            // several files.
            for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it) found.insert((*it)[1]);
        }
    }
    return found;
}

// Collects the index numbers of placeholders and leaves out width and format: {0}, {0,5} and
// {0:F1} all give "0". As a multiset it ignores order but counts repeats, so "{0} of {1}" equals
// "{1}/{0}", while "{0}{0}" differs from "{0}".
std::multiset<std::string> Placeholders(const std::string& text) {
    static const std::regex ph("\\{(\\d+)(?:,[^}:]*)?(?::[^}]*)?\\}");
    std::multiset<std::string> out;
    for (std::sregex_iterator it(text.begin(), text.end(), ph), end; it != end; ++it) out.insert((*it)[1]);
    return out;
}

TEST(LocalizationPacksTest, PacksParseCleanlyWithSameKeysAndPlaceholders) {
    const LocalizationPack english = LoadPack("English");
    // Guards the loops below: with an empty English pack they would compare nothing and pass.
    ASSERT_GT(english.size(), 100u);
    // English is compared with itself too, which still checks its parse problems and empty texts.
    for (const char* language : kLanguages) {
        const LocalizationPack pack = LoadPack(language);
        EXPECT_TRUE(pack.problems().empty()) << language << ": " << (pack.problems().empty() ? "" : pack.problems()[0]);
        for (const auto& [key, text] : english.texts()) {
            const std::string* other = pack.Find(key);
            if (!other) {
                ADD_FAILURE() << language << " lacks " << key;
                // Leaves before the null pointer is used, and goes on so that one run names all
                // the missing keys.
                continue;
            }
            EXPECT_FALSE(other->empty()) << language << " " << key;
            EXPECT_EQ(Placeholders(*other), Placeholders(text)) << language << " " << key;
        }
        // The reverse direction. Together with the loop above it makes the key sets equal.
        for (const auto& [key, text] : pack.texts()) EXPECT_TRUE(english.Find(key)) << language << " has extra " << key;
    }
}

TEST(LocalizationPacksTest, EveryKeyTheCodeAsksForIsInEveryPack) {
    std::vector<std::string> keys = RequiredKeys();
    std::vector<std::string> prefixes;
    // A literal ending in "." is the start of a key that the code completes at run time, so it
    // cannot be looked up as it stands. back() is allowed because the pattern matches no empty
    // key.
    for (const auto& k : KeysInSources()) (k.back() == '.' ? prefixes : keys).push_back(k);
    for (const char* language : kLanguages) {
        const LocalizationPack pack = LoadPack(language);
        for (const auto& key : keys) EXPECT_TRUE(pack.Find(key)) << language << " lacks " << key;
        for (const auto& prefix : prefixes) {
            bool any = false;
            // rfind with position 0 tries a match at the very start only, which makes it a "starts
            // with" test.
            for (const auto& [key, text] : pack.texts()) any = any || key.rfind(prefix, 0) == 0;
            EXPECT_TRUE(any) << language << " has no key starting with " << prefix;
        }
    }
}

TEST(LocalizationPacksTest, LanguageSymbolNamesVoiceFiles) {
    // This entry is a short code and not a text to show, so a translator must not translate it.
    EXPECT_EQ(*LoadPack("English").Find("ui.scratch_programming_view.intruction_item.speaker.language_symbol"), "en");
    EXPECT_EQ(*LoadPack("ChineseSimplified").Find("ui.scratch_programming_view.intruction_item.speaker.language_symbol"), "cn");
}

}  // namespace
