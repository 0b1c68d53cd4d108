#include "protocol/Q3456Requests.h"

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace protocol {

Q3456BottomLedRequest::Q3456BottomLedRequest(int messId_, int colorType_, int waveType_) : CommandRequest(messId_), colorType(colorType_), waveType(waveType_) {
}

void Q3456BottomLedRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, colorType);
    WriteB(w, waveType);
}

bool Q3456BottomLedRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(colorType)) return false;
    if (!r.ReadB(waveType)) return false;
    return r.AtEnd();
}

Q3456CheckCompassRequest::Q3456CheckCompassRequest(int messId_) : CommandRequest(messId_) {}

void Q3456CheckCompassRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q3456CheckCompassRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q3456ClockResetRequest::Q3456ClockResetRequest(int messId_) : CommandRequest(messId_) {}

void Q3456ClockResetRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q3456ClockResetRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q3456CollisionRequest::Q3456CollisionRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456CollisionRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
}

bool Q3456CollisionRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    return r.AtEnd();
}

Q3456CompassAngleRequest::Q3456CompassAngleRequest(int messId_) : CommandRequest(messId_) {}

void Q3456CompassAngleRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q3456CompassAngleRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q3456DanglingRequest::Q3456DanglingRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456DanglingRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
}

bool Q3456DanglingRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    return r.AtEnd();
}

Q3456EyeLedRequest::Q3456EyeLedRequest(int messId_, int colorType_) : CommandRequest(messId_), colorType(colorType_) {
}

void Q3456EyeLedRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, colorType);
}

bool Q3456EyeLedRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(colorType)) return false;
    return r.AtEnd();
}

Q3456FeelTouchRequest::Q3456FeelTouchRequest(int messId_) : CommandRequest(messId_) {}

void Q3456FeelTouchRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q3456FeelTouchRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q3456GreyRequest::Q3456GreyRequest(int messId_, int index_) : CommandRequest(messId_), index(index_) {
}

void Q3456GreyRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, index);
}

bool Q3456GreyRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(index)) return false;
    return r.AtEnd();
}

Q3456GyroRequest::Q3456GyroRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456GyroRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
}

bool Q3456GyroRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    return r.AtEnd();
}

Q3456MicrophoneRequest::Q3456MicrophoneRequest(int messId_, int time_) : CommandRequest(messId_), time(time_) {
}

void Q3456MicrophoneRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, time);
}

bool Q3456MicrophoneRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(time)) return false;
    return r.AtEnd();
}

Q3456MoveRequest::Q3456MoveRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q3456MoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
}

bool Q3456MoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    return r.AtEnd();
}

Q3456NeckHorizontalMoveRequest::Q3456NeckHorizontalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q3456NeckHorizontalMoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, angle);
}

bool Q3456NeckHorizontalMoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(angle)) return false;
    return r.AtEnd();
}

Q3456NeckLedRequest::Q3456NeckLedRequest(int messId_, int colorType_, int waveType_) : CommandRequest(messId_), colorType(colorType_), waveType(waveType_) {
}

void Q3456NeckLedRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, colorType);
    WriteB(w, waveType);
}

bool Q3456NeckLedRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(colorType)) return false;
    if (!r.ReadB(waveType)) return false;
    return r.AtEnd();
}

Q3456NeckVerticalMoveRequest::Q3456NeckVerticalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q3456NeckVerticalMoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, angle);
}

bool Q3456NeckVerticalMoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(angle)) return false;
    return r.AtEnd();
}

Q3456ObstaclesDistanceRequest::Q3456ObstaclesDistanceRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456ObstaclesDistanceRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
}

bool Q3456ObstaclesDistanceRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    return r.AtEnd();
}

Q3456ObstaclesRequest::Q3456ObstaclesRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456ObstaclesRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
}

bool Q3456ObstaclesRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    return r.AtEnd();
}

Q3456RotateAndDelayRequest::Q3456RotateAndDelayRequest(int messId_, int direction_, int speed_, int time_) : CommandRequest(messId_), direction(direction_), speed(speed_), time(time_) {
}

void Q3456RotateAndDelayRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
    WriteI(w, time);
}

