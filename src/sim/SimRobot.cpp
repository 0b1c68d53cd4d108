/*
 * Moves a simulated body through a world. Move, Rotate and Stop only record what the robot should
 * do; Advance then carries that motion out in small steps and changes position or heading.
 */
#include "sim/SimRobot.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
double Wrap(double deg) {
    double h = std::fmod(deg, 360.0);
    if (h < 0) h += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which must become 0 to stay in
    // range.
    if (h >= 360.0) h -= 360.0;
    return h;
}
}  // namespace

void SimRobot::PlaceAt(double px, double py, double headingDeg) {
    x = px;
    y = py;
    heading = Wrap(headingDeg);
}

void SimRobot::Move(int dir, double speedUnits) {
    motion = Motion::Move;
    direction = dir;
    speed = speedUnits;
    blocked = false;
}

void SimRobot::Rotate(int dir, double speedUnits) {
    motion = Motion::Rotate;
    direction = dir;
    speed = speedUnits;
}

void SimRobot::Stop() {
    motion = Motion::None;
    speed = 0;
}

void SimRobot::Advance(double seconds, const SimWorld& world) {
    if (!(seconds > 0) || motion == Motion::None) return;
    constexpr double STEP = 0.01;
    // 0.025 s runs as steps of 0.01, 0.01 and 0.005, so an obstacle is noticed soon after it is
    // reached.
    while (seconds > 1e-12) {
        double dt = std::min(STEP, seconds);
        Integrate(dt, world);
        seconds -= dt;
        if (motion == Motion::Move && blocked) return;
    }
}

void SimRobot::Integrate(double dt, const SimWorld& world) {
    if (motion == Motion::Rotate) {
        double rate = speed * ROTATE_DEG_PER_SPEED * (direction == 1 ? -1.0 : 1.0);
        heading = Wrap(heading + rate * dt);
        return;
    }
    if (motion != Motion::Move || blocked) return;
    double v = speed * MOVE_CM_PER_SPEED * (direction == 1 ? -1.0 : 1.0);
    double rad = heading * M_PI / 180.0;
    double nx = x + std::cos(rad) * v * dt, ny = y + std::sin(rad) * v * dt;
    // The step is tested before it is taken, so a blocked robot stays at its last free position.
    if (world.Collides(nx, ny)) {
        blocked = true;
        return;
    }
    odometer += std::hypot(nx - x, ny - y);
    x = nx;
    y = ny;
}

}  // namespace sim
