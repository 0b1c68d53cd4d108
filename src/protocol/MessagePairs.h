#pragma once
// MessagePairs: the code pairs that the code enumerations do not give (the command messages,
// StopExecution, ScratchReceive, NoneRequest, NoneResponse), read from the packaged file
// "config/message_pairs.json" so that a hot update can change them. The virtual robot reads the
// same file. Format (docs/message-pairs.md):
//   { "version": 1,
//     "messages": [ { "class": "Q0MoveRequest", "first": 32, "second": 4 },
//                   { "class": "StopExecution", "first": 36, "second": 1, "sendTimes": 3 } ] }
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/CodePair.h"
#include "protocol/MessageClass.h"

namespace protocol {

struct MessagePairEntry {
    std::string className;
    MessageType type = nullptr;  // null when no class of that name exists
    CodePair pair;
    int sendTimes = 0;           // 0: no entry in the send-times table
};

class MessagePairs {
public:
    static constexpr const char* CONFIG_PATH = "config/message_pairs.json";

    // Reads a resource file by relative path; nothing when it is missing. The default asks the
    // resource manager when it exists (hot-update directory first), else reads
    // engine::Paths::PackagedDataPath() + "/" + path. A test may replace it.
    using Reader = std::function<std::optional<std::string>(const std::string& relativePath)>;
    static void SetReader(Reader reader);  // empty: back to the default
    static std::optional<std::string> Read(const std::string& relativePath);

    struct ParseResult {
        std::vector<MessagePairEntry> entries;  // valid entries, in file order
        std::vector<std::string> errors;        // one text per rejected entry or file error
    };
    static ParseResult Parse(std::string_view json);
    // Read and parse CONFIG_PATH.
    static ParseResult Load();

    // The pairs the application registers in code: the ten of MessageConf.InitMessages, then
    // the other connection messages of the code enumerations.
    static std::vector<std::pair<CodePair, MessageType>> InitPairs();
    static std::vector<std::pair<CodePair, MessageType>> ConnectionPairs();
};

}  // namespace protocol
