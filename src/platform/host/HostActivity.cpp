/*
 * Keeps two registries by name, one of host activity classes and one of the app's message
 * receivers, each behind its own mutex, and a mailbox that carries messages from any thread to the
 * frame loop. Send and SendData post to the same mailbox, whose handler passes each message to
 * Deliver. The receiver is looked up on delivery and not when posting, so one registered in
 * between still gets the message.
 */
#include "platform/host/HostActivity.h"

#include <map>
#include <mutex>

#include "platform/engine/time/FrameLoop.h"
#include "platform/host/BoundedMailbox.h"
#include "platform/host/DropReport.h"
#include "platform/host/HostLog.h"

namespace hostactivity {

namespace {

std::mutex gClassMutex;
// The map is created on first use, so registering from a static initialiser elsewhere does not
// depend on initialisation order. Callers hold gClassMutex while they use the reference.
std::map<std::string, std::shared_ptr<HostActivity>>& Classes() {
    static std::map<std::string, std::shared_ptr<HostActivity>> m;
    return m;
}

struct Registration {
    // Only compared, never dereferenced.
    const void* owner;
    HostMessages::Receiver receiver;
};
std::mutex gReceiverMutex;
std::map<std::string, Registration>& Receivers() {
    static std::map<std::string, Registration> m;
    return m;
}

// The cases follow the order of the types in HostValue and must change together with it.
const char* KindName(const HostValue& v) {
    switch (v.index()) {
        case 0: return "none";
        case 1: return "bool";
        case 2: return "int";
        case 3: return "string";
        default: return "bytes";
    }
}

// Kinds must match exactly, without conversion: ArgInt on a bool at index 0 throws "<method>:
// argument 0 is bool, not int". The returned reference points into args and lives no longer than
// they do.
template <typename T>
const T& Arg(const std::string& method, const HostArgs& args, size_t i, const char* want) {
    if (i >= args.size())
        throw HostCallError(method + ": argument " + std::to_string(i) + " (" + want + ") missing");
    if (const T* v = std::get_if<T>(&args[i])) return *v;
    throw HostCallError(method + ": argument " + std::to_string(i) + " is " + KindName(args[i]) + ", not " + want);
}

}  // namespace

void HostActivity::Register(const std::string& className, std::shared_ptr<HostActivity> activity) {
    std::lock_guard lock(gClassMutex);
    Classes()[className] = std::move(activity);
}

void HostActivity::Unregister(const std::string& className, const HostActivity* activity) {
    std::lock_guard lock(gClassMutex);
    auto it = Classes().find(className);
    // With an activity given, the entry goes only if it still holds that one, so an activity that
    // was replaced cannot remove its successor. Null removes whatever is registered.
    if (it != Classes().end() && (!activity || it->second.get() == activity)) Classes().erase(it);
}

// Returns a shared pointer, so the activity stays alive for the caller even if another thread
// unregisters it meanwhile.
std::shared_ptr<HostActivity> HostActivity::Find(const std::string& className) {
    std::lock_guard lock(gClassMutex);
    auto it = Classes().find(className);
    return it == Classes().end() ? nullptr : it->second;
}

const std::string& ArgText(const std::string& method, const HostArgs& args, size_t index) {
    return Arg<std::string>(method, args, index, "string");
}
int ArgInt(const std::string& method, const HostArgs& args, size_t index) { return Arg<int>(method, args, index, "int"); }
bool ArgBool(const std::string& method, const HostArgs& args, size_t index) {
    return Arg<bool>(method, args, index, "bool");
}
const HostBytes& ArgBytes(const std::string& method, const HostArgs& args, size_t index) {
    return Arg<HostBytes>(method, args, index, "bytes");
}

void HostMessages::Register(const std::string& objectName, const void* owner, Receiver receiver) {
    std::lock_guard lock(gReceiverMutex);
    Receivers()[objectName] = Registration{owner, std::move(receiver)};
}

void HostMessages::Unregister(const std::string& objectName, const void* owner) {
    std::lock_guard lock(gReceiverMutex);
    auto it = Receivers().find(objectName);
    // A late call from an earlier owner leaves the newer registration in place. Unlike the class
    // registry, a null owner is no wildcard here.
    if (it != Receivers().end() && it->second.owner == owner) Receivers().erase(it);
}

bool HostMessages::HasReceiver(const std::string& objectName) {
    std::lock_guard lock(gReceiverMutex);
    return Receivers().count(objectName) != 0;
}

namespace {

struct Message {
    std::string objectName, method, arg;
};

BoundedMailbox<Message>& Mailbox() {
    static BoundedMailbox<Message> box(HostMessages::MAX_PENDING_DATA, [](Message& m) {
        if (!HostMessages::Deliver(m.objectName, m.method, m.arg))
            HostLog::Warning("host message " + m.method + " dropped: no object named \"" + m.objectName + "\"");
    });
    return box;
}

DropReport& DataDrops() {
    static DropReport report;
    return report;
}

}  // namespace

void HostMessages::Send(const std::string& objectName, const std::string& method, const std::string& arg) {
    Mailbox().Post(Message{objectName, method, arg}, false);
}

void HostMessages::SendData(const std::string& objectName, const std::string& method, const std::string& arg) {
    // Warns only when Post returns true and Count gives a number other than 0, so a flood of data
    // does not become a flood of log lines.
    if (Mailbox().Post(Message{objectName, method, arg}, true))
        if (uint64_t n = DataDrops().Count())
            HostLog::Warning("host: the app is behind with robot data: " + std::to_string(n) +
                             " oldest data messages dropped");
}

size_t HostMessages::PendingCount() { return Mailbox().size(); }

uint64_t HostMessages::DroppedCount() { return Mailbox().dropped(); }

bool HostMessages::Deliver(const std::string& objectName, const std::string& method, const std::string& arg) {
    Receiver r;
    {
        std::lock_guard lock(gReceiverMutex);
        auto it = Receivers().find(objectName);
        if (it == Receivers().end()) return false;
        // Copied so that the call runs without the lock: the receiver may register, unregister or
        // deliver itself, which would deadlock on this mutex, and it stays valid even if it
        // removes its own entry.
        r = it->second.receiver;
    }
    r(method, arg);
    return true;
}

}  // namespace hostactivity
