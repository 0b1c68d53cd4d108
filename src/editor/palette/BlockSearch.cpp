/*
 * Indexes block layouts by code and label keys, and answers text queries over them. AddLayout
 * parses a layout's JSON and Collect walks its tree into a Template. Find turns the stored keys
 * into words at query time, adds the option labels of the parameter model, and compares them
 * directly and through PinyinInitials. Matches are ranked in two groups and returned as codes,
 * which FindTemplate maps back to a layout.
 */
#include "editor/palette/BlockSearch.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "platform/engine/assets/AssetSource.h"
#include "program/BlockParameterModel.h"

namespace editor::palette {

namespace {

std::string Lower(std::string_view s) {
    // Changes ASCII letters alone. Bytes of multi-byte UTF-8 characters are all 0x80 or above, so
    // they pass unchanged.
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string Trim(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\n')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\n')) --b;
    return std::string(s.substr(a, b - a));
}

// Walks depth first, a node's own components before its children, so labelKeys follow layout order
// and Find can treat the first as the block's name. For the code, the first positive value met
// wins; later ones are ignored.
void Collect(const nlohmann::json& node, BlockSearch::Template& t) {
    if (!node.is_object()) return;
    if (auto comps = node.find("components"); comps != node.end() && comps->is_array()) {
        for (const auto& c : *comps) {
            if (!c.is_object()) continue;
            const std::string type = c.value("type", "");
            if (type == "LocalizedText" && c.contains("key") && c["key"].is_string()) t.labelKeys.push_back(c["key"]);
            // The block's own component names its kind; the drag handler's field of that name is
            // its init type.
            if (type != "InstructionItemDrag" && c.contains("instructionItemType") && c["instructionItemType"].is_number_integer())
                if (int v = c["instructionItemType"]; v > 0 && t.code == 0) t.code = v;
        }
    }
    if (auto ch = node.find("children"); ch != node.end() && ch->is_array())
        for (const auto& c : *ch) Collect(c, t);
}

// The first level-1 character (GB2312 order is pinyin order) of each initial, A to Z without
// I, U and V.
constexpr std::array<uint16_t, 23> kInitialStarts = {0xB0A1, 0xB0C5, 0xB2C1, 0xB4EE, 0xB6EA, 0xB7A2, 0xB8C1, 0xB9FE,
                                                     0xBBF7, 0xBFA6, 0xC0AC, 0xC2E8, 0xC4C3, 0xC5B6, 0xC5BE, 0xC6DA,
                                                     0xC8BB, 0xC8F6, 0xCBFA, 0xCDDA, 0xCEF4, 0xD1B9, 0xD4D1};
// Runs parallel to kInitialStarts: the letter at an index belongs to the range starting at that
// index, so both must change together.
constexpr const char* kInitials = "abcdefghjklmnopqrstwxyz";
// Characters past this code are level 2, which GB2312 orders by radical and stroke, so their
// position says nothing about their pinyin.
constexpr uint16_t kLevelOneEnd = 0xD7F9;

}  // namespace

const std::vector<std::string>& BlockSearch::DefaultLayouts() {
    static const std::vector<std::string> list = {"move_item", "if_instruction_item", "repeat_times_instruction_item",
                                                  "obstacles_item", "obstacles_distance_item", "addition_instruction_item"};
    return list;
}

bool BlockSearch::AddLayout(const std::string& layout) {
    std::vector<uint8_t> bytes;
    if (!engine::AssetSource::Load("ui/scratch/blocks/" + layout + ".json", bytes)) return false;
    auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    // Parsing is called with exceptions off; malformed JSON comes back as a discarded value
    // instead of throwing.
    if (json.is_discarded()) return false;
    Template t;
    t.layout = layout;
    Collect(json, t);
    // Code 0 means Collect found no block kind, and such a layout is not indexed.
    if (t.code == 0) return false;
    _templates.push_back(std::move(t));
    return true;
}

