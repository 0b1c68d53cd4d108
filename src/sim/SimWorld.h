#pragma once
// SimWorld: the floor the virtual robot drives on, read from a JSON world file.
//
// Units: centimetres and degrees; heading 0 points along +x, positive headings turn left
// (counter-clockwise); times in seconds since the program started. File format:
//   {
//     "robot":     {"x": 0, "y": 0, "heading": 0},          // start pose (all optional)
//     "floor":     0,                                       // grey reading off every patch
//     "obstacles": [{"x": 40, "y": 0, "radius": 5},          // circle
//                   {"x": 60, "y": -20, "width": 10, "height": 40}],  // box, x/y = lower-left corner
//     "grey":      [{"x": 10, "y": -5, "width": 20, "height": 10, "value": 80}],
//     "touch":     [{"at": 2.0, "duration": 0.5, "direction": 1}],     // direction optional
//     "sound":     [{"at": 1.0, "duration": 1.0, "level": 70}],
//     "readings":  {"0": 12,                                   // constant reading per function code,
//                   "567": [{"at": 0, "value": 80}, {"at": 3, "value": 15}]}  // or one that changes
//   }
// Every key is optional; an empty object is an empty floor.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct SimObstacle {
    double x = 0, y = 0;
    double radius = 0;                 // > 0: a circle centred on (x, y)
    double width = 0, height = 0;      // otherwise a box from (x, y) to (x + width, y + height)
};

struct SimPatch {
    double x = 0, y = 0, width = 0, height = 0;
    double value = 100;
};

struct SimEvent {
    double at = 0, duration = 0.5;
    double level = 1;                  // touch: 1; sound: the loudness reading
    std::optional<int> direction;      // touch: which sensor; none = any
    bool ActiveAt(double t) const { return t >= at && t < at + duration; }
};

class SimWorld {
public:
    static constexpr double ROBOT_RADIUS = 10;   // cm
    static constexpr double MAX_RANGE = 255;     // cm; the distance reading when nothing is in range

    // Reads a world file; on failure answers none and a reason in `error`.
    static std::optional<SimWorld> Load(const std::string& path, std::string* error);
    static std::optional<SimWorld> Parse(const std::string& json, std::string* error);

    double startX = 0, startY = 0, startHeading = 0;
    double floor = 0;
    std::vector<SimObstacle> obstacles;
    std::vector<SimPatch> grey;
    std::vector<SimEvent> touch;
    std::vector<SimEvent> sound;
    // Per function code: (from time, value) in time order.
    std::map<int, std::vector<std::pair<double, double>>> readings;

    // Free distance from the robot's rim to the nearest obstacle along `headingDeg` from (x, y),
    // MAX_RANGE when none is nearer.
    double DistanceAlong(double x, double y, double headingDeg) const;
    // True when a robot centred on (x, y) overlaps an obstacle.
    bool Collides(double x, double y) const;
    // Grey value under (x, y): the last listed patch that covers it, else `floor`.
    double GreyAt(double x, double y) const;
    // 1 while a touch event (for `direction`, or one without a direction) is on at time t.
    double TouchAt(double t, std::optional<int> direction) const;
    // The loudest sound event on at time t, else 0.
    double SoundAt(double t) const;
    // The world's reading for a function code at time t (0 before its first entry); none when
    // the world sets none for that code.
    std::optional<double> ReadingAt(int code, double t) const;
};

}  // namespace sim
