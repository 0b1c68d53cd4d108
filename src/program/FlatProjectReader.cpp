/*
 * Reads a project text whose blocks stand in one list and refer to each other by id, and rebuilds
 * the nested block objects without holding a JSON tree. The SAX parser sends its events to
 * Builder, which keeps one context per open container to know what a value means, and gathers
 * blocks and faults as it goes. Content faults do not stop the parse; they are kept until Finish
 * picks the one to report. Only then does Link replace ids with pointers, because a block may
 * refer to one that comes later in the text.
 */
#include "program/FlatProjectReader.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

namespace program {

namespace {
using nlohmann::json;

// An integer member as ProjectJson reads one: an integer, or a float with no fraction within
// 9e15; anything else is none.
struct Number {
    // Other stands for a value that is not a number, such as a string, a boolean or null; both
    // conversions give none for it.
    enum class Kind { Integer, Unsigned, Float, Other } kind = Kind::Other;
    int64_t i = 0;
    uint64_t u = 0;
    double d = 0;

    std::optional<int64_t> AsInt() const {
        switch (kind) {
            case Kind::Integer: return i;
            // The parser reports integers without a minus sign as unsigned, so ordinary ids take
            // this path.
            case Kind::Unsigned: return static_cast<int64_t>(u);
            case Kind::Float:
                // 3.0 gives 3 and 3.5 gives none. NaN fails the first test because it is unequal
                // to itself, while infinity equals its own floor and needs the second. The limit
                // lies just below 2^53, up to which a double holds integers exactly, and keeps the
                // cast in range.
                if (std::floor(d) != d || !std::isfinite(d) || std::fabs(d) > 9e15) return std::nullopt;
                return static_cast<int64_t>(d);
            case Kind::Other: return std::nullopt;
        }
        return std::nullopt;
    }
    std::optional<double> AsDouble() const {
        switch (kind) {
            case Kind::Integer: return static_cast<double>(i);
            case Kind::Unsigned: return static_cast<double>(u);
            case Kind::Float: return d;
            case Kind::Other: return std::nullopt;
        }
        return std::nullopt;
    }
};

// A faulty slot is remembered and not reported at once, since link errors rank after block errors.
// No accepted id is negative, so the marker cannot clash with one.
constexpr int64_t kBadSlot = -1;

struct Pending {
    SerializableInstructionItemPtr item;
    std::array<int64_t, Instruction::LINK_COUNT> slots{};  // block ids, 0 = empty, kBadSlot = not an id
};

// The SAX events of one flat project text. Errors are collected in the order ProjectJson::Read
// meets them on a tree (version, blocks, each block in turn, roots, links), so that the first
// one reported is the same. A member named twice in one object counts as the tree keeps it:
// the later one, so nothing the earlier one set or found faulty stays.
class Builder {
public:
    // ---- SAX interface ----
    bool null() { return Scalar(Number{}, nullptr, true); }
    bool boolean(bool) { return Scalar(Number{}, nullptr, false); }
    bool number_integer(json::number_integer_t v) { return Scalar(Number{Number::Kind::Integer, v, 0, 0}, nullptr, false); }
    bool number_unsigned(json::number_unsigned_t v) { return Scalar(Number{Number::Kind::Unsigned, 0, v, 0}, nullptr, false); }
    bool number_float(json::number_float_t v, const json::string_t&) {
        return Scalar(Number{Number::Kind::Float, 0, 0, v}, nullptr, false);
    }
    bool string(json::string_t& s) { return Scalar(Number{}, &s, false); }
    bool binary(json::binary_t&) { return Scalar(Number{}, nullptr, false); }
    bool start_object(std::size_t) { return Open(true); }
    bool end_object() { return Close(); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_array() { return Close(); }
    // A single key is enough: the event after a key is its value or the start of it, and after a
    // nested container closes, the next member brings its own key.
    bool key(json::string_t& k) {
        _key = std::move(k);
        return true;
    }
    // Returning false ends the parse; Finish puts this fault before all others.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
        _invalidJson = true;
        return false;
    }

