// links: botblocks_protocol
// Received robot frames are outside input: every reply class, every request's DecodeBody,
// MBinaryReader.ReadStringC and the pairs file parser must take any bytes without reading past
// them or crashing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/core/Console.h"
#include "platform/engine/store/PlayerPrefs.h"
#include "protocol/MBinaryReader.h"
#include "protocol/MessageClass.h"
#include "protocol/MessagePairs.h"
#include "protocol/Messages.h"

// Runs once before the first input and sets up what every later input shares: settings kept in
// memory, console output off, and the message classes registered ahead of the walk over
// MessageClass::All().
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::PlayerPrefs::SetStore(std::make_shared<engine::MemorySettingsStore>());
    engine::Console::SetEnabled(false);
    protocol::RegisterMessageClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace protocol;
    Bytes bytes(data, data + size);
    for (MessageType t : MessageClass::All()) {
        auto m = std::dynamic_pointer_cast<MessageBase>(t->Create());
        // An object that is not a MessageBase casts to null and is skipped.
        if (!m) continue;
        m->SetDataBytes(bytes);
        // Command requests go through two decoders, SetDataBytes and then DecodeBody, on the same
        // object.
        if (auto* c = dynamic_cast<CommandRequest*>(m.get())) (void)c->DecodeBody(bytes);
    }
    // Called on concrete types, so these run whatever the registry holds.
    HotspotRequest().DecodeBody(bytes);
    WIFIRequest().DecodeBody(bytes);
    ConnectRequest().DecodeBody(bytes);
    HeartbeatRequest().DecodeBody(bytes);
    CeridaHeartbeatRequest().DecodeBody(bytes);
    CeridaWIFIRequest().DecodeBody(bytes);
    QueryFilesExistRequest().DecodeBody(bytes);
    SetFSVersion().DecodeBody(bytes);
    StopExecution().DecodeBody(bytes);

    // Ends only because ReadStringC uses up at least one byte per call; a call that used none
    // would hang here.
    MBinaryReader r(bytes);
    while (r.Remaining() > 0) (void)r.ReadStringC();
    (void)MessagePairs::Parse(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
