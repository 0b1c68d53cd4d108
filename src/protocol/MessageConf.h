#pragma once
// MessageConf: the registry of message classes by code pair, how often each pair is queued when
// sent, and the cached robot-selection settings.
//
// When created it registers, in this order: the ten pairs of InitMessages, the other connection
// messages of the code enumerations (RegisterConnectionMessages), and the pairs of the
// configuration file "config/message_pairs.json" (LoadConfiguredMessages; the command messages
// and run control, see docs/message-pairs.md). Lookups by pair return the first entry in
// insertion order, so later entries never shadow earlier ones.
// The settings accessors are static: every new message reads the selected machine type, whether
// or not the service exists yet.
#include <atomic>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "protocol/CodePair.h"
#include "protocol/MessageClass.h"
#include "shell/SingletonMono.h"

namespace protocol {

class MessageConf : public shell::SingletonMono<MessageConf> {
public:
    MessageConf();

    // Registry, insertion ordered. Scripts may add entries (AddMessage).
    std::vector<std::pair<CodePair, MessageType>> messages;
    // Pair -> number of copies queued by MessageController.Send.
    std::map<CodePair, int> messageSendTimes;

    // "selectMachineType": read from the settings store on every get; set writes store and cache.
    static int machineType();
    static void SetMachineType(int value);
    // "LessonsIndex" (default 0), "LessonInRobotType" (default -1), "lastMachineIndex" (default 0):
    // the cache while it is greater than 0, else read from the store.
    static int LessonIndex();
    static void SetLessonIndex(int value);
    static int LessonInRobotType();
    static void SetLessonInRobotType(int value);
    static int lastMachineIndex();
    static void SetLastMachineIndex(int value);

    // First entry for the pair, or null.
    MessageType GetTypeByMessageType(uint8_t first, uint8_t second) const;
    // Pair of the first entry of the class; (0, 0) when it is not registered.
    CodePair GetMessageTypeByType(MessageType type) const;
    // The stored count for the pair, or 1.
    int GetSendTimesByMessageType(uint8_t first, uint8_t second) const;
    int GetSendTimesByMessageType(CodePair p) const { return GetSendTimesByMessageType(p.first, p.second); }

    void AddMessage(uint8_t first, uint8_t second, MessageType type);
    void SetSendTimes(uint8_t first, uint8_t second, int times);

    // The ten built-in pairs; runs once.
    void InitMessages();
    // The remaining pairs of the code enumerations (hotspot, Wi-Fi, connect, heartbeats and
    // their replies); runs once.
    void RegisterConnectionMessages();
    // Pairs and send counts from the configuration file; a bad file or entry is logged and
    // skipped. Returns the number of entries added.
    int LoadConfiguredMessages();

    void Awake() override;

private:
    mutable std::recursive_mutex _mutex;
    bool _initialised = false;
    bool _connectionRegistered = false;

    static std::atomic<int> _machineType;
    static std::atomic<int> _lessonIndex;
    static std::atomic<int> _lessonInRobotType;
    static std::atomic<int> _lastMachineIndex;
};

}  // namespace protocol
