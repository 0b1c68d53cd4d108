/*
 * Builds the byte frame for one message and keeps the per-pair sequence counters used in it. The
 * constructor finds the counter key from the message's class, checks the body size, takes the next
 * number and then writes header, body and checksum. The counters sit in one process-wide map
 * behind a mutex, so frames may be built on several threads.
 */
#include "protocol/MessageItem.h"

#include <map>
#include <mutex>

#include "protocol/MessageClass.h"
#include "protocol/MessageConf.h"
#include "shell/DebugUtil.h"

namespace protocol {
namespace {

// messageIndexDic. Frames are built on the frame-loop thread in the app, but the virtual robot
// builds its own on socket threads in the same test process, so the map is locked.
std::mutex g_indexMutex;
// A local static is created on first use, so it is ready even if a frame is built during static
// initialisation.
std::map<CodePair, uint8_t>& IndexDic() {
    static std::map<CodePair, uint8_t> dic;
    return dic;
}

}  // namespace

uint8_t MessageItem::NextIndex(CodePair key) {
    std::lock_guard lock(g_indexMutex);
    auto& dic = IndexDic();
    uint8_t last = 0;
    if (auto it = dic.find(key); it != dic.end()) last = it->second;
    // A new key starts at 1, and 254 is followed by 1, so 0 is free to mean "none yet" in
    // LastIndex.
    uint8_t next = last == 254 ? 1 : static_cast<uint8_t>(last + 1);
    dic[key] = next;
    return next;
}

uint8_t MessageItem::LastIndex(CodePair key) {
    std::lock_guard lock(g_indexMutex);
    auto& dic = IndexDic();
    auto it = dic.find(key);
    return it == dic.end() ? 0 : it->second;
}

void MessageItem::ResetIndexes() {
    std::lock_guard lock(g_indexMutex);
    IndexDic().clear();
}

uint8_t MessageItem::GetVerifyByte(const Bytes& bytes) {
    uint32_t sum = 0;
    for (uint8_t b : bytes) sum += b;
    return static_cast<uint8_t>(sum & 0xFF);
}

MessageItem::MessageItem(std::shared_ptr<IMessage> m, uint8_t first, uint8_t second) {
    if (!m) return;
    message = m;
    firstMessageCode = first;
    secondMessageCode = second;
    machineType = m->GetMachineType();

    CodePair key{};
    if (auto* conf = MessageConf::instance()) key = conf->GetMessageTypeByType(MessageClass::OfObject(*m));

    Bytes body = m->GetDataBytes();
    if (body.size() > MAX_BODY_LENGTH) {
        shell::DebugUtil::MyLogError("message body of {0} bytes is longer than {1}: not framed", body.size(),
                                     MAX_BODY_LENGTH);
        return;
    }
    // Taken only after the size check, so a rejected body uses up no number.
    uint8_t index = NextIndex(key);

    Bytes f;
    f.reserve(HEADER_LENGTH + body.size() + 1);
    f.insert(f.end(), {0xAA, 0x55, 0x00, 0x00, static_cast<uint8_t>(machineType & 0xFF), first, second, 0, 0, 0, index});
    f.insert(f.end(), body.begin(), body.end());
    // Measured before the checksum is added: a 300-byte body gives 311 - 3 = 308, stored as 01 34.
    size_t lengthField = f.size() - 3;
    f[2] = static_cast<uint8_t>(lengthField >> 8);
    f[3] = static_cast<uint8_t>(lengthField & 0xFF);
    // Must come last, since the sum covers the length bytes just filled in.
    f.push_back(GetVerifyByte(f));
    messageItemBytes = std::move(f);
}

}  // namespace protocol