void BlockSearch::AddLayouts(const std::vector<std::string>& layouts) {
    for (const auto& l : layouts) AddLayout(l);
}

// When a code was added twice, the first template is returned. The pointer goes into _templates,
// so adding another layout may invalidate it.
const BlockSearch::Template* BlockSearch::FindTemplate(int32_t code) const {
    for (const auto& t : _templates)
        if (t.code == code) return &t;
    return nullptr;
}

std::string BlockSearch::PinyinInitials(std::string_view utf8) {
    std::string out;
    iconv_t cd = iconv_open("GB2312", "UTF-8");
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the UTF-8 sequence length. A stray continuation byte counts as
        // length 1 and is copied as it is, so the loop still advances; substr shortens a sequence
        // cut off at the end.
        const size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        std::string ch(utf8.substr(i, len));
        i += len;
        if (len == 1) {
            out += Lower(ch);
            continue;
        }
        char gb[4] = {};
        char* in = ch.data();
        char* o = gb;
        size_t inLeft = ch.size(), outLeft = sizeof gb;
        uint16_t code = 0;
        // Just a conversion to exactly two bytes sets code. If iconv_open or the conversion fails,
        // code stays 0 and the character is kept unchanged below.
        if (cd != reinterpret_cast<iconv_t>(-1) && iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<size_t>(-1) && o - gb == 2)
            code = static_cast<uint16_t>((static_cast<unsigned char>(gb[0]) << 8) | static_cast<unsigned char>(gb[1]));
        // Resets the converter, so that a failed character cannot affect the next one.
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (code >= kInitialStarts[0] && code <= kLevelOneEnd) {
            // Searches from the last range down for the one holding the code. For 0xC7B0 it stops
            // at k = 16, since 0xC6DA <= 0xC7B0 < 0xC8BB, and index 15 gives "q". The lower bound
            // checked above keeps k at 1 or more.
            size_t k = kInitialStarts.size();
            while (k > 0 && code < kInitialStarts[k - 1]) --k;
            out += kInitials[k - 1];
        } else {
            out += ch;
        }
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    return out;
}

std::vector<int32_t> BlockSearch::Find(std::string_view query, const LocalizeFn& localize) const {
    const std::string q = Lower(Trim(query));
    if (q.empty()) return {};
    // Initials are worth computing just for a pure ASCII query; one with Chinese characters is
    // compared with the words themselves.
    const bool latin = std::all_of(q.begin(), q.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::vector<int32_t> first, rest;
    for (const Template& t : _templates) {
        std::vector<std::string> words;
        // Without a localizer the raw keys serve as the words.
        for (const auto& key : t.labelKeys) words.push_back(localize ? localize(key) : key);
        if (auto model = program::BlockParameterModel::Create(t.code, localize))
            for (const auto& list : model->optionLists())
                for (const auto& label : list.labels) words.push_back(label);
        int rank = -1;  // 0: the name starts with it, 1: some word holds it
        // Stops early at rank 0, the best there is. Rank 1 keeps going, since the name's other
        // form may still start with the query.
        for (size_t w = 0; w < words.size() && rank != 0; ++w) {
            const std::string word = Lower(words[w]);
            const bool chinese = latin && std::any_of(word.begin(), word.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
            const std::string initials = chinese ? PinyinInitials(word) : std::string();
            for (const std::string* form : {&word, &initials}) {
                if (form->empty()) continue;
                const size_t at = form->find(q);
                if (at == std::string::npos) continue;
                // w == 0 is the block's name. For "qj", a name with the initials "qj" gets rank 0,
                // while "hqj", or an option label starting with "qj", gets rank 1.
                if (w == 0 && at == 0) rank = 0;
                else if (rank < 0) rank = 1;
            }
        }
        if (rank == 0) first.push_back(t.code);
        else if (rank == 1) rest.push_back(t.code);
    }
    // Appending keeps the order of adding within both groups.
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

}  // namespace editor::palette
