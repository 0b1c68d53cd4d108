/*
 * Plays a program against a clock that the caller moves on, and supplies the robot to draw at any
 * moment. Advance adds scaled seconds to that clock and runs the records that are due, while
 * StepOne runs a single record and brings the clock up to it. Both go through RunOne, which keeps
 * the trace and the robot as it was before the record. DisplayRobot starts from that earlier robot
 * to show poses part-way through a record.
 */
#include "sim/ProgramPlayer.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace sim {

namespace {
using json = nlohmann::ordered_json;

json Round(double v) {
    if (!std::isfinite(v)) return nullptr;
    // Keeps three decimals: 1.23456 becomes 1.235, and 2.0001 becomes the integer 2.
    double r = std::round(v * 1000) / 1000;
    if (r == std::floor(r) && std::fabs(r) < 1e15) return static_cast<int64_t>(r);
    return r;
}

json Led(const SimLed& l) { return json{{"color", l.color}, {"type", l.type}}; }

json RobotObject(const SimRobot& r) {
    json j;
    j["x"] = Round(r.x);
    j["y"] = Round(r.y);
    j["heading"] = Round(r.heading);
    j["motion"] = r.motion == SimRobot::Motion::Move ? "move" : r.motion == SimRobot::Motion::Rotate ? "rotate" : "none";
    j["speed"] = Round(r.speed);
    j["blocked"] = r.blocked;
    j["neckHorizontal"] = Round(r.neckHorizontal);
    j["neckVertical"] = Round(r.neckVertical);
    j["eyeLed"] = Led(r.eyeLed);
    j["neckLed"] = Led(r.neckLed);
    j["bottomLed"] = Led(r.bottomLed);
    j["wheelLed"] = Led(r.wheelLed);
    j["suction"] = r.suction;
    // Only the latest sound is shown, as the robot's list keeps growing through the run.
    j["sound"] = r.sounds.empty() ? "" : r.sounds.back();
    j["display"] = r.display;
    return j;
}
}  // namespace

// The executor gets a copy of the world before the original is moved into the player. Members
// initialise in declaration order, so _exec must stay declared ahead of _world.
ProgramPlayer::ProgramPlayer(DownloadFile file, SimWorld world, ProgramExecutor::Options options)
    : _exec(std::move(file), world, std::move(options)), _world(std::move(world)) {}

void ProgramPlayer::SetSpeed(double speed) {
    // Zero, negative and NaN speeds leave the old speed in place.
    if (!(speed > 0)) return;
    _speed = std::min(speed, 16.0);
}

void ProgramPlayer::SetStepping(bool on) {
    _stepping = on;
    // Leaving step mode goes on from where the last record left the clock.
    if (!on) _clock = std::max(_clock, _exec.time());
}

bool ProgramPlayer::RunOne() {
    // Must be copied before Step changes the robot; it is the starting pose for DisplayRobot.
    SimRobot before = _exec.robot();
    const double beforeTime = _exec.time();
    size_t position = 0;
    TraceEntry t;
    bool more = _exec.Step(&t);
    if (t.name.empty()) return false;  // nothing ran (the run had ended, or a stop/limit)
    if (auto p = t.name == "program name" ? std::optional<size_t>(1) : _exec.file().PositionOfIndex(t.index)) position = *p;
    // The record that turns for some seconds shows that turn while it lasts.
    const DownloadRecord& rec = _exec.file().records()[position];
    // Only literal parameters are handled, since a slot is not resolved here. The direction swap
    // must match the one in ProgramExecutor::Step, or the drawn turn would go the wrong way and
    // jump at the end.
    if (rec.kind == RecordKind::Command && rec.function == ProgramExecutor::FUNC_ROTATE_DELAY &&
        rec.parameters[0].type == 0 && rec.parameters[1].type == 0)
        before.Rotate(int(rec.parameters[0].value) == 0 ? 1 : 0, rec.parameters[1].value);
    _shown = std::move(before);
    _shownTime = beforeTime;
    _hasShown = true;
    _lastPosition = position;
    PlayedRecord played{std::move(t), position, _exec.robot()};
    // Called before the entry is moved into the trace, so the callback also sees records that no
    // longer fit there.
    if (onRecord) onRecord(played);
    if (_trace.size() < maxTrace)
        _trace.push_back(std::move(played));
    else
        ++_dropped;
    return more;
}

bool ProgramPlayer::Advance(double seconds) {
    if (!Running()) return false;
    if (_stepping || !(seconds > 0)) return true;
    // At speed 2, half a second adds 1 simulated second, about 100 records without waits. A record
    // starts once the clock reaches its time, so the executor usually runs ahead; the small
    // tolerance absorbs rounding in the summed times. What the bound cuts off is caught up by
    // later calls.
    _clock += seconds * _speed;
    // Bounded per call, so a forever loop without waits cannot hold a frame for long.
    for (int n = 0; n < 100000 && Running() && _exec.time() <= _clock + 1e-9; ++n)
        if (!RunOne()) break;
    return Running();
}

bool ProgramPlayer::StepOne() {
    if (!Running()) return false;
    RunOne();
    // With the clock level with the executor, DisplayRobot shows the finished record instead of a
    // pose on the way.
    _clock = _exec.time();
    return Running();
}

SimRobot ProgramPlayer::DisplayRobot() const {
    if (_hasShown && _clock < _exec.time() && Running()) {
        if (_clock > _shownTime) {
            // Moves the kept robot only by the time since the last call: for a record begun at
            // 2.0, calls at 2.4 and 2.5 advance it by 0.4 and then 0.1.
            _shown.Advance(_clock - _shownTime, _world);
            _shownTime = _clock;
        }
        // Lights, neck and the rest are the record's; only the pose is in between.
        SimRobot shown = _exec.robot();
        shown.x = _shown.x;
        shown.y = _shown.y;
        shown.heading = _shown.heading;
        return shown;
    }
    // Once the clock has caught up or the run is over, the executor's robot is the one to show.
    return _exec.robot();
}

std::string ProgramPlayer::RobotJson(const SimRobot& r) {
    return RobotObject(r).dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string ProgramPlayer::TraceJson() const {
    json j;
    j["program"] = _exec.file().programName();
    j["status"] = ProgramExecutor::StatusName(_exec.status());
    if (!_exec.error().empty()) j["error"] = _exec.error();
    j["records"] = _exec.executed();
    j["time"] = Round(_exec.time());
    json list = json::array();
    for (const auto& p : _trace) {
        // Parses the entry's own JSON so that both outputs share the same fields, then adds the
        // position and the robot after the record.
        json e = json::parse(p.entry.ToJson());
        e["position"] = p.position;
        e["robot"] = RobotObject(p.robot);
        list.push_back(std::move(e));
    }
    j["trace"] = std::move(list);
    if (_dropped) j["omitted"] = _dropped;
    return j.dump(1, ' ', false, json::error_handler_t::replace);
}

}  // namespace sim
