/*
 * Defines a family of command messages as value holders: a caller fills the fields through a
 * constructor, a setter or direct assignment, and the Parameters override hands them to a Params
 * object in wire order. That hook is protected, so code outside the hierarchy reaches it only
 * through the CommandRequest base. The inline setters store what they get without checking or
 * clamping, so a number wider than its wire slot loses its upper bits when the body is written.
 * Field values must therefore be in range and final before encoding starts.
 */
#pragma once
// Command requests of the Q3456 family. Body: messId (4, big-endian), then each parameter in
// field order: B one byte (low 8 bits), I 4 bytes big-endian, fileName ASCII, content UTF-8.
// Every class follows the one rule of CommandRequest.
#include <string>

#include "protocol/CommandRequest.h"

namespace protocol {

// Parameters: colorType B waveType B.
class Q3456BottomLedRequest : public CommandRequest {
public:
    // Held as int but sent as one byte, so only the low 8 bits survive: 256 (0x100) goes out as 00
    // and 300 (0x12C) as 2C.
    int colorType = 0;
    int waveType = 0;

    // Passes no messId to the base and leaves both parameters at 0; they still take up two zero
    // bytes in the body rather than being left out.
    Q3456BottomLedRequest() = default;
    Q3456BottomLedRequest(int messId, int colorType, int waveType);
    void SetBottomColor(int value) { colorType = value; }
    void SetBottomWaveType(int value) { waveType = value; }

protected:
    // The body is 6 bytes: messId at 0 to 3, colorType at 4, waveType at 5. Handing the two over
    // in the other order would swap them without changing the size, so nothing would flag it.
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q3456CheckCompassRequest : public CommandRequest {
public:

    Q3456CheckCompassRequest() = default;
    // The explicit keyword keeps a bare int from silently turning into a request; the other
    // single-argument constructors below do the same.
    explicit Q3456CheckCompassRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q3456ClockResetRequest : public CommandRequest {
public:

    Q3456ClockResetRequest() = default;
    explicit Q3456ClockResetRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B.
class Q3456CollisionRequest : public CommandRequest {
public:
    // The wire byte carries no sign: -1 leaves as FF, the same byte as 255.
    int direction = 0;

    Q3456CollisionRequest() = default;
    // Both arguments are int, so a swapped call compiles and would use the direction as the
    // message id.
    Q3456CollisionRequest(int messId, int direction);
    void SetDirection(int value) { direction = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q3456CompassAngleRequest : public CommandRequest {
public:

    Q3456CompassAngleRequest() = default;
    explicit Q3456CompassAngleRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B.
class Q3456DanglingRequest : public CommandRequest {
public:
    int direction = 0;

    Q3456DanglingRequest() = default;
    Q3456DanglingRequest(int messId, int direction);
    void SetDirection(int value) { direction = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: colorType B.
class Q3456EyeLedRequest : public CommandRequest {
public:
    int colorType = 0;

    Q3456EyeLedRequest() = default;
    Q3456EyeLedRequest(int messId, int colorType);
    void SetEyeColor(int value) { colorType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q3456FeelTouchRequest : public CommandRequest {
public:

    Q3456FeelTouchRequest() = default;
    explicit Q3456FeelTouchRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: index I.
class Q3456GreyRequest : public CommandRequest {
public:
    // Takes four bytes, so the full int range is kept, unlike the one-byte parameters: 258 becomes
    // 00 00 01 02.
    int index = 0;

    Q3456GreyRequest() = default;
    Q3456GreyRequest(int messId, int index);
    void SetIndex(int value) { index = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B.
class Q3456GyroRequest : public CommandRequest {
public:
    // This class has no setter for the field; after default construction it is changed by
    // assigning the member.
    int direction = 0;

    Q3456GyroRequest() = default;
    Q3456GyroRequest(int messId, int direction);

protected:
    void Parameters(Params& p) override;
};

// Parameters: time I.
class Q3456MicrophoneRequest : public CommandRequest {
public:
    // No range is enforced: a negative value is stored as it is and goes out in two's complement,
    // -1 as FF FF FF FF.
    int time = 0;

    Q3456MicrophoneRequest() = default;
    Q3456MicrophoneRequest(int messId, int time);
    void SetTime(int value) { time = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I.
class Q3456MoveRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;

    Q3456MoveRequest() = default;
    Q3456MoveRequest(int messId, int direction, int speed);
    void SetDirection(int /*direction*/) {}  // leaves direction unchanged
    void SetSpeed(int value) { speed = value; }

protected:
    // The body is 9 bytes, with direction at 4 and speed at 5 to 8. Direction 1 and speed 256 give
    // 01 00 00 01 00 after messId.
    void Parameters(Params& p) override;
};

// Parameters: angle I.
class Q3456NeckHorizontalMoveRequest : public CommandRequest {
public:
    // The four-byte form keeps the sign of a negative angle: -30 becomes FF FF FF E2.
    int angle = 0;

    Q3456NeckHorizontalMoveRequest() = default;
    Q3456NeckHorizontalMoveRequest(int messId, int angle);
    void SetHorizontalAngle(int value) { angle = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: colorType B waveType B.
class Q3456NeckLedRequest : public CommandRequest {
public:
    int colorType = 0;
    int waveType = 0;

    Q3456NeckLedRequest() = default;
    Q3456NeckLedRequest(int messId, int colorType, int waveType);
    void SetNeckColor(int value) { colorType = value; }
    void SetNeckWaveType(int value) { waveType = value; }

protected:
    // The layout equals that of the bottom LED request, so equal ids and parameters give identical
    // bodies; the body alone does not tell which LED group is meant.
    void Parameters(Params& p) override;
};

// Parameters: angle I.
class Q3456NeckVerticalMoveRequest : public CommandRequest {
public:
    int angle = 0;

    Q3456NeckVerticalMoveRequest() = default;
    Q3456NeckVerticalMoveRequest(int messId, int angle);
    void SetVerticalAngle(int value) { angle = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B.
class Q3456ObstaclesDistanceRequest : public CommandRequest {
public:
    int direction = 0;

    Q3456ObstaclesDistanceRequest() = default;
    Q3456ObstaclesDistanceRequest(int messId, int direction);
    void SetDirection(int value) { direction = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B.
class Q3456ObstaclesRequest : public CommandRequest {
public:
    int direction = 0;

    Q3456ObstaclesRequest() = default;
    Q3456ObstaclesRequest(int messId, int direction);
    void SetDirection(int value) { direction = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I time I.
class Q3456RotateAndDelayRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;
    int time = 0;

    Q3456RotateAndDelayRequest() = default;
    Q3456RotateAndDelayRequest(int messId, int direction, int speed, int time);
    void SetDirection(int value) { direction = value; }
    void SetSpeed(int value) { speed = value; }
    void SetTime(int value) { time = value; }

protected:
    // The body is 13 bytes: direction at 4, speed at 5 to 8, time at 9 to 12. Adding or moving a
    // parameter shifts the offsets after it, so the receiver has to change together with this
    // order.
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I.
class Q3456RotateRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;

    Q3456RotateRequest() = default;
    Q3456RotateRequest(int messId, int direction, int speed);
    void SetDirection(int value) { direction = value; }
    void SetSpeed(int value);

protected:
    // The body ends after speed, at 9 bytes; the variant with a delay has the same start and adds
    // 4 bytes of time.
    void Parameters(Params& p) override;
};

// Parameters: content U.
class Q3456ShowRequest : public CommandRequest {
public:
    // Its size() counts bytes, not characters: U+00E9 takes two bytes in UTF-8.
    std::string content;

    Q3456ShowRequest() = default;
    Q3456ShowRequest(int messId, const std::string& content);
    void SetContent(const std::string& value) { content = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: voiceType B.
class Q3456SpeakerAnimalRequest : public CommandRequest {
public:
    // The member keeps the full int while the body carries 8 bits, so reading it back can show a
    // number other than the one sent.
    int voiceType = 0;

    Q3456SpeakerAnimalRequest() = default;
    Q3456SpeakerAnimalRequest(int messId, int voiceType);
    void SetVoiceType(int value) { voiceType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: voiceType B.
class Q3456SpeakerInstrumentsRequest : public CommandRequest {
public:
    int voiceType = 0;

    Q3456SpeakerInstrumentsRequest() = default;
    Q3456SpeakerInstrumentsRequest(int messId, int voiceType);
    void SetVoiceType(int value) { voiceType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: voiceType B.
class Q3456SpeakerIntroductionRequest : public CommandRequest {
public:
    int voiceType = 0;

    Q3456SpeakerIntroductionRequest() = default;
    Q3456SpeakerIntroductionRequest(int messId, int voiceType);
    void SetVoiceType(int value) { voiceType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q3456StopMovementRequest : public CommandRequest {
public:

    Q3456StopMovementRequest() = default;
    explicit Q3456StopMovementRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q3456StopPlayRequest : public CommandRequest {
public:

    Q3456StopPlayRequest() = default;
    explicit Q3456StopPlayRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q3456SystemTimeRequest : public CommandRequest {
public:

    Q3456SystemTimeRequest() = default;
    explicit Q3456SystemTimeRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q3456TakePhotoRequest : public CommandRequest {
public:

    Q3456TakePhotoRequest() = default;
    explicit Q3456TakePhotoRequest(int messId);

protected:
    // As with the other requests without parameters, the body is just the 4 messId bytes, so the
    // bytes alone cannot tell these commands apart.
    void Parameters(Params& p) override;
};

// Parameters: colorType B waveType B.
class Q3456WheelLedRequest : public CommandRequest {
public:
    int colorType = 0;
    int waveType = 0;

    Q3456WheelLedRequest() = default;
    Q3456WheelLedRequest(int messId, int ledColor, int waveType);
    void SetWheelColor(int value) { colorType = value; }
    void SetWheelWaveType(int value) { waveType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: leftSpeed I rightSpeed I.
class Q3456WheelMoveRequest : public CommandRequest {
public:
    int leftSpeed = 0;
    int rightSpeed = 0;

    Q3456WheelMoveRequest() = default;
    Q3456WheelMoveRequest(int messId, int leftSpeed, int rightSpeed);
    void SetDirection(int /*direction*/) {}  // does nothing: the class has no direction
    // Sets both sides in one call, so no old value of one wheel stays beside a new value of the
    // other; assign a member to change one side alone.
    void SetSpeed(int left, int right) {
        leftSpeed = left;
        rightSpeed = right;
    }

protected:
    // Left goes first, at 4 to 7, then right at 8 to 11, 12 bytes in all. Speeds 100 and -100 give
    // 00 00 00 64 and FF FF FF 9C.
    void Parameters(Params& p) override;
};

}  // namespace protocol
