#pragma once
// MessageBase: base of every message class.
// A request overrides Parse2Bytes and builds a fresh body on every call; a reply overrides
// BytesParse, checks the body's length before reading and leaves its fields at their defaults
// when the body is too short. machineType is the selected machine type ("selectMachineType")
// at construction.
#include "platform/engine/core/Object.h"
#include "protocol/Bytes.h"
#include "protocol/IMessage.h"

namespace protocol {

class MessageBase : public engine::Object, public IMessage {
public:
    MessageBase();
    explicit MessageBase(Bytes data);

    int machineType = 0;
    Bytes dataBytes;

    int GetMachineType() override { return machineType; }
    // Parse2Bytes, then the body.
    Bytes GetDataBytes() override;
    // Fills dataBytes from the fields; empty here, so a message without an override has no body.
    virtual void Parse2Bytes() {}
    // Fills the fields from dataBytes; empty here.
    virtual void BytesParse() {}
    // Stores the body and decodes it.
    void SetDataBytes(Bytes bytes);
};

}  // namespace protocol
