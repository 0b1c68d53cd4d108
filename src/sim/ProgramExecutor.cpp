/*
 * Runs a download file one record at a time on a simulated clock. The constructor places the robot
 * and finds the entry record; each Step then reads its parameters through Param and Target,
 * changes slots or robot, and picks the next position. Time moves only through Pass, which
 * advances the robot and the clock together, so a motion started by one record goes on during the
 * following ones. The status leaves Running once, for an end, a stop, a limit or an error, and
 * later Steps do nothing. RunToEnd drives the loop and can hold it to the wall clock.
 */
#include "sim/ProgramExecutor.h"

#include <limits>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "shell/NumberText.h"
#include "sim/Numbers.h"

namespace sim {

namespace {

using json = nlohmann::ordered_json;

// Values are 32-bit floats on the robot; JSON shows them without float noise (0.1, not 0.100000001).
json Num(double v) {
    // JSON has no NaN or infinity, so they become null.
    if (!std::isfinite(v)) return nullptr;
    // Casting a double beyond float range would be undefined, so such a value is passed on as it
    // is.
    if (std::fabs(v) > double(std::numeric_limits<float>::max())) return v;
    float f = static_cast<float>(v);
    if (!std::isfinite(f)) return nullptr;
    // Whole numbers print without a fraction, 3 rather than 3.0; the bound keeps the cast well
    // inside int64 range.
    if (f == std::floor(f) && std::fabs(f) < 1e15) return static_cast<int64_t>(f);
    // The double nearest the float's decimal text form prints as that same text.
    return shell::NumberText::ReadDouble(shell::NumberText::FloatText(f)).value_or(double(f));
}

// These codes store a reading even when their slot is 0, unlike code 0 and unknown codes.
bool IsSensorCode(int f) {
    return f == ProgramExecutor::FUNC_OBSTACLE || f == ProgramExecutor::FUNC_DISTANCE ||
           f == ProgramExecutor::FUNC_MICROPHONE || f == ProgramExecutor::FUNC_TOUCH;
}

// Must not return an empty text: RunToEnd and ProgramPlayer take an entry without a name to mean
// that no record ran.
const char* FunctionName(int f) {
    switch (f) {
        case 0: return "code 0";
        case ProgramExecutor::FUNC_WAIT: return "wait";
        case ProgramExecutor::FUNC_CALC: return "calculation";
        case ProgramExecutor::FUNC_JUMP: return "jump";
        case ProgramExecutor::FUNC_STEP: return "step";
        case ProgramExecutor::FUNC_MOVE: return "move";
        case ProgramExecutor::FUNC_ROTATE: return "rotate";
        case ProgramExecutor::FUNC_ROTATE_DELAY: return "rotate and wait";
        case ProgramExecutor::FUNC_STOP: return "stop";
        case ProgramExecutor::FUNC_NECK_H: return "neck horizontal";
        case ProgramExecutor::FUNC_EYE_LED: return "eye led";
        case ProgramExecutor::FUNC_OBSTACLE: return "obstacle";
        case ProgramExecutor::FUNC_DISTANCE: return "distance";
        case ProgramExecutor::FUNC_MICROPHONE: return "microphone";
        case ProgramExecutor::FUNC_TOUCH: return "touch";
        case ProgramExecutor::FUNC_SPEAKER: return "sound";
        default: return "unknown";
    }
}

}  // namespace

std::string TraceEntry::ToJson() const {
    json j;
    j["index"] = index;
    j["function"] = function;
    j["name"] = name;
    j["time"] = Num(time);
    // Fields that are unset are left out instead of being written as null.
    if (slot) j["slot"] = *slot;
    if (value) j["value"] = Num(*value);
    if (next) j["next"] = *next;
    if (!note.empty()) j["note"] = note;
    // The replace handler swaps invalid UTF-8, which text taken from a file may hold, for a
    // replacement character; the default handler would throw.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

ProgramExecutor::ProgramExecutor(DownloadFile file, SimWorld world, Options options)
    : _file(std::move(file)), _world(std::move(world)), _options(std::move(options)) {
    _robot.PlaceAt(_world.startX, _world.startY, _world.startHeading);
    _pos = _file.EntryPosition();
    // Does the file use slot 0 as a code-0 reading? Only if something reads slot 0 and nothing
    // that certainly writes a slot (a calculation or a sensor code) writes slot 0.
    bool read0 = false, written0 = false;
    for (const auto& r : _file.records()) {
        // Step treats position 1 as the program name, so its fields must not count as a command's.
        if (r.kind != RecordKind::Command || r.position < 2) continue;
        for (const auto& p : r.parameters)
            if (p.type == 1 && p.value == 0.0f) read0 = true;
        if ((r.function == FUNC_CALC || IsSensorCode(r.function)) && r.slot == 0) written0 = true;
    }
    // With a jump testing slot 0 and only code-0 records around, this is true; one calculation
    // writing slot 0 makes it false, so that code-0 records leave the calculated value alone.
    _code0WritesSlot0 = read0 && !written0;
}

const char* ProgramExecutor::StatusName(Status s) {
    switch (s) {
        case Status::Running: return "running";
        case Status::Finished: return "finished";
        case Status::Stopped: return "stopped";
        case Status::Limit: return "limit";
        case Status::Error: return "error";
    }
    return "?";
}

// A slot never written reads as 0, and asking for it does not create it.
double ProgramExecutor::Slot(uint16_t slot) const {
    auto it = _slots.find(slot);
    return it == _slots.end() ? 0.0 : it->second;
}

// Reports the position counted from 1 next to the record's own index, since the two can differ. A
// later call overwrites the earlier reason.
void ProgramExecutor::Fail(const DownloadRecord& r, const std::string& why) {
    std::ostringstream s;
    s << "record " << r.position + 1 << " (index " << r.index << "): " << why;
    _error = s.str();
    _status = Status::Error;
}

void ProgramExecutor::Pass(double seconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (!(seconds > 0)) return;
    _robot.Advance(seconds, _world);
    _time += seconds;
}

// Gives the literal for type 0 or the content of the named slot for type 1. On none, Fail has
// already set the error, so callers only need to stop. `i` must be a valid parameter number; it is
// not checked.
std::optional<double> ProgramExecutor::Param(const DownloadRecord& r, int i) {
    const auto& p = r.parameters[size_t(i)];
    if (p.type == 0) {
        if (!std::isfinite(p.value)) {
            Fail(r, "parameter " + std::to_string(i + 1) + " is not a finite number");
            return std::nullopt;
        }
        return p.value;
    }
    if (p.type == 1) {
        float v = p.value;
        // NaN fails the comparisons, as do -1, 2.5 and 70000; what passes fits the uint16_t cast
        // below.
        if (!(v >= 0 && v <= 65535 && v == std::floor(v))) {
            std::ostringstream s;
            s << "parameter " << i + 1 << " refers to slot " << v << ", which is not a slot number";
            Fail(r, s.str());
            return std::nullopt;
        }
        return Slot(uint16_t(v));
    }
    Fail(r, "parameter " + std::to_string(i + 1) + " has type " + std::to_string(p.type) +
                " (expected 0 for a value or 1 for a slot)");
    return std::nullopt;
}

// Returns a position in the record list, not a record index. The parameter goes through Param, so
// a slot can hold the destination and a program can compute where it jumps.
std::optional<size_t> ProgramExecutor::Target(const DownloadRecord& r, int i) {
    auto v = Param(r, i);
    if (!v) return std::nullopt;
    if (!(*v >= 0 && *v <= 65535 && *v == std::floor(*v))) {
        std::ostringstream s;
        s << "parameter " << i + 1 << " (" << *v << ") is not a record index";
        Fail(r, s.str());
        return std::nullopt;
    }
    auto pos = _file.PositionOfIndex(uint16_t(*v));
    if (!pos) {
        std::ostringstream s;
        s << "goes to record index " << *v << ", which is not in the file";
        Fail(r, s.str());
        return std::nullopt;
    }
    return pos;
}

// A constant from the options wins, then a reading from the world at this time, then the robot's
// surroundings. The first two return before the parameters are looked at, so a bad parameter goes
// unreported there. In the last case Param's failure is replaced by 0 and shows only in the
// status, which the caller must test.
double ProgramExecutor::Reading(const DownloadRecord& r, TraceEntry& t) {
    auto fixed = _options.readings.find(r.function);
    if (fixed != _options.readings.end()) return fixed->second;
    if (auto world = _world.ReadingAt(r.function, _time)) return *world;
    switch (r.function) {
        case FUNC_OBSTACLE:
        case FUNC_DISTANCE: {
            auto dir = Param(r, 0).value_or(0);
            // Direction 1 looks behind the robot, half a turn from its heading; any other value
            // looks ahead.
            double d = _world.DistanceAlong(_robot.x, _robot.y, _robot.heading + (dir == 1 ? 180.0 : 0.0));
            // The obstacle test uses the unrounded distance: at 19.9 cm the distance code gives 20
            // while the obstacle code already gives 1.
            return r.function == FUNC_DISTANCE ? std::round(d) : (d < OBSTACLE_NEAR_CM ? 1 : 0);
        }
        case FUNC_MICROPHONE: {
            // Listens for p1 seconds; the reading is the loudest sound heard meanwhile.
            double listen = std::clamp(Param(r, 0).value_or(0), 0.0, 60.0);
            double loudest = _world.SoundAt(_time);
            // Pass runs in slices of at most 0.01 s so that short sounds are sampled and a moving
            // robot keeps moving. Listening for 0.025 s takes slices of about 0.01, 0.01 and
            // 0.005, which with the sample before the loop makes four.
            for (double waited = 0; waited < listen;) {
                double dt = std::min(0.01, listen - waited);
                Pass(dt);
                waited += dt;
                loudest = std::max(loudest, _world.SoundAt(_time));
            }
            return loudest;
        }
        case FUNC_TOUCH:
            return _world.TouchAt(_time, ClampToInt(Param(r, 0).value_or(0)));
        default:
            (void)t;
            // Code 0 and unknown codes read 0 when neither the options nor the world gives a
            // value.
            return 0;
    }
}

// True means a record ran, even the end record; the call after that returns false. A failing
// record returns false but still fills `out`, whereas a run that had ended, was stopped or hit a
// limit leaves `out` untouched.
bool ProgramExecutor::Step(TraceEntry* out) {
    if (_status != Status::Running) return false;
    if (_stopRequested) {
        _status = Status::Stopped;
        return false;
    }
    // Tested only between records, so one that starts just under the time limit still completes.
    // With the default limits, time runs out first: at 0.01 s or more each, 3600 s is used up by
    // about 360000 records.
    if (_executed >= _options.maxRecords || _time >= _options.maxSeconds) {
        _status = Status::Limit;
        return false;
    }
    const DownloadRecord& r = _file.records()[_pos];
    TraceEntry t;
    t.index = r.index;
    t.function = r.function;
    t.time = _time;
    // Counts the end record and a failing record too.
    ++_executed;

    if (r.kind == RecordKind::End) {
        t.name = "end";
        _status = Status::Finished;
        if (out) *out = t;
        return true;
    }
    t.name = FunctionName(r.function);
    std::optional<size_t> next;
    bool failed = false;
    // Yields 0 on failure, so `failed` must be tested before the value is used. If several
    // parameters are bad, the error names the last one read.
    auto P = [&](int i) {
        auto v = Param(r, i);
        if (!v) failed = true;
        return v.value_or(0);
    };

    if (r.position == 1) {
        t.name = "program name";
    } else {
        switch (r.function) {
            case FUNC_JUMP: {
                double cond = P(0);
                if (failed) break;
                // Only the branch taken is resolved; a bad target in the other one does not end
                // the run.
                next = Target(r, cond > 0 ? 1 : 2);
                if (!next) failed = true;
                break;
            }
            case FUNC_STEP:
                next = Target(r, 0);
                if (!next) failed = true;
                break;
            case FUNC_WAIT: {
                double s = P(0);
                if (failed) break;
                if (s < 0) s = 0;
                // A wait is cut to the time left: at 3595 s of 3600, a wait of 10 passes 5, and
                // the next Step ends with Limit.
                Pass(std::min(s, std::max(0.0, _options.maxSeconds - _time)));
                break;
            }
            case FUNC_CALC: {
                double a = P(0), b = P(1);
                // The operator is the character's code, 43 for '+', read straight from the
                // parameter; its type is ignored, so it cannot come from a slot.
                int op = ClampToInt(r.parameters[2].value);
                if (failed) break;
                double v = 0;
                switch (op) {
                    // Both operands are narrowed first so that results, and the equality test 'z',
                    // come out in 32-bit arithmetic.
                    case '+': v = double(float(a) + float(b)); break;
                    case '-': v = double(float(a) - float(b)); break;
                    case '*': v = double(float(a) * float(b)); break;
                    case '/':
                        if (b == 0) {
                            t.note = "division by zero gives 0";
                        } else {
                            v = double(float(a) / float(b));
                        }
                        break;
                    case '<': v = float(a) < float(b) ? 1 : 0; break;
                    case '>': v = float(a) > float(b) ? 1 : 0; break;
                    case 'z': v = float(a) == float(b) ? 1 : 0; break;
                    default:
                        Fail(r, "unknown operator code " + std::to_string(op));
                        failed = true;
                }
                if (failed) break;
                // Catches overflow: 1e30 * 1e30 exceeds a float and is stored as 0, which keeps
                // infinity out of the slots.
                if (!std::isfinite(float(v))) {
                    t.note = "result out of range gives 0";
                    v = 0;
                }
                _slots[r.slot] = float(v);
                t.slot = r.slot;
                t.value = float(v);
                break;
            }
            case FUNC_MOVE: {
                double dir = P(0), speed = P(1);
                // Only sets the motion; the distance is covered while this and later records pass
                // time.
                if (!failed) _robot.Move(ClampToInt(dir), speed);
                break;
            }
            case FUNC_ROTATE: {
                double dir = P(0), speed = P(1);
                if (!failed) _robot.Rotate(ClampToInt(dir), speed);
                break;
            }
            case FUNC_ROTATE_DELAY: {
                // Clockwise (0) is a right turn, counter-clockwise (1) a left turn; turns for p3 seconds.
                double dir = P(0), speed = P(1), secs = P(2);
                if (failed) break;
                // The direction is swapped for Rotate: 0 becomes 1 and anything else becomes 0.
                // The plain rotate record above hands its value on unswapped.
                _robot.Rotate(ClampToInt(dir) == 0 ? 1 : 0, speed);
                Pass(std::clamp(secs, 0.0, std::max(0.0, _options.maxSeconds - _time)));
                // Must come before the record's own time passes below, or the robot would turn a
                // little too far.
                _robot.Stop();
                break;
            }
            case FUNC_STOP:
                _robot.Stop();
                break;
            case FUNC_NECK_H: {
                double a = P(0);
                if (!failed) _robot.neckHorizontal = a;
                break;
            }
            case FUNC_EYE_LED: {
                double c = P(0);
                if (!failed) _robot.eyeLed.color = ClampToInt(c);
                break;
            }
            case FUNC_SPEAKER: {
                std::string name = r.TextFrom(11);
                _robot.sounds.push_back(name);
                t.note = name;
                break;
            }
            default: {
                // Code 0 with slot 3 stores a reading, with slot 0 only if the constructor's scan
                // allowed it. Code 566 stores even in slot 0. An unknown code stores with slot 5
                // and is ignored with slot 0.
                bool hasSlot = r.function == 0 ? (r.slot != 0 || _code0WritesSlot0)
                                               : (IsSensorCode(r.function) || r.slot != 0);
                if (hasSlot) {
                    double v = Reading(r, t);
                    // Reading has no failure result of its own; without this test a bad parameter
                    // would store a made-up value.
                    if (_status == Status::Error) {
                        failed = true;
                        break;
                    }
                    _slots[r.slot] = ClampToFloat(v);
                    t.slot = r.slot;
                    t.value = ClampToFloat(v);
                } else if (r.function == 0) {
                    t.note = "function code 0 is shared by several devices; nothing to do";
                } else {
                    t.note = "unknown function code; ignored";
                }
            }
        }
    }
    // A failed record costs no time and leaves the position on itself, so the state still shows
    // where the run broke off.
    if (failed || _status == Status::Error) {
        if (_status != Status::Error) _status = Status::Error;
        if (out) *out = t;
        return false;
    }
    // Comes after the action, so a motion just started already moves the robot during this record.
    Pass(RECORD_SECONDS);
    if (next) {
        t.next = _file.records()[*next].index;
        _pos = *next;
    } else {
        ++_pos;
        if (_pos >= _file.records().size()) _status = Status::Finished;  // cannot happen: the last is the end
    }
    if (out) *out = t;
    return true;
}

std::string ProgramExecutor::SummaryJson() const {
    json j;
    j["summary"] = true;
    j["status"] = StatusName(_status);
    j["program"] = _file.programName();
    if (!_error.empty()) j["error"] = _error;
    j["records"] = _executed;
    j["time"] = Num(_time);
    json robot;
    robot["x"] = Num(_robot.x);
    robot["y"] = Num(_robot.y);
    robot["heading"] = Num(_robot.heading);
    robot["motion"] = _robot.motion == SimRobot::Motion::Move ? "move"
                      : _robot.motion == SimRobot::Motion::Rotate ? "rotate" : "none";
    robot["speed"] = Num(_robot.speed);
    robot["blocked"] = _robot.blocked;
    robot["neckHorizontal"] = Num(_robot.neckHorizontal);
    robot["neckVertical"] = Num(_robot.neckVertical);
    robot["eyeLed"] = _robot.eyeLed.color;
    robot["suction"] = _robot.suction;
    robot["sounds"] = _robot.sounds;
    j["robot"] = robot;
    json slots = json::object();
    // The slots are kept unordered; sorting gives the same output order for the same content.
    // Every slot written is listed, including those that hold 0.
    std::map<uint16_t, double> sorted(_slots.begin(), _slots.end());
    for (auto [k, v] : sorted) slots[std::to_string(k)] = Num(v);
    j["slots"] = slots;
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

void RunToEnd(ProgramExecutor& exec, bool fast, const std::function<void(const TraceEntry&)>& onTrace,
              const std::function<bool()>& keepRunning) {
    // The pacing below compares this start with the executor's total time, so it expects a run
    // that begins at 0.
    auto start = std::chrono::steady_clock::now();
    TraceEntry t;
    while (true) {
        // Step then sets the status to Stopped without running a record, which ends the loop.
        if (keepRunning && !keepRunning()) exec.Stop();
        // Step leaves the entry alone when nothing runs; without a fresh one the previous record
        // would be traced twice.
        t = TraceEntry{};
        bool more = exec.Step(&t);
        if (!t.name.empty() && onTrace) onTrace(t);
        if (!more) break;
        if (!fast) {
            // Sleep until the wall clock catches up with simulated time, in short slices so that a
            // stop is noticed quickly.
            while (true) {
                double ahead = exec.time() - std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                if (ahead <= 0) break;
                // Leaves only the sleep; the poll at the top of the loop then does the stopping.
                if (keepRunning && !keepRunning()) break;
                std::this_thread::sleep_for(std::chrono::duration<double>(std::min(ahead, 0.05)));
            }
        }
    }
}

}  // namespace sim
