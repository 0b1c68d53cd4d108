/*
 * Builds the parameter part of the Q3456 command bodies, from fields that stay editable until
 * Parameters writes them. The layouts are not interchangeable with those of the Q0 and Q12
 * families: some commands of similar name carry other parameters or widths here. Single-byte
 * values suit small codes such as directions and colours, while speeds, angles, times and indexes
 * take 4 bytes. A change to a Parameters method changes the wire format and must be matched by
 * whatever reads the frames.
 */
#include "protocol/Q3456Requests.h"

#include "platform/engine/core/Console.h"
#include "shell/DebugUtil.h"

namespace protocol {

Q3456BottomLedRequest::Q3456BottomLedRequest(int messId_, int colorType_, int waveType_) : CommandRequest(messId_), colorType(colorType_), waveType(waveType_) {
}

void Q3456BottomLedRequest::Parameters(Params& p) {
    // Same two-byte layout as the neck and wheel LED requests: colour first, then wave type.
    p.B(colorType);
    p.B(waveType);
}

Q3456CheckCompassRequest::Q3456CheckCompassRequest(int messId_) : CommandRequest(messId_) {}

// No arguments: the command is expressed by its class, and the body holds only the message id.
void Q3456CheckCompassRequest::Parameters(Params& /*p*/) {}

Q3456ClockResetRequest::Q3456ClockResetRequest(int messId_) : CommandRequest(messId_) {}

void Q3456ClockResetRequest::Parameters(Params& /*p*/) {}

Q3456CollisionRequest::Q3456CollisionRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456CollisionRequest::Parameters(Params& p) {
    p.B(direction);
}

Q3456CompassAngleRequest::Q3456CompassAngleRequest(int messId_) : CommandRequest(messId_) {}

void Q3456CompassAngleRequest::Parameters(Params& /*p*/) {}

Q3456DanglingRequest::Q3456DanglingRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456DanglingRequest::Parameters(Params& p) {
    p.B(direction);
}

Q3456EyeLedRequest::Q3456EyeLedRequest(int messId_, int colorType_) : CommandRequest(messId_), colorType(colorType_) {
}

void Q3456EyeLedRequest::Parameters(Params& p) {
    p.B(colorType);
}

Q3456FeelTouchRequest::Q3456FeelTouchRequest(int messId_) : CommandRequest(messId_) {}

// Carries no direction, whereas Q0FeelTouchRequest sends one byte for it.
void Q3456FeelTouchRequest::Parameters(Params& /*p*/) {}

Q3456GreyRequest::Q3456GreyRequest(int messId_, int index_) : CommandRequest(messId_), index(index_) {
}

void Q3456GreyRequest::Parameters(Params& p) {
    // The index takes 4 bytes although the other one-parameter sensor requests here send a single
    // byte; index 2 goes out as 00 00 00 02.
    p.I(index);
}

Q3456GyroRequest::Q3456GyroRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456GyroRequest::Parameters(Params& p) {
    p.B(direction);
}

Q3456MicrophoneRequest::Q3456MicrophoneRequest(int messId_, int time_) : CommandRequest(messId_), time(time_) {
}

void Q3456MicrophoneRequest::Parameters(Params& p) {
    // Four bytes here, against one in the Q0 and Q12 microphone requests, so a time of 300 arrives
    // whole as 00 00 01 2C.
    p.I(time);
}

Q3456MoveRequest::Q3456MoveRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
}

void Q3456MoveRequest::Parameters(Params& p) {
    p.B(direction);
    p.I(speed);
}

Q3456NeckHorizontalMoveRequest::Q3456NeckHorizontalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q3456NeckHorizontalMoveRequest::Parameters(Params& p) {
    // Sent as a signed 32-bit value, so negative angles survive: -45 becomes FF FF FF D3.
    p.I(angle);
}

Q3456NeckLedRequest::Q3456NeckLedRequest(int messId_, int colorType_, int waveType_) : CommandRequest(messId_), colorType(colorType_), waveType(waveType_) {
}

void Q3456NeckLedRequest::Parameters(Params& p) {
    p.B(colorType);
    p.B(waveType);
}

Q3456NeckVerticalMoveRequest::Q3456NeckVerticalMoveRequest(int messId_, int angle_) : CommandRequest(messId_), angle(angle_) {
}

void Q3456NeckVerticalMoveRequest::Parameters(Params& p) {
    p.I(angle);
}

Q3456ObstaclesDistanceRequest::Q3456ObstaclesDistanceRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456ObstaclesDistanceRequest::Parameters(Params& p) {
    // Here the direction is part of the request; Q12ObstaclesDistanceRequest sends none.
    p.B(direction);
}

