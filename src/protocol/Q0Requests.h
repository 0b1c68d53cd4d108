#pragma once
// Command requests of the Q0 family. Body: messId (4, big-endian), then each parameter in
// field order: B one byte (low 8 bits), I 4 bytes big-endian, fileName ASCII, content UTF-8.
// Every class follows the one rule of CommandRequest.
#include <string>

#include "protocol/CommandRequest.h"

namespace protocol {

// Parameters: colorType B.
class Q0EyeLedRequest : public CommandRequest {
public:
    int colorType = 0;

    Q0EyeLedRequest() = default;
    Q0EyeLedRequest(int messId, int colorType);
    void SetEyeColor(int value) { colorType = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B.
class Q0FeelTouchRequest : public CommandRequest {
public:
    int direction = 0;

    Q0FeelTouchRequest() = default;
    Q0FeelTouchRequest(int messId, int direction);

protected:
    void Parameters(Params& p) override;
};

// Parameters: time B.
class Q0MicrophoneRequest : public CommandRequest {
public:
    int time = 0;

    Q0MicrophoneRequest() = default;
    Q0MicrophoneRequest(int messId, int time);
    void SetTime(int value) { time = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I.
class Q0MoveRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;

    Q0MoveRequest() = default;
    Q0MoveRequest(int messId, int direction, int speed);
    void SetDirection(int /*direction*/) {}  // leaves direction unchanged
    void SetSpeed(int value) { speed = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: angle I.
class Q0NeckHorizontalMoveRequest : public CommandRequest {
public:
    int angle = 0;

    Q0NeckHorizontalMoveRequest() = default;
    Q0NeckHorizontalMoveRequest(int messId, int angle);
    void SetHorizontalAngle(int value) { angle = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q0ObstaclesDistanceRequest : public CommandRequest {
public:

    Q0ObstaclesDistanceRequest() = default;
    explicit Q0ObstaclesDistanceRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q0ObstaclesRequest : public CommandRequest {
public:

    Q0ObstaclesRequest() = default;
    explicit Q0ObstaclesRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I time I.
class Q0RotateAndDelayRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;
    int time = 0;

    Q0RotateAndDelayRequest() = default;
    Q0RotateAndDelayRequest(int messId, int direction, int speed, int time);
    void SetDirection(int value) { direction = value; }
    void SetSpeed(int value) { speed = value; }
    void SetTime(int value) { time = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: direction B speed I.
class Q0RotateRequest : public CommandRequest {
public:
    int direction = 0;
    int speed = 0;

    Q0RotateRequest() = default;
    Q0RotateRequest(int messId, int direction, int speed);
    void SetDirection(int value) { direction = value; }
    void SetSpeed(int value) { speed = value; }

protected:
    void Parameters(Params& p) override;
};

// Parameters: fileName A.
class Q0SpeakerRequest : public CommandRequest {
public:
    std::string fileName;

    Q0SpeakerRequest() = default;
    Q0SpeakerRequest(int messId, const std::string& fileName);

protected:
    void Parameters(Params& p) override;
};

// Parameters: none.
class Q0StopMovementRequest : public CommandRequest {
public:

    Q0StopMovementRequest() = default;
    explicit Q0StopMovementRequest(int messId);

protected:
    void Parameters(Params& p) override;
};

}  // namespace protocol
