// Bindings of the robot protocol: the message controller, the registry, the binary writer and
// the reply messages the bus hands to the scripts (their fields, read-only).
#include "platform/script/LuaState.h"
#include "protocol/ConnectionResponses.h"
#include "protocol/FlashMessages.h"
#include "protocol/MBinaryWriter.h"
#include "protocol/MessageBase.h"
#include "protocol/MessageClass.h"
#include "protocol/MessageConf.h"
#include "protocol/MessageController.h"
#include "protocol/RunControlMessages.h"
#include "scripting/ScriptBindings.h"

namespace scripting {

using namespace protocol;

namespace {

// Turns the script's message into the interface pointer the controller takes, sharing ownership
// with the original. A nil is stopped here with an exception, so the controller is not called with
// an empty pointer.
std::shared_ptr<IMessage> AsMessage(const std::shared_ptr<MessageBase>& m) {
    if (!m) throw std::invalid_argument("a message expected, got nil");
    return m;
}

// Registers the reply classes with read-only fields: a handler can read what the robot sent but
// cannot assign to it. A field newly added to a reply stays invisible to scripts until it is
// listed here.
void BindReplies(script::LuaState& lua) {
    // Registered ahead of the classes that name it as their base; its two fields are therefore
    // common to the replies below.
    lua.Class<MessageBase>("MessageBase")
        .Field("machineType", &MessageBase::machineType, true)
        .Field("dataBytes", &MessageBase::dataBytes, true);
    lua.Class<HotspotResponse>("HotspotResponse")
        .Base<MessageBase>()
        .Field("ips", &HotspotResponse::ips, true)
        .Field("connectable", &HotspotResponse::connectable, true);
    // Has the same field names as HotspotResponse but is a separate class, so a handler can read
    // both alike.
    lua.Class<WIFIResponse>("WIFIResponse")
        .Base<MessageBase>()
        .Field("ips", &WIFIResponse::ips, true)
        .Field("connectable", &WIFIResponse::connectable, true);
    lua.Class<HeartbeatResponse>("HeartbeatResponse")
        .Base<MessageBase>()
        .Field("running", &HeartbeatResponse::running, true)
        .Field("robotVersion", &HeartbeatResponse::robotVersion, true)
        .Field("STM32Version", &HeartbeatResponse::STM32Version, true)
        .Field("protect", &HeartbeatResponse::protect, true);
    // The connection flag is called tcpConnectable here, not connectable as in the two replies
    // above, so a script cannot share that line between them.
    lua.Class<CeridaWIFIResponse>("CeridaWIFIResponse")
        .Base<MessageBase>()
        .Field("mainMachineType", &CeridaWIFIResponse::mainMachineType, true)
        .Field("expandMachineType", &CeridaWIFIResponse::expandMachineType, true)
        .Field("versionNum", &CeridaWIFIResponse::versionNum, true)
        .Field("tcpConnectable", &CeridaWIFIResponse::tcpConnectable, true)
        .Field("uniqueID", &CeridaWIFIResponse::uniqueID, true)
        .Field("ips", &CeridaWIFIResponse::ips, true)
        .Field("name", &CeridaWIFIResponse::name, true);
    // Shares STM32Version and protect with HeartbeatResponse but has no running or robotVersion; a
    // script handling both kinds must tell them apart before reading those.
    lua.Class<CeridaHeartbeatResponse>("CeridaHeartbeatResponse")
        .Base<MessageBase>()
        .Field("STM32Version", &CeridaHeartbeatResponse::STM32Version, true)
        .Field("languageType", &CeridaHeartbeatResponse::languageType, true)
        .Field("protect", &CeridaHeartbeatResponse::protect, true)
        .Field("audioCNVersion", &CeridaHeartbeatResponse::audioCNVersion, true)
        .Field("charge", &CeridaHeartbeatResponse::charge, true)
        .Field("audioENVersion", &CeridaHeartbeatResponse::audioENVersion, true);
    lua.Class<GetSTM32VersionResponse>("GetSTM32VersionResponse")
        .Base<MessageBase>()
        .Field("STM32Version", &GetSTM32VersionResponse::STM32Version, true);
    lua.Class<FormatFlashResponse>("FormatFlashResponse")
        .Base<MessageBase>()
        .Field("paramNum", &FormatFlashResponse::paramNum, true)
        .Field("size", &FormatFlashResponse::size, true);
    // Uses the same field names as FormatFlashResponse, so the class, not the fields, tells which
    // request was answered.
    lua.Class<QueryFlashSizeResponse>("QueryFlashSizeResponse")
        .Base<MessageBase>()
        .Field("paramNum", &QueryFlashSizeResponse::paramNum, true)
        .Field("size", &QueryFlashSizeResponse::size, true);
    lua.Class<QueryFilesExistResponse>("QueryFilesExistResponse")
        .Base<MessageBase>()
        .Field("fileNum", &QueryFilesExistResponse::fileNum, true)
        .Field("exists", &QueryFilesExistResponse::exists, true);
    lua.Class<NoneResponse>("NoneResponse")
        .Base<MessageBase>()
        .Field("state", &NoneResponse::state, true)
        .Field("length", &NoneResponse::length, true);
}

}  // namespace

// Binds both directions of the robot protocol: the replies scripts read, and the controller,
// registry and writer they use to build and send messages. Lambdas stand where a C++ signature
// needs adapting, such as overloaded names, byte parameters or a message that must not be nil.
void BindProtocol(script::LuaState& lua) {
    BindReplies(lua);

    // Both halves are writable, unlike the reply fields.
    lua.Class<CodePair>("CodePair").Field("first", &CodePair::first).Field("second", &CodePair::second);
    // Scripts see just the name. Otherwise the class serves as a handle, which
    // GetMessageTypeByType takes back.
    lua.Class<MessageClass>("MessageClass").Property("Name", [](const MessageClass& c) { return c.Name(); });

    // Send3Times and GetBytes pass through AsMessage like Send, so a nil message raises the same
    // error in the three of them. luaReceive and luaReceiveSpecail are writable, which lets
    // scripts install their own receivers.
    lua.Class<MessageController>("MessageController")
        .Service(&MessageController::instance)
        .Method("InitLuaMessageController", &MessageController::InitLuaMessageController)
        .Method("AddMessageType", &MessageController::AddMessageType)
        .Method("RemoveMessageType", &MessageController::RemoveMessageType)
        .Method("MessageTypeExistLua", &MessageController::MessageTypeExistLua)
        .Method("Send",
                [](MessageController& mc, const std::shared_ptr<MessageBase>& m, std::optional<int> first,
                   std::optional<int> second) {
                    // The two type codes count just as a pair. With one of them missing, the other
                    // is ignored and the message goes out through the one-argument Send. The test
                    // is for presence, not value, so a pair of 0 and 0 still selects the
                    // three-argument form.
                    if (first && second)
                        mc.Send(AsMessage(m), static_cast<uint8_t>(*first), static_cast<uint8_t>(*second));
                    else
                        mc.Send(AsMessage(m));
                })
        .Method("Send3Times", [](MessageController& mc, const std::shared_ptr<MessageBase>& m) { mc.Send3Times(AsMessage(m)); })
        .Method("SendBytes", &MessageController::SendBytes)
        .Method("SendBytesTo8686", &MessageController::SendBytesTo8686)
        .Method("GetBytes", [](MessageController& mc, const std::shared_ptr<MessageBase>& m) { return mc.GetBytes(AsMessage(m)); })
        .Method("Receive", [](MessageController& mc, Bytes bytes) { mc.Receive(std::move(bytes)); })
        .Method("InitScreen", &MessageController::InitScreen)
        .Method("CloseScreen", &MessageController::CloseScreen)
        .Method("ReceiveScreen", &MessageController::ReceiveScreen)
        .Field("luaReceive", &MessageController::luaReceive)
        .Field("luaReceiveSpecail", &MessageController::luaReceiveSpecail);

    // The static properties carry setters, so assigning machineType or LessonIndex runs the C++
    // function. The messages and messageSendTimes fields have none: a script's assignment reaches
    // the registry's members directly.
    lua.Class<MessageConf>("MessageConf")
        .Service(&MessageConf::instance)
        .Method("GetTypeByMessageType",
                [](MessageConf& c, int first, int second) {
                    // Lua numbers arrive as int and are narrowed to a byte, keeping the low eight
                    // bits: 258 looks up the same entry as 2. Callers should stay within 0 to 255.
                    return c.GetTypeByMessageType(static_cast<uint8_t>(first), static_cast<uint8_t>(second));
                })
        .Method("GetMessageTypeByType", [](MessageConf& c, const MessageClass* t) { return c.GetMessageTypeByType(t); })
        .Method("GetSendTimesByMessageType",
                [](MessageConf& c, int first, int second) {
                    // Narrowed the same way as in GetTypeByMessageType, so one pair of numbers
                    // addresses the same key in both lookups.
                    return c.GetSendTimesByMessageType(static_cast<uint8_t>(first), static_cast<uint8_t>(second));
                })
        .StaticProperty("machineType", &MessageConf::machineType, &MessageConf::SetMachineType)
        .StaticProperty("LessonIndex", &MessageConf::LessonIndex, &MessageConf::SetLessonIndex)
        .StaticProperty("LessonInRobotType", &MessageConf::LessonInRobotType, &MessageConf::SetLessonInRobotType)
        .StaticProperty("lastMachineIndex", &MessageConf::lastMachineIndex, &MessageConf::SetLastMachineIndex)
        .Field("messages", &MessageConf::messages)
        .Field("messageSendTimes", &MessageConf::messageSendTimes);

    // The one class in these protocol bindings with a constructor: scripts create their own
    // writer, fill it and take the bytes with ToArray. WriteByte keeps the low eight bits of its
    // number, so 255 and -1 write the same byte.
    lua.Class<MBinaryWriter>("MBinaryWriter")
        .Constructor<>()
        .Method("Clear", &MBinaryWriter::Clear)
        .Method("ToArray", &MBinaryWriter::ToArray)
        .Method("WriteByte", [](MBinaryWriter& w, int v) { w.WriteByte(static_cast<uint8_t>(v)); })
        .Method("WriteInt", &MBinaryWriter::WriteInt)
        .Method("WriteFloat", &MBinaryWriter::WriteFloat)
        .Method("WriteStringC", [](MBinaryWriter& w, const std::string& s) { w.WriteStringC(s); })
        .Method("Close", &MBinaryWriter::Close);
}

}  // namespace scripting
