/*
 * Converts run control and generic messages between fields and big-endian bodies, with the parsing
 * methods checking the size before they read, so a short body leaves the fields as they were.
 */
#include "protocol/RunControlMessages.h"

#include "platform/engine/core/Console.h"
#include "protocol/BodyReader.h"
#include "protocol/MBinaryWriter.h"
#include "shell/DebugUtil.h"

namespace protocol {

void StopExecution::Parse2Bytes() {
    MBinaryWriter w;
    w.WriteInt32BigEndian(messId);
    dataBytes = w.ToArray();
}

bool StopExecution::DecodeBody(const Bytes& body) {
    // Bytes after the fourth are ignored, so a longer body is accepted too.
    if (body.size() < 4) return false;
    messId = BodyReader(body).I32(0);
    return true;
}

void ScratchReceive::BytesParse() {
    BodyReader r(dataBytes);
    if (r.Has(8)) {
        messID = r.I32(0);
        value = r.I32(4);
    }
    // Runs for short bodies as well, and then logs the values held before the call.
    engine::Console::Info(
        shell::DebugUtil::Format("[HOLM][ScratchReceive::BytesParse][messID:{0}, value:{1}]", messID, value));
}

Bytes ScratchReceive::EncodeBody() const {
    MBinaryWriter w;
    w.WriteInt32BigEndian(messID);
    w.WriteInt32BigEndian(value);
    return w.ToArray();
}

void NoneRequest::Parse2Bytes() { dataBytes = {none}; }

void NoneResponse::Parse2Bytes() {
    MBinaryWriter w;
    w.WriteByte(0x01);
    w.WriteInt32BigEndian(length);
    dataBytes = w.ToArray();
}

void NoneResponse::BytesParse() {
    BodyReader r(dataBytes);
    if (!r.Has(5)) return;
    state = r.U8(0);
    length = r.I32(1);
}

}  // namespace protocol
