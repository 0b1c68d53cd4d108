/*
 * Implements two commands that differ only in parameters: starting adds power as an integer after
 * the message id, while stopping adds nothing.
 */
#include "protocol/Q56Requests.h"

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace protocol {

Q56AspirationStartRequest::Q56AspirationStartRequest(int messId_, int power_) : CommandRequest(messId_), power(power_) {
}

void Q56AspirationStartRequest::Parameters(Params& p) {
    p.I(power);
}

Q56AspirationStopRequest::Q56AspirationStopRequest(int messId_) : CommandRequest(messId_) {}

void Q56AspirationStopRequest::Parameters(Params& /*p*/) {}

}  // namespace protocol