    // The order of these tests decides which fault is told. A text with version 2 and a broken
    // block, for example, is refused for its version.
    FlatProjectReader::Result Finish() {
        FlatProjectReader::Result r;
        auto refuse = [&](std::string e) {
            r.outcome = FlatProjectReader::Outcome::Refused;
            r.error = std::move(e);
            return r;
        };
        if (_invalidJson) return refuse("the text is not valid JSON");
        if (_notObject) return refuse("the project is not a JSON object");
        // A missing version is not an error: the outcome NotFlat tells the caller that this is
        // some other form of text.
        if (!_sawVersion) {
            r.outcome = FlatProjectReader::Outcome::NotFlat;
            return r;
        }
        if (!_version || *_version != 1) return refuse("unsupported flatProjectVersion (this reader knows version 1)");
        if (!_sawBlocks) return refuse("blocks is missing");
        if (!_blockError.empty()) return refuse(_blockError);
        if (!_sawRoots) return refuse("serializableInstructionItemList is missing");
        // Link throws its messages as std::string, so each throw there has to be of that type to
        // be caught here.
        try {
            r.project = Link();
        } catch (const std::string& e) {
            return refuse(e);
        }
        r.outcome = FlatProjectReader::Outcome::Read;
        return r;
    }

private:
    // Skip marks a container whose content has no meaning here. Containers inside it are Skip too,
    // so an "id" deep within an unknown member is not taken for a block's id.
    enum class Ctx { Top, Roots, Blocks, Block, Data, Keys, Values, Skip };

    // Top-level entries of serializableInstructionItemList: ids, or none for an entry that is no id.
    std::vector<std::optional<int64_t>> _roots;
    std::vector<Pending> _blocks;
    // Block id to index in _blocks; also the record by which a repeated id is found.
    std::unordered_map<int64_t, size_t> _byId;
    std::vector<Ctx> _stack;
    std::string _key;
    bool _started = false, _notObject = false, _invalidJson = false;
    bool _sawVersion = false, _sawBlocks = false, _sawRoots = false;
    std::optional<int64_t> _version;
    std::string _blockError;  // the first faulty block's error

    // The block being read.
    struct Current {
        Pending p;
        std::optional<int64_t> id;
        bool idBad = false, typeBad = false, xBad = false, yBad = false;
        std::string dataError;
        bool hasData = false;
        std::vector<std::string> keys, values;
        bool keysBad = false, valuesBad = false;
        std::vector<std::string>& List(bool keysList) { return keysList ? keys : values; }
        bool& ListBad(bool keysList) { return keysList ? keysBad : valuesBad; }
    } _cur;
    bool _building = true;  // false once a block was faulty: the rest is only checked

    Ctx Parent() const { return _stack.empty() ? Ctx::Skip : _stack.back(); }

    bool Open(bool object) {
        if (!_started) {
            _started = true;
            _notObject = !object;  // read on all the same: invalid JSON is told first
            _stack.push_back(object ? Ctx::Top : Ctx::Skip);
            return true;
        }
        Ctx next = Ctx::Skip;
        switch (Parent()) {
            case Ctx::Top:
                if (_key == "flatProjectVersion") {
                    _sawVersion = true;
                    // A version given as an object or array counts as present but has no value, so
                    // the text is refused as unsupported and not passed off as NotFlat.
                    _version.reset();
                } else if (_key == "serializableInstructionItemList" && !object) {
                    _sawRoots = true;
                    _roots.clear();
                    next = Ctx::Roots;
                } else if (_key == "serializableInstructionItemList") {
                    // A list of the wrong type undoes an earlier good one, and Finish then reports
                    // the member as missing.
                    _sawRoots = false;
                } else if (_key == "blocks" && !object) {
                    _sawBlocks = true;
                    // A second "blocks" starts from nothing. _building has to be set again as
                    // well, or a fault in the first list would keep the blocks of the second from
                    // being stored.
                    _blocks.clear();
                    _byId.clear();
                    _blockError.clear();
                    _building = true;
                    next = Ctx::Blocks;
                } else if (_key == "blocks") {
                    _sawBlocks = false;
                }
                break;
            case Ctx::Roots: _roots.emplace_back(); break;  // a nested-form block object is no id
            case Ctx::Blocks:
                if (object) {
                    _cur = Current{};
                    // After a fault no item is made, so p.item is null for the remaining blocks
                    // and BlockMember tests it before writing.
                    if (_building) _cur.p.item = std::make_shared<SerializableInstructionItem>();
                    next = Ctx::Block;
                } else {
                    BlockFault("a block is not a JSON object");
                }
                break;
            case Ctx::Block:
                if (_key == "serializableInstructionItemData") {
                    if (object) {
                        _cur.hasData = true;
                        _cur.dataError.clear();
                        _cur.keys.clear();
                        _cur.values.clear();
                        _cur.keysBad = _cur.valuesBad = false;
                        next = Ctx::Data;
                    } else {
                        _cur.hasData = false;
                        _cur.dataError = "serializableInstructionItemData is not an object";
                    }
                } else {
                    BlockMember(Number{});  // an object or array where a value was expected
                }
                break;
            case Ctx::Data:
                if (_key == "keys" || _key == "values") {
                    const bool keys = _key == "keys";
                    _cur.List(keys).clear();
                    // An object in place of a list is a fault; an array clears the fault an
                    // earlier member of that name left.
                    _cur.ListBad(keys) = object;
                    if (!object) next = keys ? Ctx::Keys : Ctx::Values;
                }
                break;
            case Ctx::Keys:
            // The new container is not pushed yet, so Parent() still names the list that holds it.
            case Ctx::Values: _cur.ListBad(Parent() == Ctx::Keys) = true; break;
            case Ctx::Skip: break;
        }
        // Skip is pushed like any other context, so that Close can pop exactly one entry for each
        // container.
        _stack.push_back(next);
        return true;
    }

