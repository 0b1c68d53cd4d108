/*
 * Maps code pairs to message classes and holds the send counts and the robot-selection settings.
 * Awake fills the registry in three steps, and since both lookups return the first match, earlier
 * steps win over later ones. The methods here guard the two containers with the instance's mutex,
 * while the settings are static atomics in front of PlayerPrefs and need no instance.
 */
#include "protocol/MessageConf.h"

#include "platform/engine/store/PlayerPrefs.h"
#include "protocol/MessagePairs.h"
#include "shell/DebugUtil.h"

namespace protocol {

std::atomic<int> MessageConf::_machineType{0};
// CachedSetting takes 0 as nothing cached, so the first get goes to the store.
std::atomic<int> MessageConf::_lessonIndex{0};
std::atomic<int> MessageConf::_lessonInRobotType{0};
std::atomic<int> MessageConf::_lastMachineIndex{0};

namespace {

int CachedSetting(std::atomic<int>& cache, const char* key, int def) {
    int v = cache.load();
    // Values of 0 or less are read from the store again each time. With no stored
    // LessonInRobotType the getter returns -1, caches it, and still asks the store on the next
    // call.
    if (v > 0) return v;
    v = engine::PlayerPrefs::GetInt(key, def);
    cache.store(v);
    return v;
}

void StoreSetting(std::atomic<int>& cache, const char* key, int value) {
    engine::PlayerPrefs::SetInt(key, value);
    cache.store(value);
}

}  // namespace

MessageConf::MessageConf() = default;

int MessageConf::machineType() {
    // Does not go through CachedSetting, so a value written straight to the store reaches the next
    // message that is constructed.
    int v = engine::PlayerPrefs::GetInt("selectMachineType", 0);
    _machineType.store(v);
    return v;
}
void MessageConf::SetMachineType(int value) { StoreSetting(_machineType, "selectMachineType", value); }

int MessageConf::LessonIndex() { return CachedSetting(_lessonIndex, "LessonsIndex", 0); }
void MessageConf::SetLessonIndex(int value) { StoreSetting(_lessonIndex, "LessonsIndex", value); }
int MessageConf::LessonInRobotType() { return CachedSetting(_lessonInRobotType, "LessonInRobotType", -1); }
void MessageConf::SetLessonInRobotType(int value) { StoreSetting(_lessonInRobotType, "LessonInRobotType", value); }
int MessageConf::lastMachineIndex() { return CachedSetting(_lastMachineIndex, "lastMachineIndex", 0); }
void MessageConf::SetLastMachineIndex(int value) { StoreSetting(_lastMachineIndex, "lastMachineIndex", value); }

MessageType MessageConf::GetTypeByMessageType(uint8_t first, uint8_t second) const {
    std::lock_guard lock(_mutex);
    for (const auto& [pair, type] : messages)
        if (pair.first == first && pair.second == second) return type;
    return nullptr;
}

// Comparing pointers is enough because MessageClass keeps one descriptor per class.
CodePair MessageConf::GetMessageTypeByType(MessageType type) const {
    std::lock_guard lock(_mutex);
    for (const auto& [pair, t] : messages)
        if (t == type) return pair;
    return {};
}

int MessageConf::GetSendTimesByMessageType(uint8_t first, uint8_t second) const {
    std::lock_guard lock(_mutex);
    // The 1 stands only for a pair without an entry; a count of 0 or less set through SetSendTimes
    // is returned as stored.
    auto it = messageSendTimes.find(CodePair{first, second});
    return it == messageSendTimes.end() ? 1 : it->second;
}

void MessageConf::AddMessage(uint8_t first, uint8_t second, MessageType type) {
    if (!type) return;
    std::lock_guard lock(_mutex);
    // Appended even when the pair is taken: the older entry keeps answering lookups by pair, but
    // GetMessageTypeByType can still find the new class.
    messages.emplace_back(CodePair{first, second}, type);
}

void MessageConf::SetSendTimes(uint8_t first, uint8_t second, int times) {
    std::lock_guard lock(_mutex);
    messageSendTimes[CodePair{first, second}] = times;
}

void MessageConf::InitMessages() {
    std::lock_guard lock(_mutex);
    if (_initialised) return;
    // Set under the same lock as the fill, so a second thread waits and then returns with the
    // pairs in place.
    _initialised = true;
    for (const auto& [pair, type] : MessagePairs::InitPairs()) messages.emplace_back(pair, type);
}

void MessageConf::RegisterConnectionMessages() {
    std::lock_guard lock(_mutex);
    if (_connectionRegistered) return;
    _connectionRegistered = true;
    for (const auto& [pair, type] : MessagePairs::ConnectionPairs()) messages.emplace_back(pair, type);
}

int MessageConf::LoadConfiguredMessages() {
    auto result = MessagePairs::Load();
    for (const auto& e : result.errors)
        shell::DebugUtil::MyLogError("{0}: {1}", MessagePairs::CONFIG_PATH, e);
    int added = 0;
    for (const auto& e : result.entries) {
        // A pair held by another class is skipped together with its send count. If it already has
        // the same class, the entry goes on: it is appended again, counted in the result, and can
        // change the send count.
        if (MessageType existing = GetTypeByMessageType(e.pair.first, e.pair.second); existing && existing != e.type) {
            shell::DebugUtil::MyLogError("{0}: pair {1},{2} of {3} is taken by {4}", MessagePairs::CONFIG_PATH,
                                         e.pair.first, e.pair.second, e.className, existing->Name());
            continue;
        }
        AddMessage(e.pair.first, e.pair.second, e.type);
        // A count of 0 or less leaves the pair's current count, which is 1 unless one was set.
        if (e.sendTimes > 0) SetSendTimes(e.pair.first, e.pair.second, e.sendTimes);
        ++added;
    }
    return added;
}

void MessageConf::Awake() {
    // The configuration file comes last because its conflict check needs the built-in and
    // connection pairs in place.
    InitMessages();
    RegisterConnectionMessages();
    LoadConfiguredMessages();
}

}  // namespace protocol
