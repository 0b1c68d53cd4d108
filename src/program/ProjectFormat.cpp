/*
 * Turns block trees into JSON project text and back. Writing tries the nested form first, where an
 * attached block is embedded as an escaped string, and falls back to the flat form, where blocks
 * are numbered and slots hold ids. Reading a stream offers it to the flat stream reader first; if
 * the text is not flat, the stream is rewound, loaded whole and handed to the string overload,
 * which picks the form by the presence of flatProjectVersion. The parsing helpers report trouble
 * by throwing ReadError, which the string overload turns into the error text of its result.
 * Successor chains can be long, so tree walks use explicit work lists; the recursive nested reader
 * and writer carry a depth bound instead.
 */
#include "program/ProjectFormat.h"

#include <cmath>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "program/FlatProjectReader.h"
#include "shell/NumberText.h"

namespace program {

using nlohmann::json;

// Indexed in parallel with SerializableInstructionItem::slots, so the order must follow
// Instruction::Link. A swapped pair would still compile, but would attach blocks to the wrong
// slots.
const std::array<const char*, Instruction::LINK_COUNT> SLOT_STRING_MEMBERS = {
    "ifConditionInstructionString", "ifTrueInstructionString",   "ifFalseInstructionString",    "loopInstructionString",
    "operand1InstructionString",    "operand2InstructionString", "subsequentInstructionString",
};

// Same order as SLOT_STRING_MEMBERS. ReadFlat also compares an index into this table with
// Link::Subsequent to tell successors from nested blocks.
const std::array<const char*, Instruction::LINK_COUNT> SLOT_ID_MEMBERS = {
    "ifConditionInstruction", "ifTrueInstruction",   "ifFalseInstruction",    "loopInstruction",
    "operand1Instruction",    "operand2Instruction", "subsequentInstruction",
};

// ---- data ----

void SerializableInstructionItemData::AddData(const std::string& key, const std::string& value) {
    for (auto& [k, v] : _target)
        if (k == key) {
            // The pair keeps its place, so overwriting a value does not change the order in which
            // keys are written.
            v = value;
            return;
        }
    _target.emplace_back(key, value);
}

// Returns a copy, so the result stays valid when the data is changed later.
std::optional<std::string> SerializableInstructionItemData::GetData(const std::string& key) const {
    for (const auto& [k, v] : _target)
        if (k == key) return v;
    return std::nullopt;
}

std::vector<std::string> SerializableInstructionItemData::keys() const {
    std::vector<std::string> out;
    out.reserve(_target.size());
    for (const auto& kv : _target) out.push_back(kv.first);
    return out;
}

std::vector<std::string> SerializableInstructionItemData::values() const {
    std::vector<std::string> out;
    out.reserve(_target.size());
    for (const auto& kv : _target) out.push_back(kv.second);
    return out;
}

SerializableInstructionItemData SerializableInstructionItemData::FromLists(const std::vector<std::string>& keys,
                                                                           const std::vector<std::string>& values) {
    SerializableInstructionItemData d;
    const size_t n = keys.size() < values.size() ? keys.size() : values.size();
    // Going through AddData keeps keys unique even if the input repeats one: keys a, b, a with
    // values 1, 2, 3 give a=3, b=2, in that order.
    for (size_t i = 0; i < n; ++i) d.AddData(keys[i], values[i]);
    return d;
}

// ---- items ----

SerializableInstructionItem::~SerializableInstructionItem() {
    // Letting the shared pointers release each other would nest one destructor call per block in a
    // chain and could exhaust the stack. Descendants are moved into this heap list instead, so
    // each is destroyed with its slots already emptied.
    std::vector<SerializableInstructionItemPtr> release;
    for (auto& s : slots)
        if (s) release.push_back(std::move(s));
    while (!release.empty()) {
        SerializableInstructionItemPtr p = std::move(release.back());
        release.pop_back();
        // A count of 1 means this list holds the last reference and the block is about to die, so
        // its slots can be taken. A block still owned elsewhere must keep its attachments.
        if (p.use_count() == 1)
            for (auto& s : p->slots)
                if (s) release.push_back(std::move(s));
    }
}

size_t SerializableInstructionItem::CountBlocks() const {
    size_t n = 0;
    // No record of visited blocks is kept: a block attached in two places is counted once for each
    // place.
    std::vector<const SerializableInstructionItem*> work{this};
    while (!work.empty()) {
        const auto* it = work.back();
        work.pop_back();
        ++n;
        for (const auto& slot : it->slots)
            if (slot) work.push_back(slot.get());
    }
    return n;
}

SerializableInstructionItemPtr SerializableInstructionItem::Clone() const {
    auto root = std::make_shared<SerializableInstructionItem>();
    // Pairs of source block and the copy to fill. The raw target pointers stay valid because a
    // copy is owned by its parent's slot, or by root, before it is queued. A block shared by two
    // slots becomes two separate copies.
    std::vector<std::pair<const SerializableInstructionItem*, SerializableInstructionItem*>> work{{this, root.get()}};
    while (!work.empty()) {
        auto [from, to] = work.back();
        work.pop_back();
        to->instructionItemType = from->instructionItemType;
        to->x = from->x;
        to->y = from->y;
        to->serializableInstructionItemData = from->serializableInstructionItemData;
        for (size_t i = 0; i < from->slots.size(); ++i)
            if (from->slots[i]) {
                to->slots[i] = std::make_shared<SerializableInstructionItem>();
                work.emplace_back(from->slots[i].get(), to->slots[i].get());
            }
    }
    return root;
}

// ---- writing ----

namespace {
// Nesting levels the nested form can hold below NESTED_LIMIT_BYTES: every level doubles the
// escapes of the levels inside it, so a deeper chain cannot fit; the writer gives up there.
constexpr int MAX_NESTED_WRITE_DEPTH = 40;

void AppendNumber(std::string& out, float v) {
    // JSON has no notation for NaN or infinity, so such a coordinate is written as 0 to keep the
    // text parseable.
    if (!std::isfinite(v)) v = 0;
    out += shell::NumberText::FloatText(v);
}

void AppendQuoted(std::string& out, const std::string& s) {
    // dump adds the surrounding quotes and the escapes. With the replace handler, invalid UTF-8
    // becomes the replacement character; the default handler would throw in the middle of writing.
    // Other non-ASCII text is kept as it is.
    out += json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

void AppendStringArray(std::string& out, const std::vector<std::string>& list) {
    out += '[';
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ',';
        AppendQuoted(out, list[i]);
    }
    out += ']';
}

void AppendData(std::string& out, const SerializableInstructionItemData& d) {
    out += "\"serializableInstructionItemData\":{\"keys\":";
    AppendStringArray(out, d.keys());
    out += ",\"values\":";
    AppendStringArray(out, d.values());
    out += '}';
}

// Appends one block and, by recursion, everything in its slots. False means the text cannot fit;
// out then holds a partial object and must be thrown away. Successors are slots too, so a plain
// chain of 41 blocks already exceeds the 40 levels. The depth test is what stops a long chain,
// because the recursion reaches the deepest block before any size check can act.
bool AppendNestedItem(std::string& out, const SerializableInstructionItem& item, size_t limit, int depthLeft) {
    if (depthLeft <= 0) return false;
    out += "{\"instructionItemType\":";
    out += std::to_string(item.instructionItemType);
    out += ",\"x\":";
    AppendNumber(out, item.x);
    out += ",\"y\":";
    AppendNumber(out, item.y);
    for (size_t i = 0; i < item.slots.size(); ++i) {
        out += ",\"";
        out += SLOT_STRING_MEMBERS[i];
        out += "\":";
        if (item.slots[i]) {
            // The child is built in a string of its own because its complete text has to be
            // escaped as a unit. A quote mark inside it grows to 2, 4, 8 characters as it passes
            // through 1, 2, 3 levels; after 22 levels a single one takes 4194304 bytes, the whole
            // default limit.
            std::string child;
            if (!AppendNestedItem(child, *item.slots[i], limit, depthLeft - 1)) return false;
            // Checked before quoting, since escaping cannot make the text shorter and the work
            // would be wasted.
            if (child.size() > limit) return false;
            AppendQuoted(out, child);
        } else {
            out += "\"\"";
        }
        if (out.size() > limit) return false;
    }
    out += ',';
    AppendData(out, item.serializableInstructionItemData);
    out += '}';
    return out.size() <= limit;
}
}  // namespace

std::optional<std::string> ProjectJson::WriteNestedItem(const SerializableInstructionItem& item, size_t limit) {
    std::string out;
    if (!AppendNestedItem(out, item, limit, MAX_NESTED_WRITE_DEPTH)) return std::nullopt;
    return out;
}

// The limit covers the whole project text, not each block, so many small top-level blocks can also
// push it over.
std::optional<std::string> ProjectJson::WriteNested(const SerializableInstructionItemList& project, size_t limit) {
    std::string out = "{\"serializableInstructionItemList\":[";
    bool first = true;
    for (const auto& item : project.serializableInstructionItemList) {
        if (!item) continue;
        if (!first) out += ',';
        // The comma depends on this flag, not on the position in the list, because null entries
        // are skipped.
        first = false;
        if (!AppendNestedItem(out, *item, limit, MAX_NESTED_WRITE_DEPTH)) return std::nullopt;
        if (out.size() > limit) return std::nullopt;
    }
    out += "]}";
    if (out.size() > limit) return std::nullopt;
    return out;
}

// Works in two passes: the first numbers the reachable blocks, the second writes them in that
// order. Ids must be complete before writing starts, because a slot can refer to a block that
// comes later in the text.
std::string ProjectJson::WriteFlat(const SerializableInstructionItemList& project) {
    // Ids in pre-order: each top-level block, then its slots in link order, depth first.
    std::unordered_map<const SerializableInstructionItem*, int64_t> ids;
    // The block at index n has id n + 1, which keeps 0 free to mean an empty slot.
    std::vector<const SerializableInstructionItem*> order;
    std::vector<int64_t> roots;
    for (const auto& root : project.serializableInstructionItemList) {
        // Besides null entries, this skips a top-level block that was already numbered, whether
        // listed twice or reached through an earlier one.
        if (!root || ids.count(root.get())) continue;
        std::vector<const SerializableInstructionItem*> stack{root.get()};
        while (!stack.empty()) {
            const SerializableInstructionItem* it = stack.back();
            stack.pop_back();
            // A block can be pushed twice before it is first popped, so the test at push time is
            // not enough.
            if (ids.count(it)) continue;
            ids[it] = static_cast<int64_t>(order.size()) + 1;
            order.push_back(it);
            // Pushed last to first so that the first slot is popped first. If block 1 has a
            // condition and a successor, the condition gets id 2 and the successor is numbered
            // after everything attached to the condition.
            for (size_t i = it->slots.size(); i-- > 0;)
                if (it->slots[i] && !ids.count(it->slots[i].get())) stack.push_back(it->slots[i].get());
        }
        roots.push_back(ids[root.get()]);
    }
    std::string out = "{\"flatProjectVersion\":1,\"serializableInstructionItemList\":[";
    for (size_t i = 0; i < roots.size(); ++i) {
        if (i) out += ',';
        out += std::to_string(roots[i]);
    }
    out += "],\"blocks\":[";
    // Blocks whose id already stands in some slot. ReadFlat refuses an id that is attached twice,
    // so a further slot holding the same block is written as 0.
    std::unordered_set<const SerializableInstructionItem*> referenced;
    for (size_t n = 0; n < order.size(); ++n) {
        const SerializableInstructionItem& it = *order[n];
        if (n) out += ',';
        out += "{\"id\":";
        out += std::to_string(n + 1);
        out += ",\"instructionItemType\":";
        out += std::to_string(it.instructionItemType);
        out += ",\"x\":";
        AppendNumber(out, it.x);
        out += ",\"y\":";
        AppendNumber(out, it.y);
        for (size_t i = 0; i < it.slots.size(); ++i) {
            out += ",\"";
            out += SLOT_ID_MEMBERS[i];
            out += "\":";
            // A block met twice (a malformed in-memory tree) is written once; later slots stay empty.
            const SerializableInstructionItem* child = it.slots[i].get();
            if (child && referenced.insert(child).second)
                out += std::to_string(ids[child]);
            else
                out += '0';
        }
        out += ',';
        AppendData(out, it.serializableInstructionItemData);
        out += '}';
    }
    out += "]}";
    return out;
}

// Flat is chosen for nesting beyond MAX_NESTED_WRITE_DEPTH as well as for size. formUsed may be
// null when the caller does not need to know.
std::string ProjectJson::Write(const SerializableInstructionItemList& project, ProjectTextForm* formUsed) {
    if (auto nested = WriteNested(project)) {
        if (formUsed) *formUsed = ProjectTextForm::Nested;
        return std::move(*nested);
    }
    if (formUsed) *formUsed = ProjectTextForm::Flat;
    return WriteFlat(project);
}

// ---- reading ----

namespace {
// Nested levels accepted when reading (the size of a nested text bounds them far below this).
constexpr int MAX_NESTED_READ_DEPTH = 64;

// Not derived from std::exception, so ProjectJson::Read needs its separate catch clause for it.
struct ReadError {
    std::string what;
};

// False means the member has the wrong type or value. If it is absent, out is left untouched, so
// the caller must set the default beforehand. A null member is not treated as absent and is
// refused.
bool ReadInt(const json& o, const char* member, int64_t& out) {
    auto it = o.find(member);
    if (it == o.end()) return true;  // absent: the default
    if (it->is_number_integer()) {
        out = it->get<int64_t>();
        return true;
    }
    if (it->is_number_float()) {
        const double d = it->get<double>();
        // Accepts 3.0 but refuses 3.5. The bound lies just below 2^53, up to which a double holds
        // whole numbers exactly, and it keeps the cast below in range. Infinity equals its own
        // floor, hence the separate finiteness test.
        if (std::floor(d) != d || !std::isfinite(d) || std::fabs(d) > 9e15) return false;
        out = static_cast<int64_t>(d);
        return true;
    }
    return false;
}

bool ReadFloat(const json& o, const char* member, float& out) {
    auto it = o.find(member);
    if (it == o.end()) return true;
    if (!it->is_number()) return false;
    out = static_cast<float>(it->get<double>());
    return true;
}

// A missing or null member counts as an empty list. On failure out may already hold the strings
// before the bad entry, so callers must discard it.
bool ReadStringList(const json& o, const char* member, std::vector<std::string>& out) {
    auto it = o.find(member);
    if (it == o.end() || it->is_null()) return true;
    if (!it->is_array()) return false;
    for (const auto& e : *it) {
        if (!e.is_string()) return false;
        out.push_back(e.get<std::string>());
    }
    return true;
}

// Type, position and data of a block object (either form).
void ReadCommon(const json& o, SerializableInstructionItem& item) {
    // find on a JSON value that is not an object just reports nothing found, so without this test
    // a bare number would pass as a block with default values.
    if (!o.is_object()) throw ReadError{"a block is not a JSON object"};
    int64_t type = 0;
    // The range is checked while the value is still 64 bits wide; narrowing first would turn an
    // oversized code into a different kind. An absent type reads as 0.
    if (!ReadInt(o, "instructionItemType", type) || type < INT32_MIN || type > INT32_MAX)
        throw ReadError{"instructionItemType is not an integer"};
    item.instructionItemType = static_cast<int32_t>(type);
    if (!ReadFloat(o, "x", item.x) || !ReadFloat(o, "y", item.y)) throw ReadError{"x or y is not a number"};
    auto d = o.find("serializableInstructionItemData");
    if (d != o.end() && !d->is_null()) {
        if (!d->is_object()) throw ReadError{"serializableInstructionItemData is not an object"};
        std::vector<std::string> keys, values;
        if (!ReadStringList(*d, "keys", keys) || !ReadStringList(*d, "values", values))
            throw ReadError{"keys and values must be lists of strings"};
        item.serializableInstructionItemData = SerializableInstructionItemData::FromLists(keys, values);
    }
}

json ParseOrThrow(std::string_view text) {
    // The last argument turns off parser exceptions, so a syntax error arrives as a discarded
    // value and gets one uniform message.
    json j = json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) throw ReadError{"the text is not valid JSON"};
    return j;
}

// A slot string is parsed as a JSON document of its own, which removes one layer of escapes, and
// is then read the same way. The parsed text of the outer levels stays in memory until the inner
// ones are done.
SerializableInstructionItemPtr ReadNestedItem(const json& o, int depth) {
    if (depth > MAX_NESTED_READ_DEPTH) throw ReadError{"the blocks are nested too deeply"};
    auto item = std::make_shared<SerializableInstructionItem>();
    ReadCommon(o, *item);
    for (size_t i = 0; i < SLOT_STRING_MEMBERS.size(); ++i) {
        auto it = o.find(SLOT_STRING_MEMBERS[i]);
        if (it == o.end() || it->is_null()) continue;
        if (!it->is_string()) throw ReadError{std::string(SLOT_STRING_MEMBERS[i]) + " is not a string"};
        const auto& s = it->get_ref<const std::string&>();
        if (s.empty()) continue;
        item->slots[i] = ReadNestedItem(ParseOrThrow(s), depth + 1);
    }
    return item;
}

std::shared_ptr<SerializableInstructionItemList> ReadNested(const json& top) {
    auto list = top.find("serializableInstructionItemList");
    if (list == top.end() || !list->is_array()) throw ReadError{"serializableInstructionItemList is missing"};
    auto project = std::make_shared<SerializableInstructionItemList>();
    // Top-level blocks count as depth 1, so 64 levels are accepted and the 65th is refused.
    for (const auto& o : *list) project->Add(ReadNestedItem(o, 1));
    return project;
}

// First creates every block and indexes it by id, then links from the top-level blocks downwards.
// The split lets a slot name a block that appears later in the text. Blocks that nothing reaches
// are dropped without an error.
std::shared_ptr<SerializableInstructionItemList> ReadFlat(const json& top) {
    int64_t version = 0;
    // An absent version stays 0 and is refused like any other unknown one.
    if (!ReadInt(top, "flatProjectVersion", version) || version != 1)
        throw ReadError{"unsupported flatProjectVersion (this reader knows version 1)"};
    auto blocks = top.find("blocks");
    if (blocks == top.end() || !blocks->is_array()) throw ReadError{"blocks is missing"};
    // The JSON pointers refer into top, which the caller must keep alive until linking ends.
    std::unordered_map<int64_t, std::pair<const json*, SerializableInstructionItemPtr>> byId;
    byId.reserve(blocks->size());
    for (const auto& b : *blocks) {
        if (!b.is_object()) throw ReadError{"a block is not a JSON object"};
        int64_t id = 0;
        // Id 0 is reserved for an empty slot, so no block may claim it.
        if (!ReadInt(b, "id", id) || id <= 0) throw ReadError{"a block has no positive integer id"};
        auto item = std::make_shared<SerializableInstructionItem>();
        ReadCommon(b, *item);
        if (!byId.emplace(id, std::make_pair(&b, item)).second) throw ReadError{"block id " + std::to_string(id) + " is used twice"};
    }
    auto roots = top.find("serializableInstructionItemList");
    if (roots == top.end() || !roots->is_array()) throw ReadError{"serializableInstructionItemList is missing"};

    // Link what the top-level blocks reach; each block may be attached in one place only, so
    // the result is a tree. `depth` counts slot nesting (not successors).
    std::unordered_set<int64_t> used;
    // Every attachment, top-level or slot, goes through here. Since an id can be taken once,
    // cycles are impossible: block 1 naming itself as successor fails because 1 is already used.
    // The returned reference stays valid, as byId is not changed after the loop above.
    auto take = [&](int64_t id) -> std::pair<const json*, SerializableInstructionItemPtr>& {
        auto it = byId.find(id);
        if (it == byId.end()) throw ReadError{"block id " + std::to_string(id) + " does not exist"};
        if (!used.insert(id).second) throw ReadError{"block id " + std::to_string(id) + " is attached more than once"};
        return it->second;
    };
    auto project = std::make_shared<SerializableInstructionItemList>();
    // The raw pointers rest on byId, which shares ownership of the items until the function
    // returns.
    struct Work {
        const json* block;
        SerializableInstructionItem* item;
        size_t depth;
    };
    std::vector<Work> work;
    // All top-level ids are taken before any slot is followed, so a slot that names a top-level
    // block is refused wherever that block stands in the list.
    for (const auto& r : *roots) {
        int64_t id = 0;
        // Stricter than ReadInt: an entry such as 1.0 is refused here.
        if (!r.is_number_integer() || (id = r.get<int64_t>()) <= 0) throw ReadError{"a top-level entry is not a block id"};
        auto& [block, item] = take(id);
        project->Add(item);
        work.push_back({block, item.get(), 0});
    }
    while (!work.empty()) {
        Work w = work.back();
        work.pop_back();
        for (size_t i = 0; i < SLOT_ID_MEMBERS.size(); ++i) {
            int64_t child = 0;
            if (!ReadInt(*w.block, SLOT_ID_MEMBERS[i], child) || child < 0)
                throw ReadError{std::string(SLOT_ID_MEMBERS[i]) + " is not a block id"};
            if (child == 0) continue;
            auto& [block, item] = take(child);
            // A successor stays at the depth of its predecessor, while any other slot goes one
            // deeper. A chain of 10000 blocks under one loop is at depth 1 throughout; 256 nested
            // slots are accepted and the 257th is refused.
            const bool successor = i == static_cast<size_t>(Instruction::Link::Subsequent);
            const size_t depth = w.depth + (successor ? 0 : 1);
            if (depth > ProjectJson::MAX_SLOT_DEPTH) throw ReadError{"the blocks are nested too deeply"};
            w.item->slots[i] = item;
            work.push_back({block, item.get(), depth});
        }
    }
    return project;
}
}  // namespace