bool Q3456RotateAndDelayRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    if (!r.ReadI(time)) return false;
    return r.AtEnd();
}

Q3456RotateRequest::Q3456RotateRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
    engine::Console::Info(shell::DebugUtil::Format("_speed:{0}", speed));
}

void Q3456RotateRequest::SetSpeed(int value) {
    speed = value;
    engine::Console::Info(shell::DebugUtil::Format("_speed:{0}", speed));
}

void Q3456RotateRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, direction);
    WriteI(w, speed);
}

bool Q3456RotateRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(direction)) return false;
    if (!r.ReadI(speed)) return false;
    return r.AtEnd();
}

Q3456ShowRequest::Q3456ShowRequest(int messId_, const std::string& content_) : CommandRequest(messId_), content(content_) {
}

void Q3456ShowRequest::WriteParameters(MBinaryWriter& w) const {
    WriteUtf8(w, content);
}

bool Q3456ShowRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    r.ReadRest(content);
    return r.AtEnd();
}

Q3456SpeakerAnimalRequest::Q3456SpeakerAnimalRequest(int messId_, int voiceType_) : CommandRequest(messId_), voiceType(voiceType_) {
}

void Q3456SpeakerAnimalRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, voiceType);
}

bool Q3456SpeakerAnimalRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(voiceType)) return false;
    return r.AtEnd();
}

Q3456SpeakerInstrumentsRequest::Q3456SpeakerInstrumentsRequest(int messId_, int voiceType_) : CommandRequest(messId_), voiceType(voiceType_) {
}

void Q3456SpeakerInstrumentsRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, voiceType);
}

bool Q3456SpeakerInstrumentsRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(voiceType)) return false;
    return r.AtEnd();
}

Q3456SpeakerIntroductionRequest::Q3456SpeakerIntroductionRequest(int messId_, int voiceType_) : CommandRequest(messId_), voiceType(voiceType_) {
}

void Q3456SpeakerIntroductionRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, voiceType);
}

bool Q3456SpeakerIntroductionRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(voiceType)) return false;
    return r.AtEnd();
}

Q3456StopMovementRequest::Q3456StopMovementRequest(int messId_) : CommandRequest(messId_) {}

void Q3456StopMovementRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q3456StopMovementRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q3456StopPlayRequest::Q3456StopPlayRequest(int messId_) : CommandRequest(messId_) {}

void Q3456StopPlayRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q3456StopPlayRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q3456SystemTimeRequest::Q3456SystemTimeRequest(int messId_) : CommandRequest(messId_) {}

void Q3456SystemTimeRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q3456SystemTimeRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q3456TakePhotoRequest::Q3456TakePhotoRequest(int messId_) : CommandRequest(messId_) {}

void Q3456TakePhotoRequest::WriteParameters(MBinaryWriter& /*w*/) const {
}

bool Q3456TakePhotoRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    return r.AtEnd();
}

Q3456WheelLedRequest::Q3456WheelLedRequest(int messId_, int ledColor_, int waveType_) : CommandRequest(messId_), colorType(ledColor_), waveType(waveType_) {
}

void Q3456WheelLedRequest::WriteParameters(MBinaryWriter& w) const {
    WriteB(w, colorType);
    WriteB(w, waveType);
}

bool Q3456WheelLedRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadB(colorType)) return false;
    if (!r.ReadB(waveType)) return false;
    return r.AtEnd();
}

Q3456WheelMoveRequest::Q3456WheelMoveRequest(int messId_, int leftSpeed_, int rightSpeed_) : CommandRequest(messId_), leftSpeed(leftSpeed_), rightSpeed(rightSpeed_) {
}

void Q3456WheelMoveRequest::WriteParameters(MBinaryWriter& w) const {
    WriteI(w, leftSpeed);
    WriteI(w, rightSpeed);
}

bool Q3456WheelMoveRequest::DecodeBody(const Bytes& body) {
    CommandReader r(body);
    if (!r.ReadMessId(messId)) return false;
    if (!r.ReadI(leftSpeed)) return false;
    if (!r.ReadI(rightSpeed)) return false;
    return r.AtEnd();
}

}  // namespace protocol
