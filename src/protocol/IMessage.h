#pragma once
// IMessage: what every robot message offers the framing (MessageItem).
#include "protocol/Bytes.h"

namespace protocol {

class IMessage {
public:
    virtual ~IMessage() = default;
    virtual int GetMachineType() = 0;
    // The body; empty when the message has none.
    virtual Bytes GetDataBytes() = 0;
};

}  // namespace protocol
