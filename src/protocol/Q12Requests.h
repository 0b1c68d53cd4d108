#pragma once
// Command requests of the Q12 family. Body: messId (4, big-endian), then each parameter in
// field order: B one byte (low 8 bits), I 4 bytes big-endian, fileName ASCII, content UTF-8.
// Every class follows the one rule of CommandRequest.
#include <string>

#include "protocol/CommandRequest.h"

namespace protocol {

// Parameters: colorType B waveType B.
class Q12BottomLedRequest : public CommandRequest {
public:
    int colorType = 0;
    int waveType = 0;

    Q12BottomLedRequest() = default;
    Q12BottomLedRequest(int messId, int colorType, int waveType);
    void SetBottomColor(int value) { colorType = value; }
    void SetBottomWaveType(int value) { waveType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B.
class Q12DanglingRequest : public CommandRequest {
public:
    int direction = 0;

    Q12DanglingRequest() = default;
    Q12DanglingRequest(int messId, int direction);
    void SetDirection(int value) { direction = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: colorType B.
class Q12EyeLedRequest : public CommandRequest {
public:
    int colorType = 0;

    Q12EyeLedRequest() = default;
    Q12EyeLedRequest(int messId, int colorType);
    void SetEyeColor(int value) { colorType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: time B.
class Q12MicrophoneRequest : public CommandRequest {
public:
    int time = 0;

    Q12MicrophoneRequest() = default;
    Q12MicrophoneRequest(int messId, int time);
    void SetTime(int value) { time = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I.
class Q12MoveRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;

    Q12MoveRequest() = default;
    Q12MoveRequest(int messId, int direction, int speed);
    void SetDirection(int /*direction*/) {}  // leaves direction unchanged
    void SetSpeed(int value) { speed = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: angle I.
class Q12NeckHorizontalMoveRequest : public CommandRequest {
public:
    int angle = 0;

    Q12NeckHorizontalMoveRequest() = default;
    Q12NeckHorizontalMoveRequest(int messId, int angle);
    void SetHorizontalAngle(int value) { angle = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: colorType B waveType B.
class Q12NeckLedRequest : public CommandRequest {
public:
    int colorType = 0;
    int waveType = 0;

    Q12NeckLedRequest() = default;
    Q12NeckLedRequest(int messId, int colorType, int waveType);
    void SetNeckColor(int value) { colorType = value; }
    void SetNeckWaveType(int value) { waveType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: angle I.
class Q12NeckVerticalMoveRequest : public CommandRequest {
public:
    int angle = 0;

    Q12NeckVerticalMoveRequest() = default;
    Q12NeckVerticalMoveRequest(int messId, int angle);
    void SetVerticalAngle(int value) { angle = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q12ObstaclesDistanceRequest : public CommandRequest {
public:

    Q12ObstaclesDistanceRequest() = default;
    explicit Q12ObstaclesDistanceRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q12ObstaclesRequest : public CommandRequest {
public:

    Q12ObstaclesRequest() = default;
    explicit Q12ObstaclesRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I time I.
class Q12RotateAndDelayRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;
    int time = 0;

    Q12RotateAndDelayRequest() = default;
    Q12RotateAndDelayRequest(int messId, int direction, int speed, int time);
    void SetDirection(int value) { direction = value; }
    void SetSpeed(int value) { speed = value; }
    void SetTime(int value) { time = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I.
class Q12RotateRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;

    Q12RotateRequest() = default;
    Q12RotateRequest(int messId, int direction, int speed);
    void SetDirection(int value) { direction = value; }
    void SetSpeed(int value) { speed = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: fileName A.
class Q12SpeakerRequest : public CommandRequest {
public:
    std::string fileName;

    Q12SpeakerRequest() = default;
    Q12SpeakerRequest(int messId, const std::string& fileName);

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q12StopMovementRequest : public CommandRequest {
public:

    Q12StopMovementRequest() = default;
    explicit Q12StopMovementRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

}  // namespace protocol
