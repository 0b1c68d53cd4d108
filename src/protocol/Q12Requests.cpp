#include "protocol/Q12Requests.h"

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace protocol {

Q12BottomLedRequest::Q12BottomLedRequest(int messId_, int colorType_, int waveType_) : CommandRequest(messId_), colorType(colorType_), waveType(waveType_) {
}

void Q12BottomLedRequest::Parameters(Params& p) {
    // Colour goes before wave type, one byte each: colour 2 and wave 1 give 02 01.
    // Q12NeckLedRequest has the same layout, so swapping the two writes would exchange the
    // meanings on the receiving side.
    p.B(colorType);
    p.B(waveType);
}

Q12DanglingRequest::Q12DanglingRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q12DanglingRequest::Parameters(Params& p) {
    p.B(direction);
}

Q12EyeLedRequest::Q12EyeLedRequest(int messId_, int colorType_) : CommandRequest(messId_), colorType(colorType_) {
}

void Q12EyeLedRequest::Parameters(Params& p) {
    p.B(colorType);
}

Q12MicrophoneRequest::Q12MicrophoneRequest(int messId_, int time_) : CommandRequest(messId_), time(time_) {
}

void Q12MicrophoneRequest::Parameters(Params& p) {
    // Sent as a single byte, unlike the 4-byte time of Q12RotateAndDelayRequest.
    p.B(time);
}

Q12MoveRequest::Q12MoveRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q12MoveRequest::Parameters(Params& p) {
    p.B(direction);
    p.I(speed);
}

Q12NeckHorizontalMoveRequest::Q12NeckHorizontalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q12NeckHorizontalMoveRequest::Parameters(Params& p) {
    // Four bytes keep the sign and angles above 255: -30 goes out as FF FF FF E2.
    p.I(angle);
}

Q12NeckLedRequest::Q12NeckLedRequest(int messId_, int colorType_, int waveType_) : CommandRequest(messId_), colorType(colorType_), waveType(waveType_) {
}

void Q12NeckLedRequest::Parameters(Params& p) {
    p.B(colorType);
    p.B(waveType);
}

Q12NeckVerticalMoveRequest::Q12NeckVerticalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q12NeckVerticalMoveRequest::Parameters(Params& p) {
    p.I(angle);
}

Q12ObstaclesDistanceRequest::Q12ObstaclesDistanceRequest(int messId_) : CommandRequest(messId_) {}

// The override must exist even with no parameters to write; the body is then just the message id.
void Q12ObstaclesDistanceRequest::Parameters(Params& /*p*/) {}

Q12ObstaclesRequest::Q12ObstaclesRequest(int messId_) : CommandRequest(messId_) {}

void Q12ObstaclesRequest::Parameters(Params& /*p*/) {}

Q12RotateAndDelayRequest::Q12RotateAndDelayRequest(int messId_, int direction_, int speed_, int time_) : CommandRequest(messId_), direction(direction_), speed(speed_), time(time_) {
}

void Q12RotateAndDelayRequest::Parameters(Params& p) {
    // Direction 2, speed 100 and time 1000 give 02, 00 00 00 64, 00 00 03 E8. The fields have no
    // separators, so a changed width would shift the ones after it.
    p.B(direction);
    p.I(speed);
    p.I(time);
}

Q12RotateRequest::Q12RotateRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q12RotateRequest::Parameters(Params& p) {
    p.B(direction);
    p.I(speed);
}

Q12SpeakerRequest::Q12SpeakerRequest(int messId_, const std::string& fileName_) : CommandRequest(messId_), fileName(fileName_) {
    engine::Console::Info("fileName:" + fileName);
}

void Q12SpeakerRequest::Parameters(Params& p) {
    // The name is the sole parameter, so the body length varies with it.
    p.Ascii(fileName);
}

Q12StopMovementRequest::Q12StopMovementRequest(int messId_) : CommandRequest(messId_) {}

void Q12StopMovementRequest::Parameters(Params& /*p*/) {}

}  // namespace protocol
