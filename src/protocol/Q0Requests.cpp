#include "protocol/Q0Requests.h"

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace protocol {

Q0EyeLedRequest::Q0EyeLedRequest(int messId_, int colorType_) : CommandRequest(messId_), colorType(colorType_) {
}

void Q0EyeLedRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, colorType);
}

bool Q0EyeLedRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(colorType)) return false;
    return r.AtEnd();
}

Q0FeelTouchRequest::Q0FeelTouchRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q0FeelTouchRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
}

bool Q0FeelTouchRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    return r.AtEnd();
}

Q0MicrophoneRequest::Q0MicrophoneRequest(int messId_, int time_) : CommandRequest(messId_), time(time_) {
}

void Q0MicrophoneRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, time);
}

bool Q0MicrophoneRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(time)) return false;
    return r.AtEnd();
}

Q0MoveRequest::Q0MoveRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q0MoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
}

bool Q0MoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    return r.AtEnd();
}

Q0NeckHorizontalMoveRequest::Q0NeckHorizontalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q0NeckHorizontalMoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, angle);
}

bool Q0NeckHorizontalMoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(angle)) return false;
    return r.AtEnd();
}

Q0ObstaclesDistanceRequest::Q0ObstaclesDistanceRequest(int messId_) : CommandRequest(messId_) {}

void Q0ObstaclesDistanceRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q0ObstaclesDistanceRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q0ObstaclesRequest::Q0ObstaclesRequest(int messId_) : CommandRequest(messId_) {}

void Q0ObstaclesRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q0ObstaclesRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q0RotateAndDelayRequest::Q0RotateAndDelayRequest(int messId_, int direction_, int speed_, int time_) : CommandRequest(messId_), direction(direction_), speed(speed_), time(time_) {
}

void Q0RotateAndDelayRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
    WriteI(w, time);
}

bool Q0RotateAndDelayRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    if (!r.ReadI(time)) return false;
    return r.AtEnd();
}

Q0RotateRequest::Q0RotateRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q0RotateRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
}

bool Q0RotateRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    return r.AtEnd();
}

Q0SpeakerRequest::Q0SpeakerRequest(int messId_, const std::string& fileName_) : CommandRequest(messId_), fileName(fileName_) {
    engine::Console::Info("fileName:" + fileName);
}

void Q0SpeakerRequest::WriteParameters(MBinaryWriter& w) const {
    WriteAscii(w, fileName);
}

bool Q0SpeakerRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    r.ReadRest(fileName);
    return r.AtEnd();
}

Q0StopMovementRequest::Q0StopMovementRequest(int messId_) : CommandRequest(messId_) {}

void Q0StopMovementRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q0StopMovementRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

}  // namespace protocol