    // The parser pairs each end with a start, so the stack is not empty here. A block is judged
    // only at its end, when later duplicates of its members have had their effect.
    bool Close() {
        const Ctx ended = _stack.back();
        _stack.pop_back();
        if (ended == Ctx::Block) EndBlock();
        return true;
    }

    // `s` is set for strings only. `isNull` sets null apart because a null data object, keys or
    // values counts as absent, whereas other scalars in those places are faults.
    bool Scalar(const Number& n, json::string_t* s, bool isNull) {
        // The whole text is one plain value, so no context is pushed.
        if (!_started) {
            _started = true;
            _notObject = true;
            return true;
        }
        switch (Parent()) {
            case Ctx::Top:
                if (_key == "flatProjectVersion") {
                    _sawVersion = true;
                    // 1.0 is accepted like 1, while the string "1" gives none and is refused
                    // later.
                    _version = n.AsInt();
                } else if (_key == "serializableInstructionItemList") {
                    _sawRoots = false;
                } else if (_key == "blocks") {
                    _sawBlocks = false;
                }
                break;
            case Ctx::Roots: {
                std::optional<int64_t> id;
                // A top-level entry must be written as an integer: 3.0 is no id here, though AsInt
                // accepts it for a block's own id. Zero and negative entries are stored as none
                // too, and Link refuses them.
                if (n.kind == Number::Kind::Integer || n.kind == Number::Kind::Unsigned) id = n.AsInt();
                if (id && *id <= 0) id.reset();
                _roots.push_back(id);
                break;
            }
            case Ctx::Blocks: BlockFault("a block is not a JSON object"); break;
            case Ctx::Block:
                if (_key == "serializableInstructionItemData") {
                    _cur.hasData = false;
                    _cur.dataError = isNull ? "" : "serializableInstructionItemData is not an object";
                } else {
                    BlockMember(n);
                }
                break;
            case Ctx::Data:
                if (_key == "keys" || _key == "values") {
                    const bool keys = _key == "keys";
                    _cur.List(keys).clear();
                    _cur.ListBad(keys) = !isNull;
                }
                break;
            case Ctx::Keys:
            case Ctx::Values: {
                const bool keys = Parent() == Ctx::Keys;
                // Once a block was faulty the strings are no longer kept, but their type is still
                // checked.
                if (!s)
                    _cur.ListBad(keys) = true;
                else if (_building)
                    _cur.List(keys).push_back(std::move(*s));
                break;
            }
            case Ctx::Skip: break;
        }
        return true;
    }

    // A member of a block object; `n` is Other for anything that is not a number.
    void BlockMember(const Number& n) {
        // Each member sets its fault flag anew, good or bad, so the last one of a name decides.
        if (_key == "id") {
            _cur.id = n.AsInt();
            _cur.idBad = !_cur.id;
        } else if (_key == "instructionItemType") {
            const auto t = n.AsInt();
            // The range is tested before the value is narrowed: 3000000000 is above the 32-bit
            // maximum of 2147483647 and counts as a fault.
            _cur.typeBad = !t || *t < std::numeric_limits<int32_t>::min() || *t > std::numeric_limits<int32_t>::max();
            if (!_cur.typeBad && _cur.p.item) _cur.p.item->instructionItemType = static_cast<int32_t>(*t);
        } else if (_key == "x" || _key == "y") {
            const bool x = _key == "x";
            const auto d = n.AsDouble();
            (x ? _cur.xBad : _cur.yBad) = !d;
            if (d && _cur.p.item) (x ? _cur.p.item->x : _cur.p.item->y) = static_cast<float>(*d);
        } else {
            for (size_t i = 0; i < SLOT_ID_MEMBERS.size(); ++i)
                if (_key == SLOT_ID_MEMBERS[i]) {
                    const auto child = n.AsInt();
                    // 7 refers to block 7 and 0 leaves the slot empty, as does a missing member;
                    // -3, null and "7" all become kBadSlot.
                    _cur.p.slots[i] = child && *child >= 0 ? *child : kBadSlot;
                }
        }
    }