ProjectJson::ReadResult ProjectJson::Read(std::istream& in) {
    ReadResult r;
    // Looks at the first character without consuming it, so the flat reader still sees the text
    // from its start.
    if (in.peek() == std::istream::traits_type::eof()) {
        r.error = in.bad() ? "the project cannot be read" : "the project text is empty";
        return r;
    }
    auto flat = FlatProjectReader::Read(in);
    switch (flat.outcome) {
        case FlatProjectReader::Outcome::Read:
            r.form = ProjectTextForm::Flat;
            r.project = std::move(flat.project);
            return r;
        // A refusal is final: the text was recognised as flat, so its error is reported and the
        // nested reader is not tried.
        case FlatProjectReader::Outcome::Refused:
            r.form = ProjectTextForm::Flat;
            r.error = std::move(flat.error);
            return r;
        case FlatProjectReader::Outcome::NotFlat: break;
    }
    // The first attempt may have left the stream in a failed state, and seekg does nothing while
    // the fail flag is set, so the flags are cleared before rewinding.
    in.clear();
    in.seekg(0);
    if (!in) {
        r.error = "the project cannot be read again from its start";
        return r;
    }
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        r.error = "the project cannot be read";
        return r;
    }
    return Read(std::string_view(text));
}

ProjectJson::ReadResult ProjectJson::Read(std::string_view text) {
    ReadResult r;
    if (text.empty()) {
        r.error = "the project text is empty";
        return r;
    }
    // Errors from the helpers and from the JSON library end here and become error text, so callers
    // test the result instead of catching exceptions.
    try {
        json top = ParseOrThrow(text);
        if (!top.is_object()) throw ReadError{"the project is not a JSON object"};
        // The presence of the member decides, whatever its value; a bad version is then reported
        // by ReadFlat. The form is set before reading starts, so a failed result still tells which
        // form was recognised.
        if (top.contains("flatProjectVersion")) {
            r.form = ProjectTextForm::Flat;
            r.project = ReadFlat(top);
        } else {
            r.form = ProjectTextForm::Nested;
            r.project = ReadNested(top);
        }
    } catch (const ReadError& e) {
        r.project.reset();
        r.error = e.what;
    } catch (const std::exception& e) {
        // Keeps the rule that a result with an error carries no project.
        r.project.reset();
        r.error = e.what();
    }
    return r;
}

}  // namespace program