Q3456ObstaclesRequest::Q3456ObstaclesRequest(int messId_, int direction_) : CommandRequest(messId_), direction(direction_) {
}

void Q3456ObstaclesRequest::Parameters(Params& p) {
    p.B(direction);
}

Q3456RotateAndDelayRequest::Q3456RotateAndDelayRequest(int messId_, int direction_, int speed_, int time_) : CommandRequest(messId_), direction(direction_), speed(speed_), time(time_) {
}

void Q3456RotateAndDelayRequest::Parameters(Params& p) {
    // The order is fixed as direction, speed, time: 1 + 4 + 4 bytes after the message id.
    p.B(direction);
    p.I(speed);
    p.I(time);
}

Q3456RotateRequest::Q3456RotateRequest(int messId_, int direction_, int speed_) : CommandRequest(messId_), direction(direction_), speed(speed_) {
    // Logs the member, which the initializer list has already set. The other constructors in this
    // family log nothing.
    engine::Console::Info(shell::DebugUtil::Format("_speed:{0}", speed));
}

// Stores the speed before logging it, so the log shows the value that Parameters will send.
// Writing the public field directly has the same effect on the frame but leaves no log line.
void Q3456RotateRequest::SetSpeed(int value) {
    speed = value;
    engine::Console::Info(shell::DebugUtil::Format("_speed:{0}", speed));
}

void Q3456RotateRequest::Parameters(Params& p) {
    p.B(direction);
    p.I(speed);
}

Q3456ShowRequest::Q3456ShowRequest(int messId_, const std::string& content_) : CommandRequest(messId_), content(content_) {
}

void Q3456ShowRequest::Parameters(Params& p) {
    // UTF-8 lets the text hold characters outside ASCII, which the file names of the speaker
    // requests cannot. The byte count may then exceed the character count: "é" takes two bytes.
    p.Utf8(content);
}

Q3456SpeakerAnimalRequest::Q3456SpeakerAnimalRequest(int messId_, int voiceType_) : CommandRequest(messId_), voiceType(voiceType_) {
}

void Q3456SpeakerAnimalRequest::Parameters(Params& p) {
    // The animal, instrument and introduction requests all send one voiceType byte, so the same
    // number can stand in each of them and only the class's code pair separates the commands.
    p.B(voiceType);
}

Q3456SpeakerInstrumentsRequest::Q3456SpeakerInstrumentsRequest(int messId_, int voiceType_) : CommandRequest(messId_), voiceType(voiceType_) {
}

void Q3456SpeakerInstrumentsRequest::Parameters(Params& p) {
    p.B(voiceType);
}

Q3456SpeakerIntroductionRequest::Q3456SpeakerIntroductionRequest(int messId_, int voiceType_) : CommandRequest(messId_), voiceType(voiceType_) {
}

void Q3456SpeakerIntroductionRequest::Parameters(Params& p) {
    p.B(voiceType);
}

Q3456StopMovementRequest::Q3456StopMovementRequest(int messId_) : CommandRequest(messId_) {}

void Q3456StopMovementRequest::Parameters(Params& /*p*/) {}

Q3456StopPlayRequest::Q3456StopPlayRequest(int messId_) : CommandRequest(messId_) {}

// Like the stop-movement request it has an empty parameter part, so the two differ only by class
// and code pair, not by body layout.
void Q3456StopPlayRequest::Parameters(Params& /*p*/) {}

Q3456SystemTimeRequest::Q3456SystemTimeRequest(int messId_) : CommandRequest(messId_) {}

void Q3456SystemTimeRequest::Parameters(Params& /*p*/) {}

Q3456TakePhotoRequest::Q3456TakePhotoRequest(int messId_) : CommandRequest(messId_) {}

void Q3456TakePhotoRequest::Parameters(Params& /*p*/) {}

// The ledColor_ argument fills colorType, the field name shared with the other LED requests.
Q3456WheelLedRequest::Q3456WheelLedRequest(int messId_, int ledColor_, int waveType_) : CommandRequest(messId_), colorType(ledColor_), waveType(waveType_) {
}

void Q3456WheelLedRequest::Parameters(Params& p) {
    p.B(colorType);
    p.B(waveType);
}

Q3456WheelMoveRequest::Q3456WheelMoveRequest(int messId_, int leftSpeed_, int rightSpeed_) : CommandRequest(messId_), leftSpeed(leftSpeed_), rightSpeed(rightSpeed_) {
}

void Q3456WheelMoveRequest::Parameters(Params& p) {
    // Left goes before right, and both are signed: 100 and -100 give 00 00 00 64, then FF FF FF
    // 9C. Both have the same width, so swapping the writes would keep the body length and exchange
    // the wheels unnoticed.
    p.I(leftSpeed);
    p.I(rightSpeed);
}

}  // namespace protocol
