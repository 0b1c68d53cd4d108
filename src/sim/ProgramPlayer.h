#pragma once
// ProgramPlayer: plays a download file on a simulated robot against a clock that its host moves
// on (the app's frame loop), at 1x or 2x, or one record at a time, keeping a trace.
//
//   sim::ProgramPlayer p(std::move(file), world);
//   p.SetSpeed(2);               // simulated seconds per second of Advance
//   p.Advance(dt);               // each frame: runs every record whose start time has come
//   p.SetStepping(true);         // Advance does nothing now; StepOne runs the next record
//   p.DisplayRobot();            // the robot as it stands at the clock (between records too)
//   p.TraceJson();               // every executed record with the robot's state after it
//
// A record that takes time (a wait, a turn for some seconds) is executed when its start time
// comes; DisplayRobot shows the motion until the clock reaches its end, so a view moves smoothly.
// The run ends like ProgramExecutor's (finished, stopped, limit, error); `maxTrace` bounds the
// trace (a forever loop keeps only its first entries and says how many it left out).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sim/ProgramExecutor.h"

namespace sim {

struct PlayedRecord {
    TraceEntry entry;
    size_t position = 0;  // place of the record in the file
    SimRobot robot;       // the robot's state after the record
};

class ProgramPlayer {
public:
    static constexpr size_t DEFAULT_MAX_TRACE = 10000;

    ProgramPlayer(DownloadFile file, SimWorld world, ProgramExecutor::Options options = {});

    // Simulated seconds per second of Advance; clamped to (0, 16].
    void SetSpeed(double speed);
    double speed() const { return _speed; }
    void SetStepping(bool on);
    bool stepping() const { return _stepping; }
    // Moves the clock on by `seconds` x speed and runs the records due; false once the run ended.
    bool Advance(double seconds);
    // Runs the next record now (the clock jumps to its end); false once the run has ended.
    bool StepOne();
    void Stop() { _exec.Stop(); }

    bool Running() const { return _exec.status() == ProgramExecutor::Status::Running; }
    const ProgramExecutor& executor() const { return _exec; }
    double clock() const { return _clock; }
    SimRobot DisplayRobot() const;
    // The position in the file of the record that ran last (none before the first).
    std::optional<size_t> LastPosition() const { return _lastPosition; }

    const std::vector<PlayedRecord>& trace() const { return _trace; }
    size_t droppedTraceEntries() const { return _dropped; }
    size_t maxTrace = DEFAULT_MAX_TRACE;
    // {"program":..,"status":..,"records":N,"time":..,"trace":[{index, function, name, time, slot,
    //  value, next, note, "robot":{...}}, ...], "omitted":M}
    std::string TraceJson() const;
    // Called after each executed record (on the caller's thread).
    std::function<void(const PlayedRecord&)> onRecord;

    static std::string RobotJson(const SimRobot& r);

private:
    ProgramExecutor _exec;
    SimWorld _world;
    double _speed = 1;
    bool _stepping = false;
    double _clock = 0;
    std::vector<PlayedRecord> _trace;
    size_t _dropped = 0;
    std::optional<size_t> _lastPosition;
    // The robot as shown between records: from the last record's start, moved on as the clock
    // goes (each call advances only by the time since the one before).
    mutable SimRobot _shown;
    mutable double _shownTime = 0;
    bool _hasShown = false;

    bool RunOne();
};

}  // namespace sim
