#pragma once
// ProgramExecutor: runs a checked download file record by record on simulated time.
//
// Execution starts at the record after the program name and follows record indices:
//   Jump (22)        slot/param 1 true (> 0) -> record p2, else record p3;
//   StepTo (24)      continue at record p1;
//   WaitTime (3)     p1 seconds pass;
//   Calculation (21) p1 (op p3) p2 into the record's slot; op is + - * / < > z (equal);
//   device records   act on the SimRobot (560 move, 561 rotate, 562 rotate for p3 seconds,
//                    563 stop, 564 neck, 565 eye LED, 570 sound) or, for sensor codes
//                    (566 obstacle ahead, 567 distance ahead, 568 microphone, 569 touch),
//                    store a reading in their slot;
//   end record       the program is finished.
// A parameter of type 1 reads the slot it names. Every record costs RECORD_SECONDS of simulated
// time, so a loop without waits still moves the clock (and the robot) on.
//
// Readings: a constant set per function code (--reading, the world's "readings") wins; otherwise
// the sensor codes read the world. Function code 0 is shared by many builders (neck vertical,
// LEDs, suction, several sensors) and the robot cannot tell them apart: a code-0 record stores
// the code-0 reading (default 0) in its slot when the slot field is not 0; slot 0 is written only
// when the file uses slot 0 as a reading (some record reads slot 0 and no calculation or sensor
// code writes it), so an action record's zero slot field never clobbers a counter in slot 0.
//
// Faults found while running (a jump to an index the file lacks, a slot reference that is not a
// slot number) end the run with status Error and a reason. Division by zero gives 0.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

#include "sim/DownloadFile.h"
#include "sim/SimRobot.h"
#include "sim/SimWorld.h"

namespace sim {

struct TraceEntry {
    uint16_t index = 0;
    uint16_t function = 0;
    std::string name;          // "move", "jump", "calculation", ...
    double time = 0;           // simulated seconds when the record started
    std::optional<uint16_t> slot;
    std::optional<double> value;
    std::optional<uint16_t> next;  // jumps and steps: the record index taken
    std::string note;
    std::string ToJson() const;
};

class ProgramExecutor {
public:
    static constexpr double RECORD_SECONDS = 0.01;
    static constexpr int FUNC_WAIT = 3, FUNC_CALC = 21, FUNC_JUMP = 22, FUNC_STEP = 24;
    static constexpr int FUNC_MOVE = 560, FUNC_ROTATE = 561, FUNC_ROTATE_DELAY = 562, FUNC_STOP = 563,
                         FUNC_NECK_H = 564, FUNC_EYE_LED = 565, FUNC_OBSTACLE = 566, FUNC_DISTANCE = 567,
                         FUNC_MICROPHONE = 568, FUNC_TOUCH = 569, FUNC_SPEAKER = 570;
    static constexpr double OBSTACLE_NEAR_CM = 20;

    enum class Status { Running, Finished, Stopped, Limit, Error };

    struct Options {
        std::map<int, double> readings;    // constant reading per function code (beats the world's)
        uint64_t maxRecords = 1000000;     // ends a run that never finishes (status Limit)
        double maxSeconds = 3600;          // simulated seconds, likewise
    };

    ProgramExecutor(DownloadFile file, SimWorld world, Options options);

    // Executes one record; false once the run has ended. `out` (optional) gets the trace entry.
    bool Step(TraceEntry* out = nullptr);
    // Ends the run before its next record (any thread).
    void Stop() { _stopRequested = true; }

    Status status() const { return _status; }
    static const char* StatusName(Status s);
    const std::string& error() const { return _error; }
    double time() const { return _time; }
    uint64_t executed() const { return _executed; }
    const SimRobot& robot() const { return _robot; }
    const DownloadFile& file() const { return _file; }
    double Slot(uint16_t slot) const;
    // One JSON line: status, time, records, the robot's pose and devices, non-zero slots.
    std::string SummaryJson() const;

private:
    DownloadFile _file;
    SimWorld _world;
    Options _options;
    SimRobot _robot;
    std::unordered_map<uint16_t, double> _slots;
    size_t _pos = 0;
    double _time = 0;
    double _clockStart = 0;
    uint64_t _executed = 0;
    Status _status = Status::Running;
    std::string _error;
    std::atomic<bool> _stopRequested{false};
    bool _code0WritesSlot0 = false;

    void Pass(double seconds);
    std::optional<double> Param(const DownloadRecord& r, int i);
    std::optional<size_t> Target(const DownloadRecord& r, int i);
    double Reading(const DownloadRecord& r, TraceEntry& t);
    void Fail(const DownloadRecord& r, const std::string& why);
};

// Runs `exec` to its end. Paced against the wall clock unless `fast`; `onTrace` gets each entry.
// `keepRunning` (optional) is polled between records.
void RunToEnd(ProgramExecutor& exec, bool fast, const std::function<void(const TraceEntry&)>& onTrace,
              const std::function<bool()>& keepRunning = {});

}  // namespace sim
