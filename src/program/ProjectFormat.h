#pragma once
// The saved form of a block workspace.
//
// SerializableInstructionItem is one block: its kind code, its position, the blocks attached in
// its seven slots and its parameter data (ordered key/value pairs). SerializableInstructionItemList
// is a project: the top-level blocks of the workspace in order (the main block among them).
//
// Text forms (ProjectJson):
//   nested  the original format: one JSON object {"serializableInstructionItemList":[...]} whose
//           block objects have the members instructionItemType, x, y, the seven slot strings
//           (ifConditionInstructionString ... subsequentInstructionString) and
//           serializableInstructionItemData {"keys":[...],"values":[...]}. A slot string holds the
//           attached block as a complete JSON text of its own, so each level of nesting escapes
//           the level below once more; the text doubles with every level.
//   flat    our own form for programs whose nested text would exceed NESTED_LIMIT_BYTES:
//           {"flatProjectVersion":1,"serializableInstructionItemList":[ids of the top-level
//           blocks],"blocks":[{"id":n, the same members with slot names without "String" holding
//           block ids (0 = empty)}]} (see docs/project-format.md).
// Write picks nested whenever its text stays within the bound (byte for byte what the original
// format gives), else flat. Read detects either form. In memory the slots hold the attached
// blocks themselves, never their texts.
#include <array>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program/Instruction.h"

namespace program {

// String-to-string pairs in insertion order; keys are unique.
class SerializableInstructionItemData {
public:
    using Map = std::vector<std::pair<std::string, std::string>>;

    SerializableInstructionItemData() = default;
    explicit SerializableInstructionItemData(Map map) : _target(std::move(map)) {}

    // Adds a pair; a key that is already there gets the new value.
    void AddData(const std::string& key, const std::string& value);
    // The value under `key`, or none.
    std::optional<std::string> GetData(const std::string& key) const;
    const Map& ToDictionary() const { return _target; }

    // What is written: keys[i] belongs to values[i] (the map in insertion order).
    std::vector<std::string> keys() const;
    std::vector<std::string> values() const;
    // What reading does: the first min(|keys|, |values|) pairs; extra entries are dropped.
    static SerializableInstructionItemData FromLists(const std::vector<std::string>& keys, const std::vector<std::string>& values);

    bool operator==(const SerializableInstructionItemData& o) const { return _target == o._target; }

private:
    Map _target;
};

class SerializableInstructionItem;
using SerializableInstructionItemPtr = std::shared_ptr<SerializableInstructionItem>;

class SerializableInstructionItem {
public:
    SerializableInstructionItem() = default;
    SerializableInstructionItem(const SerializableInstructionItem&) = delete;
    SerializableInstructionItem& operator=(const SerializableInstructionItem&) = delete;
    ~SerializableInstructionItem();  // releases long chains without nested calls

    int32_t instructionItemType = 0;
    float x = 0;
    float y = 0;
    // The attached blocks by slot, in link order (Condition .. Subsequent); none = empty.
    std::array<SerializableInstructionItemPtr, Instruction::LINK_COUNT> slots{};
    SerializableInstructionItemData serializableInstructionItemData;

    SerializableInstructionItemPtr& Slot(Instruction::Link link) { return slots[static_cast<size_t>(link)]; }
    const SerializableInstructionItemPtr& Slot(Instruction::Link link) const { return slots[static_cast<size_t>(link)]; }

    void AddData(const std::string& key, const std::string& value) { serializableInstructionItemData.AddData(key, value); }
    std::optional<std::string> GetData(const std::string& key) const { return serializableInstructionItemData.GetData(key); }

    // A deep copy (iterative).
    SerializableInstructionItemPtr Clone() const;
    // Blocks in this item, everything attached to it and what follows it included (iterative).
    size_t CountBlocks() const;
};

class SerializableInstructionItemList {
public:
    std::vector<SerializableInstructionItemPtr> serializableInstructionItemList;

    size_t Count() const { return serializableInstructionItemList.size(); }
    void Add(SerializableInstructionItemPtr item) { serializableInstructionItemList.push_back(std::move(item)); }
    const SerializableInstructionItemPtr& Get(size_t index) const { return serializableInstructionItemList.at(index); }
};

// Member names of the slots in the nested form, in link order.
extern const std::array<const char*, Instruction::LINK_COUNT> SLOT_STRING_MEMBERS;
// ... and in the flat form.
extern const std::array<const char*, Instruction::LINK_COUNT> SLOT_ID_MEMBERS;

enum class ProjectTextForm { Nested, Flat };

class ProjectJson {
public:
    // Nested texts up to this size are written nested; larger programs are written flat.
    static constexpr size_t NESTED_LIMIT_BYTES = 4u * 1024u * 1024u;
    // Nesting of condition, branch, loop and operand slots a project may have (chains along
    // successors are not counted): deeper trees are refused when read.
    static constexpr size_t MAX_SLOT_DEPTH = 256;

    struct ReadResult {
        std::shared_ptr<SerializableInstructionItemList> project;  // none on error
        ProjectTextForm form = ProjectTextForm::Nested;
        std::string error;
    };

    // Nested when it fits within NESTED_LIMIT_BYTES, else flat.
    static std::string Write(const SerializableInstructionItemList& project, ProjectTextForm* formUsed = nullptr);
    // Nested text, or none when it would exceed `limit` bytes.
    static std::optional<std::string> WriteNested(const SerializableInstructionItemList& project,
                                                  size_t limit = NESTED_LIMIT_BYTES);
    static std::string WriteFlat(const SerializableInstructionItemList& project);
    // Either form. Empty text and text that is no project give an error.
    static ReadResult Read(std::string_view text);
    // The same from a stream that can be read again from its start (a file): a flat text is read
    // block by block as it comes (FlatProjectReader), so no copy of the text or tree of it is
    // held; a nested one is then read again as a whole.
    static ReadResult Read(std::istream& in);

    // A block as a nested JSON text of its own (what a slot string holds); none above `limit`.
    static std::optional<std::string> WriteNestedItem(const SerializableInstructionItem& item, size_t limit = NESTED_LIMIT_BYTES);
};

}  // namespace program
