/*
 * Supplies the table that ties code pairs to message classes, either from a JSON configuration or
 * from lists built into the code. Load reads the text through Read, which tries its sources in
 * order, and hands it to Parse. Parse checks entries one by one, keeps the valid ones and collects
 * a message for each rejected one, so one bad entry does not cost the others. InitPairs and
 * ConnectionPairs return fixed lists and do not depend on the configuration.
 */
#include "protocol/MessagePairs.h"

#include <fstream>
#include <mutex>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/core/Paths.h"
#include "protocol/Messages.h"
#include "resources/ResMgr.h"

namespace protocol {
namespace {

std::mutex g_readerMutex;
MessagePairs::Reader g_reader;

// Upper limit for "sendTimes", since each repeat becomes one more queued frame.
constexpr int MAX_SEND_TIMES = 100;

// Binary mode keeps the bytes as stored. A file that cannot be opened gives nullopt, while an
// empty file gives an empty string.
std::optional<std::string> ReadPackaged(const std::string& rel) {
    std::ifstream in(engine::Paths::PackagedDataPath() + "/" + rel, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

void MessagePairs::SetReader(Reader reader) {
    std::lock_guard lock(g_readerMutex);
    g_reader = std::move(reader);
}

std::optional<std::string> MessagePairs::Read(const std::string& rel) {
    Reader r;
    {
        // The reader is copied so that it runs without the lock and may take its time or call
        // SetReader.
        std::lock_guard lock(g_readerMutex);
        r = g_reader;
    }
    // An installed reader has the final word: if it returns nothing, the other sources are not
    // tried.
    if (r) return r(rel);
    // The resource manager reads the hot-update directory first, then the packaged resources.
    if (auto* res = resources::ResMgr::instance()) {
        std::string text = res->LoadText(rel);
        // Empty text counts as not found here, so the search goes on to the packaged file.
        if (!text.empty()) return text;
    }
    return ReadPackaged(rel);
}

MessagePairs::ParseResult MessagePairs::Parse(std::string_view text) {
    ParseResult res;
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // that the next test catches.
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        res.errors.push_back("not a JSON object");
        return res;
    }
    auto it = doc.find("messages");
    if (it == doc.end() || !it->is_array()) {
        res.errors.push_back("no \"messages\" array");
        return res;
    }
    std::set<CodePair> seen;
    size_t index = 0;
    for (const auto& e : *it) {
        // Entries are numbered from 0, and rejected ones count too, so the number matches the
        // position in the array.
        std::string where = "entry " + std::to_string(index++);
        if (!e.is_object()) {
            res.errors.push_back(where + ": not an object");
            continue;
        }
        auto cls = e.find("class");
        auto first = e.find("first");
        auto second = e.find("second");
        if (cls == e.end() || !cls->is_string()) {
            res.errors.push_back(where + ": no \"class\" text");
            continue;
        }
        MessagePairEntry entry;
        entry.className = cls->get<std::string>();
        where += " (" + entry.className + ")";
        auto code = [&](nlohmann::json::const_iterator c, const char* name, uint8_t& out) {
            // A missing key is tested first, because the iterator must not be dereferenced at the
            // end. A value such as 6.0 is a float in JSON and is rejected, as are -1 and 256; the
            // cast below therefore loses nothing.
            if (c == e.end() || !c->is_number_integer() || c->get<int64_t>() < 0 || c->get<int64_t>() > 255) {
                res.errors.push_back(where + ": \"" + name + "\" must be an integer 0 to 255");
                return false;
            }
            out = static_cast<uint8_t>(c->get<int64_t>());
            return true;
        };
        // Stops at the first bad code, so an entry with both codes wrong reports only "first".
        if (!code(first, "first", entry.pair.first) || !code(second, "second", entry.pair.second)) continue;
        // Optional: without it the entry keeps the default count of MessagePairEntry. A value
        // outside 1 to 100 rejects the whole entry rather than being clamped.
        if (auto t = e.find("sendTimes"); t != e.end()) {
            if (!t->is_number_integer() || t->get<int64_t>() < 1 || t->get<int64_t>() > MAX_SEND_TIMES) {
                res.errors.push_back(where + ": \"sendTimes\" must be an integer 1 to " + std::to_string(MAX_SEND_TIMES));
                continue;
            }
            entry.sendTimes = static_cast<int>(t->get<int64_t>());
        }
        entry.type = MessageClass::Find(entry.className);
        if (!entry.type) {
            res.errors.push_back(where + ": no such message class");
            continue;
        }
        // Checked last, so only accepted entries reserve a pair. If the first entry for 17,6 names
        // an unknown class, a later valid entry for 17,6 is still taken; between two valid ones
        // the first wins.
        if (!seen.insert(entry.pair).second) {
            res.errors.push_back(where + ": pair " + std::to_string(entry.pair.first) + "," +
                                 std::to_string(entry.pair.second) + " given twice");
            continue;
        }
        res.entries.push_back(std::move(entry));
    }
    return res;
}

// A missing file is reported through the errors list like a parse failure, so callers have one
// place to look.
MessagePairs::ParseResult MessagePairs::Load() {
    auto text = Read(CONFIG_PATH);
    if (!text) {
        ParseResult r;
        r.errors.push_back(std::string(CONFIG_PATH) + " not found");
        return r;
    }
    return Parse(*text);
}

// First codes 160 and 240 mark the replies that MessageController publishes on the bus. A reply's
// second code need not equal its request's: 17,6 is answered by 240,6, but 17,23 by 240,13.
std::vector<std::pair<CodePair, MessageType>> MessagePairs::InitPairs() {
    return {
        {{17, 6}, MessageClass::Of<GetSTM32VersionRequest>()},
        {{17, 23}, MessageClass::Of<FormatFlashRequest>()},
        {{0, 84}, MessageClass::Of<SetFSVersion>()},
        {{1, 9}, MessageClass::Of<QueryFilesExistRequest>()},
        {{17, 24}, MessageClass::Of<QueryFlashSizeRequest>()},
        {{160, 6}, MessageClass::Of<CeridaHeartbeatResponse>()},
        {{240, 6}, MessageClass::Of<GetSTM32VersionResponse>()},
        {{240, 13}, MessageClass::Of<FormatFlashResponse>()},
        {{160, 9}, MessageClass::Of<QueryFilesExistResponse>()},
        {{240, 14}, MessageClass::Of<QueryFlashSizeResponse>()},
    };
}

// The pair (0, 0) belongs to HotspotRequest here and is also the fallback MessageController uses
// without a configuration, so it cannot be read as "not registered".
std::vector<std::pair<CodePair, MessageType>> MessagePairs::ConnectionPairs() {
    return {
        {{0, 0}, MessageClass::Of<HotspotRequest>()},
        {{0, 1}, MessageClass::Of<WIFIRequest>()},
        {{0, 2}, MessageClass::Of<ConnectRequest>()},
        {{0, 4}, MessageClass::Of<HeartbeatRequest>()},
        {{0, 5}, MessageClass::Of<CeridaWIFIRequest>()},
        {{0, 7}, MessageClass::Of<CeridaHeartbeatRequest>()},
        {{160, 0}, MessageClass::Of<HotspotResponse>()},
        {{160, 4}, MessageClass::Of<HeartbeatResponse>()},
        {{160, 5}, MessageClass::Of<CeridaWIFIResponse>()},
        {{160, 255}, MessageClass::Of<WIFIResponse>()},
    };
}

}  // namespace protocol
