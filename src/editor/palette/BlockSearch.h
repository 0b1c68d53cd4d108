#pragma once
// BlockSearch: finds block kinds by what their templates show in the current language. A kind's
// words are the texts of its layout (the LocalizedText keys of "ui/scratch/blocks/<layout>") and
// the options of its lists (the parameter model's labels), looked up when searching, so a change
// of language needs no new index. A query matches a kind when one of its words contains the
// query (letters compared without case) or, for Chinese words, when the pinyin initials of the
// word contain it ("qj" finds 前进). Kinds whose name starts with the query come first, then
// the others, each in the order they were added.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace editor::palette {

class BlockSearch {
public:
    using LocalizeFn = std::function<std::string(const std::string& key)>;

    struct Template {
        int32_t code = 0;
        std::string layout;                  // under ui/scratch/blocks/ ("move_item")
        std::vector<std::string> labelKeys;  // the layout's texts, the block's name first
    };

    // The templates of the layouts main ships, in palette order.
    static const std::vector<std::string>& DefaultLayouts();

    // Reads a template layout; false when it cannot be read or holds no block.
    bool AddLayout(const std::string& layout);
    void AddLayouts(const std::vector<std::string>& layouts);
    const std::vector<Template>& templates() const { return _templates; }
    const Template* FindTemplate(int32_t code) const;

    // The kinds matching `query` (empty or blank: none).
    std::vector<int32_t> Find(std::string_view query, const LocalizeFn& localize) const;

    // First letters of the pinyin of each Chinese character (lower case); other characters are
    // kept as they are, ASCII letters in lower case.
    static std::string PinyinInitials(std::string_view utf8);

private:
    std::vector<Template> _templates;
};

}  // namespace editor::palette
