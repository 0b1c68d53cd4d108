#pragma once
// SimRobot: the simulated robot body that records act on.
//
// Motion is continuous until the next motion record: a move drives at `speed` cm/s per speed unit
// (MOVE_CM_PER_SPEED) forwards (direction 0) or backwards (1); a rotate turns at
// ROTATE_DEG_PER_SPEED degrees/s per speed unit, left (0, counter-clockwise) or right (1).
// Advance() integrates in steps of at most 0.01 s and stops the robot at an obstacle
// (`blocked` is set). Units: centimetres, degrees, seconds.
#include <optional>
#include <string>
#include <vector>

#include "sim/SimWorld.h"

namespace sim {

struct SimLed {
    int color = 0;
    int type = 0;
};

class SimRobot {
public:
    static constexpr double MOVE_CM_PER_SPEED = 1.0;
    static constexpr double ROTATE_DEG_PER_SPEED = 3.0;

    enum class Motion { None, Move, Rotate };

    void PlaceAt(double px, double py, double headingDeg);
    void Move(int direction, double speedUnits);
    // Left (0) or right (1).
    void Rotate(int direction, double speedUnits);
    void Stop();
    void Advance(double seconds, const SimWorld& world);

    double x = 0, y = 0, heading = 0;  // heading kept in [0, 360)
    Motion motion = Motion::None;
    int direction = 0;
    double speed = 0;                  // speed units of the last motion record (0 when stopped)
    bool blocked = false;              // the last move ran into an obstacle
    double odometer = 0;               // cm driven in all
    double neckHorizontal = 0, neckVertical = 0;
    SimLed eyeLed, neckLed, bottomLed, wheelLed;
    bool suction = false;
    double suctionPower = 0;
    std::vector<std::string> sounds;   // every sound played, in order
    std::string display;               // text last shown

private:
    void Integrate(double dt, const SimWorld& world);
};

}  // namespace sim
