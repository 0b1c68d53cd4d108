#pragma once
// Command requests of the Q56 family. Body: messId (4, big-endian), then each parameter in
// field order: B one byte (low 8 bits), I 4 bytes big-endian, fileName ASCII, content UTF-8.
// Every class follows the one rule of CommandRequest.
#include <string>

#include "protocol/CommandRequest.h"

namespace protocol {

// Parameters: power I.
class Q56AspirationStartRequest : public CommandRequest {
public:
    int power = 0;

    Q56AspirationStartRequest() = default;
    Q56AspirationStartRequest(int messId, int power);
    void SetPower(int value) { power = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q56AspirationStopRequest : public CommandRequest {
public:

    Q56AspirationStopRequest() = default;
    explicit Q56AspirationStopRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

}  // namespace protocol
