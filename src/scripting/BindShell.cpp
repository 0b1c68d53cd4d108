// Bindings of the shell: notification bus, timers, effect relay, byte utilities, logging.
#include "platform/script/LuaState.h"
#include "scripting/ScriptBindings.h"
#include "shell/ByteUtil.h"
#include "shell/DebugUtil.h"
#include "shell/Facade.h"
#include "shell/FxEventDispatcher.h"
#include "shell/Notification.h"
#include "shell/Observer.h"
#include "shell/PXEvent.h"
#include "shell/TimerManager.h"

namespace scripting {

using namespace shell;
using script::LuaAny;
using script::LuaRest;
using script::LuaType;

namespace {

// Turns a script's trailing arguments into the arguments of DebugUtil::Write, one output for each
// input and in the same order, because the placeholders in the format text go by position.
std::vector<FormatArg> ToFormatArgs(const LuaRest& rest) {
    std::vector<FormatArg> out;
    for (const LuaAny& a : rest.values) {
        switch (a.type) {
            case LuaType::Boolean: out.emplace_back(a.boolean); break;
            case LuaType::Number:
                // Whole and fractional numbers stay apart: 3 goes in as an integer, 3.5 as a
                // floating-point value.
                if (a.isInteger) out.emplace_back(a.integer);
                else out.emplace_back(a.number);
                break;
            case LuaType::String: out.emplace_back(a.text); break;
            // nil must still take a slot, or later arguments would move down one placeholder. For
            // (5, nil, "x") the list is 5, an empty string and "x", so {2} still finds "x".
            case LuaType::Nil: out.emplace_back(std::string()); break;
            // Tables, functions and other types go in by the text that LuaAny carries for them.
            default: out.emplace_back(a.text); break;
        }
    }
    return out;
}

// Adds the shared members to either class builder. The lambdas take INotification&, so one set
// serves both the interface and Notification, and a member added here appears on both. Name gets
// only a getter, while Body and Type can also be set.
template <typename B>
void NotificationMembers(B& b) {
    b.Method("ToString", [](INotification& n) { return n.ToString(); })
        .Property("Name", [](INotification& n) { return n.Name(); })
        .Property("Body", [](INotification& n) { return n.Body(); },
                  [](INotification& n, engine::ObjectPtr body) { n.SetBody(std::move(body)); })
        .Property("Type", [](INotification& n) { return n.Type(); },
                  [](INotification& n, std::string type) { n.SetType(std::move(type)); });
}

}  // namespace

void BindShell(script::LuaState& lua) {
    // INotification is registered first because Notification names it as its base. Only
    // Notification gets a constructor, which takes one string; body and type are set afterwards
    // through the properties.
    auto inote = lua.Class<INotification>("INotification");
    NotificationMembers(inote);
    auto note = lua.Class<Notification>("Notification").Base<INotification>();
    note.Constructor<std::string>();
    NotificationMembers(note);

    // NotifyFunction is registered write-only: a script can replace the handler but not read it
    // back.
    lua.Class<Observer>("Observer")
        .Constructor<NotifyHandler>()
        .Method("NotifyObserver", &Observer::NotifyObserver)
        .Method("CompareNotifyFunction", &Observer::CompareNotifyFunction)
        .WriteOnly("NotifyFunction", &Observer::SetNotifyFunction);

    // RegisterObserver and RemoveObserver take the same pair of name and handler, so a script that
    // means to unregister must keep the function it registered. The Service entry and the static
    // Instance property both rest on Facade::Instance.
    lua.Class<Facade>("Facade")
        .Service(&Facade::Instance)
        .Method("SendNotification",
                [](Facade& f, const std::string& name, std::optional<engine::ObjectPtr> body,
                   std::optional<std::string> type) {
                    // Only the name is required. A missing body becomes a null object and a
                    // missing type an empty string, so observers that read either must expect
                    // those values.
                    f.SendNotification(name, body.value_or(nullptr), type.value_or(std::string()));
                })
        .Method("NotifyObservers", [](Facade& f, const std::shared_ptr<INotification>& n) { f.NotifyObservers(n); })
        .Method("RegisterObserver", [](Facade& f, const std::string& name, const NotifyHandler& h) {
            // Refuses an empty handler at registration, where the responsible script call is still
            // known, rather than when a notification is sent later.
            if (!h) throw std::invalid_argument("RegisterObserver needs a function");
            f.RegisterObserver(name, h);
        })
        .Method("RemoveObserver",
                [](Facade& f, const std::string& name, const NotifyHandler& h) { f.RemoveObserver(name, h); })
        .Method("RemoveAllObserver", [](Facade& f) { f.RemoveAllObserver(); })
        .Method("HasObserver", [](Facade& f, const std::string& name) { return f.HasObserver(name); })
        .StaticProperty("Instance", []() { return Facade::Instance(); });

    lua.Class<PXEvent>("PXEvent").Field("Body", &PXEvent::Body).Field("ID", &PXEvent::ID).Field("sender",
                                                                                           &PXEvent::sender);

    // The unary plus turns the capture-free lambda into a plain function pointer, the same kind of
    // argument that LuaMgr's Service entry gets from the address of its static accessor.
    lua.Class<TimerManager>("TimerManager")
        .Service(+[]() { return TimerManager::Instance(); })
        .Method("Update", &TimerManager::Update)
        .Method("RegisterEvent",
                [](TimerManager& t, double interval, int times, const PXEventCallBack& ev,
                   std::optional<engine::ObjectPtr> body) { t.RegisterEvent(interval, times, ev, body.value_or(nullptr)); })
        .Method("RegisterEventLater",
                [](TimerManager& t, double interval, int times, const PXEventCallBack& ev,
                   std::optional<engine::ObjectPtr> body) {
                    // Takes its arguments in the order RegisterEvent does, and a missing body
                    // likewise becomes null, so a script can switch between the two by name alone.
                    t.RegisterEventLater(interval, times, ev, body.value_or(nullptr));
                })
        .Method("UnRegisterEvent", &TimerManager::UnRegisterEvent)
        .Method("Init", &TimerManager::Init)
        .Method("UnInit", &TimerManager::UnInit)
        .Method("ClearAll", &TimerManager::ClearAll);

    // Neither a constructor nor a Service is registered here, so scripts work on dispatchers they
    // are handed.
    lua.Class<FxEventDispatcher>("FxEventDispatcher")
        .Method("OnFxEnd", &FxEventDispatcher::OnFxEnd)
        .Method("OnFxWillEnd", &FxEventDispatcher::OnFxWillEnd)
        .Method("OnFxMiddle", &FxEventDispatcher::OnFxMiddle)
        .Field("onFxEndAction", &FxEventDispatcher::onFxEndAction)
        .Field("onFxWillEndAction", &FxEventDispatcher::onFxWillEndAction)
        .Field("onFxMiddleAction", &FxEventDispatcher::onFxMiddleAction)
        .Field("data", &FxEventDispatcher::data);

    using BU = ByteUtil;
    // Start and index arguments are passed on unchanged, so they count from 0 as in C++, not from
    // 1 as Lua tables do: Bytes2Float(b, 0) begins at the first byte. setBit keeps only the low
    // eight bits of b, so 257 is treated as 1.
    lua.Class<ByteUtil>("ByteUtil")
        .Static("Int2Byte", &BU::Int2Byte)
        .Static("Bytes2Int", [](const ByteArray& b, int start) { return BU::Bytes2Int(b, start); })
        .Static("Bytes2Float", [](const ByteArray& b, int start) { return BU::Bytes2Float(std::span<const uint8_t>(b), start); })
        .Static("Int2Bytes", &BU::Int2Bytes)
        .Static("Int2BytesTable", &BU::Int2BytesTable)
        .Static("Float2Bytes", &BU::Float2Bytes)
        .Static("Float2SBytes", &BU::Float2SBytes)
        // A script table is a copy on the C++ side: the filled destination is returned.
        .Static("BytesCopy",
                [](const ByteArray& src, int srcIndex, ByteArray dst, int dstIndex, int length) {
                    // dst was taken by value, so this fills the lambda's own copy and the table
                    // the script passed stays unchanged. The script has to take the result: dst =
                    // ByteUtil.BytesCopy(src, 0, dst, 0, n).
                    BU::BytesCopy(src, srcIndex, dst, dstIndex, length);
                    return dst;
                })
        .Static("CreateNewByteArray", &BU::CreateNewByteArray)
        .Static("GetBytesFromString", [](const std::string& s) { return BU::GetBytesFromString(s); })
        .Static("GetByteListFromString", [](const std::string& s) { return BU::GetByteListFromString(s); })
        // Out-parameter length: a second result.
        .Static("GetBytesFromStringToLua",
                [](const std::string& s) {
                    // Has to be a named variable, because the callee writes the length through a
                    // reference. The script receives the table first and the length second.
                    int length = 0;
                    auto t = BU::GetBytesFromStringToLua(s, length);
                    return std::make_tuple(t, length);
                })
        .Static("GetUtf_8BytesFromStringToLua",
                [](const std::string& s) {
                    int length = 0;
                    auto t = BU::GetUtf_8BytesFromStringToLua(s, length);
                    return std::make_tuple(t, length);
                })
        .Static("GetByteListOfUTF8String", [](const std::string& s) { return BU::GetByteListOfUTF8String(s); })
        .Static("GetByteListOfASCIIString", [](const std::string& s) { return BU::GetByteListOfASCIIString(s); })
        .Static("GetByteCountOfString", [](const std::string& s) { return BU::GetByteCountOfString(s); })
        .Static("GetByteCountOfByAddedString",
                [](const std::string& s, const std::string& added) { return BU::GetByteCountOfByAddedString(s, added); })
        .Static("LeftMove", &BU::LeftMove)
        .Static("RightMove", &BU::RightMove)
        .Static("GetIntTryParse", [](const std::string& s) { return BU::GetIntTryParse(s); })
        .Static("setBit", [](int b, int pos, int value) { return BU::setBit(static_cast<uint8_t>(b), pos, value); })
        .Static("Int2Binary", &BU::Int2Binary);

    // The three log calls differ only in their level. Each tests IsEnabled before it calls
    // ToFormatArgs, so a disabled log skips the conversion of its arguments.
    lua.Class<DebugUtil>("DebugUtil")
        .Static("MyLog", [](const std::string& composite, const LuaRest& args) {
            if (DebugUtil::IsEnabled()) DebugUtil::Write(engine::LogLevel::Info, composite, ToFormatArgs(args));
        })
        .Static("MyLogError", [](const std::string& composite, const LuaRest& args) {
            if (DebugUtil::IsEnabled()) DebugUtil::Write(engine::LogLevel::Error, composite, ToFormatArgs(args));
        })
        .Static("MyLogWarning", [](const std::string& composite, const LuaRest& args) {
            if (DebugUtil::IsEnabled()) DebugUtil::Write(engine::LogLevel::Warning, composite, ToFormatArgs(args));
        })
        .Static("GetLogContent", &DebugUtil::GetLogContent)
        .Static("DeleteLogFile", &DebugUtil::DeleteLogFile);
}

}  // namespace scripting
