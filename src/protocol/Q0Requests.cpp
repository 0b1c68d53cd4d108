/*
 * Builds the parameter part of the Q0 command bodies. A constructor passes the message id to
 * CommandRequest and keeps the arguments in public fields; Parameters later writes those fields to
 * Params, so changes made in between are what gets sent. The order and width of the writes are the
 * wire format, and the receiver must read them the same way.
 */
#include "protocol/Q0Requests.h"

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace protocol {

Q0EyeLedRequest::Q0EyeLedRequest(int messId_, int colorType_) : CommandRequest(messId_), colorType(colorType_) {
}

void Q0EyeLedRequest::Parameters(Params& p) {
    p.B(colorType);
}

Q0FeelTouchRequest::Q0FeelTouchRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q0FeelTouchRequest::Parameters(Params& p) {
    p.B(direction);
}

Q0MicrophoneRequest::Q0MicrophoneRequest(int messId_, int time_) : CommandRequest(messId_), time(time_) {
}

void Q0MicrophoneRequest::Parameters(Params& p) {
    // One byte carries the time, so only 0 to 255 arrive unchanged; 300 would go out as 44.
    p.B(time);
}

Q0MoveRequest::Q0MoveRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q0MoveRequest::Parameters(Params& p) {
    // Direction 1 and speed 300 give 01, then 00 00 01 2C, so the body is 9 bytes with the message
    // id.
    p.B(direction);
    p.I(speed);
}

Q0NeckHorizontalMoveRequest::Q0NeckHorizontalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q0NeckHorizontalMoveRequest::Parameters(Params& p) {
    p.I(angle);
}

Q0ObstaclesDistanceRequest::Q0ObstaclesDistanceRequest(int messId_) : CommandRequest(messId_) {}

// Adds nothing, so the body is the 4-byte message id alone, the same as for Q0ObstaclesRequest;
// the class's code pair has to tell the two apart.
void Q0ObstaclesDistanceRequest::Parameters(Params& /*p*/) {}

Q0ObstaclesRequest::Q0ObstaclesRequest(int messId_) : CommandRequest(messId_) {}

void Q0ObstaclesRequest::Parameters(Params& /*p*/) {}

Q0RotateAndDelayRequest::Q0RotateAndDelayRequest(int messId_, int direction_, int speed_, int time_) : CommandRequest(messId_), direction(direction_), speed(speed_), time(time_) {
}

void Q0RotateAndDelayRequest::Parameters(Params& p) {
    // The first two writes match Q0RotateRequest; the time follows as 4 more bytes, making a
    // 13-byte body.
    p.B(direction);
    p.I(speed);
    p.I(time);
}

Q0RotateRequest::Q0RotateRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q0RotateRequest::Parameters(Params& p) {
    p.B(direction);
    p.I(speed);
}

Q0SpeakerRequest::Q0SpeakerRequest(int messId_, const std::string& fileName_) : CommandRequest(messId_), fileName(fileName_) {
    // Logs the stored name; a name assigned to the field after default construction is not logged.
    engine::Console::Info("fileName:" + fileName);
}

void Q0SpeakerRequest::Parameters(Params& p) {
    p.Ascii(fileName);
}

Q0StopMovementRequest::Q0StopMovementRequest(int messId_) : CommandRequest(messId_) {}

void Q0StopMovementRequest::Parameters(Params& /*p*/) {}

}  // namespace protocol
