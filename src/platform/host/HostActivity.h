#pragma once
// The host activity: the native side of the app that owns the device services (robot sockets,
// file transfer, platform scanning, heartbeats). The app calls it by method name with a list of
// boxed arguments, the way a mobile build calls its Java or Objective-C host, so that such a
// bridge can stand behind the same interface; the host answers through HostMessages.
//
//   auto cls = HostActivity::Find("com.tessaly.Quenlogplay.MainActivity");
//   auto handler = cls->GetStaticField("holmWrapperHandler");
//   handler->Call("Holm2Platform_SendData", {HostBytes{...}});
//
// Call throws HostCallError for a method the host does not have or arguments of the wrong kind
// (the host's own errors are passed to the caller the same way).
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace hostactivity {

using HostBytes = std::vector<uint8_t>;
// none, bool, int, text, bytes.
using HostValue = std::variant<std::monostate, bool, int, std::string, HostBytes>;
using HostArgs = std::vector<HostValue>;

class HostCallError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An object of the host whose methods are called by name.
class HostObject {
public:
    virtual ~HostObject() = default;
    virtual HostValue Call(const std::string& method, const HostArgs& args) = 0;
};

// A host activity class: callable itself, with static fields that hold host objects.
class HostActivity : public HostObject {
public:
    // The object in the static field `name` (none when there is no such field).
    virtual std::shared_ptr<HostObject> GetStaticField(const std::string& name) = 0;

    // Classes by name. Registering again replaces; any thread.
    static void Register(const std::string& className, std::shared_ptr<HostActivity> activity);
    static void Unregister(const std::string& className, const HostActivity* activity);
    static std::shared_ptr<HostActivity> Find(const std::string& className);
};

// Reading boxed arguments; each throws HostCallError naming the method when the argument is
// missing or of another kind.
const std::string& ArgText(const std::string& method, const HostArgs& args, size_t index);
int ArgInt(const std::string& method, const HostArgs& args, size_t index);
bool ArgBool(const std::string& method, const HostArgs& args, size_t index);
const HostBytes& ArgBytes(const std::string& method, const HostArgs& args, size_t index);

// The callback direction: the host calls a method by name, with one text argument, on an app
// object known by name (the name the app gave with "Holm2Platform_InitScanLib").
class HostMessages {
public:
    using Receiver = std::function<void(const std::string& method, const std::string& arg)>;
    // Frame-loop thread. `owner` identifies the registration for Unregister.
    static void Register(const std::string& objectName, const void* owner, Receiver receiver);
    static void Unregister(const std::string& objectName, const void* owner);
    static bool HasReceiver(const std::string& objectName);
    // Any thread: delivered on the frame-loop thread at the start of the next frame, in the
    // order sent. A message for a name without a receiver is dropped there, with a log line.
    static void Send(const std::string& objectName, const std::string& method, const std::string& arg);
    // The same for robot data, which a peer may send faster than the app takes it: at most
    // MAX_PENDING_DATA such messages wait; one more drops the oldest waiting one (drops are
    // logged at most once per second). Other messages are never dropped.
    static constexpr size_t MAX_PENDING_DATA = 256;
    static void SendData(const std::string& objectName, const std::string& method, const std::string& arg);
    // Messages waiting for the frame loop, and robot data messages dropped so far.
    static size_t PendingCount();
    static uint64_t DroppedCount();
    // Frame-loop thread: delivers at once; false when nobody has the name.
    static bool Deliver(const std::string& objectName, const std::string& method, const std::string& arg);
};

}  // namespace hostactivity
