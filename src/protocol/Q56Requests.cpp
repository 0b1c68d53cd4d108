#include "protocol/Q56Requests.h"

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace protocol {

Q56AspirationStartRequest::Q56AspirationStartRequest(int messId_, int power_) : CommandRequest(messId_), power(power_) {
}

void Q56AspirationStartRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, power);
}

bool Q56AspirationStartRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(power)) return false;
    return r.AtEnd();
}

Q56AspirationStopRequest::Q56AspirationStopRequest(int messId_) : CommandRequest(messId_) {}

void Q56AspirationStopRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q56AspirationStopRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

}  // namespace protocol