    // Keeps the first fault only, whatever later blocks bring.
    void BlockFault(const std::string& e) {
        if (_blockError.empty()) _blockError = e;
        _building = false;
    }

    // The chain yields one fault per block, in this order. A missing id is a fault, but a missing
    // type, x or y is not: their flags are set only by a member that is present, and the item then
    // keeps its initial value.
    void EndBlock() {
        Current& c = _cur;
        std::string e;
        if (!c.id || c.idBad || *c.id <= 0)
            e = "a block has no positive integer id";
        else if (c.typeBad)
            e = "instructionItemType is not an integer";
        else if (c.xBad || c.yBad)
            e = "x or y is not a number";
        else if (!c.dataError.empty())
            e = c.dataError;
        else if (c.hasData && (c.keysBad || c.valuesBad))
            e = "keys and values must be lists of strings";
        else if (_byId.count(*c.id))
            e = "block id " + std::to_string(*c.id) + " is used twice";
        if (!e.empty()) {
            BlockFault(e);
            return;
        }
        if (!_building) {
            // The index 0 is only a filler and is not read, because the stored fault makes Finish
            // refuse before it calls Link.
            _byId.emplace(*c.id, 0);  // still told apart, for "used twice"
            return;
        }
        if (c.hasData) c.p.item->serializableInstructionItemData = SerializableInstructionItemData::FromLists(c.keys, c.values);
        // The index is taken before push_back, while size() is still the position the block will
        // get: 0 for the first one.
        _byId.emplace(*c.id, _blocks.size());
        _blocks.push_back(std::move(c.p));
        c = Current{};
    }

    // Walks from the top-level blocks along the slots with a list of its own, not by recursion, so
    // a long chain does not use up the call stack. Letting each id be taken once rules out both
    // shared blocks and cycles. A block that no entry or slot reaches is left out without an
    // error.
    std::shared_ptr<SerializableInstructionItemList> Link() {
        std::unordered_set<int64_t> used;
        auto take = [&](int64_t id) -> Pending& {
            auto it = _byId.find(id);
            if (it == _byId.end()) throw "block id " + std::to_string(id) + " does not exist";
            if (!used.insert(id).second) throw "block id " + std::to_string(id) + " is attached more than once";
            return _blocks[it->second];
        };
        auto project = std::make_shared<SerializableInstructionItemList>();
        struct Work {
            Pending* block;
            size_t depth;
        };
        // The pointers go into _blocks, which must not grow while they are in use.
        std::vector<Work> work;
        // All top-level ids are taken before any slot is followed, so a slot naming a top-level
        // block is reported as attached more than once.
        for (const auto& r : _roots) {
            if (!r) throw std::string("a top-level entry is not a block id");
            Pending& p = take(*r);
            project->Add(p.item);
            work.push_back({&p, 0});
        }
        while (!work.empty()) {
            Work w = work.back();
            work.pop_back();
            for (size_t i = 0; i < SLOT_ID_MEMBERS.size(); ++i) {
                const int64_t child = w.block->slots[i];
                if (child == kBadSlot) throw std::string(SLOT_ID_MEMBERS[i]) + " is not a block id";
                if (child == 0) continue;
                Pending& c = take(child);
                // Following a chain keeps the depth and entering any other slot adds one. A
                // top-level block and its thousandth successor are both at 0, a block in the body
                // of either is at 1, and so is that block's successor.
                const bool successor = i == static_cast<size_t>(Instruction::Link::Subsequent);
                const size_t depth = w.depth + (successor ? 0 : 1);
                if (depth > ProjectJson::MAX_SLOT_DEPTH) throw std::string("the blocks are nested too deeply");
                w.block->item->slots[i] = c.item;
                work.push_back({&c, depth});
            }
        }
        return project;
    }
};
}  // namespace

FlatProjectReader::Result FlatProjectReader::Read(std::istream& in) {
    Builder b;
    // The returned flag is not needed, since parse_error has recorded the failure. The parser is
    // strict by default, so extra text after the project also counts as invalid JSON.
    json::sax_parse(in, &b);
    return b.Finish();
}

}  // namespace program
