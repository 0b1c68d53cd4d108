/*
 * Ties the body bytes to the subclass hooks: getting the body runs Parse2Bytes first, and setting
 * it runs BytesParse afterwards.
 */
#include "protocol/MessageBase.h"

#include "protocol/MessageConf.h"

namespace protocol {

MessageBase::MessageBase() : machineType(MessageConf::machineType()) {}

MessageBase::MessageBase(Bytes data) : machineType(MessageConf::machineType()), dataBytes(std::move(data)) {}

Bytes MessageBase::GetDataBytes() {
    // Without an override this changes nothing, and the stored bytes are returned.
    Parse2Bytes();
    return dataBytes;
}

void MessageBase::SetDataBytes(Bytes bytes) {
    dataBytes = std::move(bytes);
    BytesParse();
}

}  // namespace protocol
