#include "protocol/Q12Requests.h"

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace protocol {

Q12BottomLedRequest::Q12BottomLedRequest(int messId_, int colorType_, int waveType_) : CommandRequest(messId_), colorType(colorType_), waveType(waveType_) {
}

void Q12BottomLedRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, colorType);
    WriteB(w, waveType);
}

bool Q12BottomLedRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(colorType)) return false;
    if (!r.ReadB(waveType)) return false;
    return r.AtEnd();
}

Q12DanglingRequest::Q12DanglingRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q12DanglingRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
}

bool Q12DanglingRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    return r.AtEnd();
}

Q12EyeLedRequest::Q12EyeLedRequest(int messId_, int colorType_) : CommandRequest(messId_), colorType(colorType_) {
}

void Q12EyeLedRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, colorType);
}

bool Q12EyeLedRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(colorType)) return false;
    return r.AtEnd();
}

Q12MicrophoneRequest::Q12MicrophoneRequest(int messId_, int time_) : CommandRequest(messId_), time(time_) {
}

void Q12MicrophoneRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, time);
}

bool Q12MicrophoneRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(time)) return false;
    return r.AtEnd();
}

Q12MoveRequest::Q12MoveRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q12MoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
}

bool Q12MoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    return r.AtEnd();
}

Q12NeckHorizontalMoveRequest::Q12NeckHorizontalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q12NeckHorizontalMoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, angle);
}

bool Q12NeckHorizontalMoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(angle)) return false;
    return r.AtEnd();
}

Q12NeckLedRequest::Q12NeckLedRequest(int messId_, int colorType_, int waveType_) : CommandRequest(messId_), colorType(colorType_), waveType(waveType_) {
}

void Q12NeckLedRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, colorType);
    WriteB(w, waveType);
}

bool Q12NeckLedRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(colorType)) return false;
    if (!r.ReadB(waveType)) return false;
    return r.AtEnd();
}

Q12NeckVerticalMoveRequest::Q12NeckVerticalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q12NeckVerticalMoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, angle);
}

bool Q12NeckVerticalMoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(angle)) return false;
    return r.AtEnd();
}

Q12ObstaclesDistanceRequest::Q12ObstaclesDistanceRequest(int messId_) : CommandRequest(messId_) {}

void Q12ObstaclesDistanceRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q12ObstaclesDistanceRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q12ObstaclesRequest::Q12ObstaclesRequest(int messId_) : CommandRequest(messId_) {}

void Q12ObstaclesRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q12ObstaclesRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q12RotateAndDelayRequest::Q12RotateAndDelayRequest(int messId_, int direction_, int speed_, int time_) : CommandRequest(messId_), direction(direction_), speed(speed_), time(time_) {
}

void Q12RotateAndDelayRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
    WriteI(w, time);
}

bool Q12RotateAndDelayRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    if (!r.ReadI(time)) return false;
    return r.AtEnd();
}

Q12RotateRequest::Q12RotateRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q12RotateRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
}

bool Q12RotateRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    return r.AtEnd();
}

Q12SpeakerRequest::Q12SpeakerRequest(int messId_, const std::string& fileName_) : CommandRequest(messId_), fileName(fileName_) {
    engine::Console::Info("fileName:" + fileName);
}

void Q12SpeakerRequest::WriteParameters(MBinaryWriter& w) const {
    WriteAscii(w, fileName);
}

bool Q12SpeakerRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    r.ReadRest(fileName);
    return r.AtEnd();
}

Q12StopMovementRequest::Q12StopMovementRequest(int messId_) : CommandRequest(messId_) {}

void Q12StopMovementRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q12StopMovementRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

}  // namespace protocol
