/*
 * Parses the botblocks-robot command line and carries out one of two subcommands. "run" loads a
 * download file and an optional world, drives a ProgramExecutor to its end and prints the trace
 * and a summary. "serve" fills a RobotConfig, starts a VirtualRobot and then only waits, while a
 * detached thread turns typed commands into calls on that robot. Both modes share one interrupt
 * flag, which they reset before they install their signal handlers and poll while they work. The
 * handlers found at entry are put back afterwards, because the whole program can be called from
 * inside another process.
 */
#include "sim/RobotCli.h"

#include <CLI/CLI.hpp>

#include <atomic>
#include <memory>
#include <csignal>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "platform/engine/core/AppVersion.h"
#include "protocol/MessageClass.h"
#include "protocol/MessagePairs.h"
#include "shell/NumberText.h"
#include "sim/ProgramExecutor.h"
#include "sim/VirtualRobot.h"

namespace sim {

namespace {

// Shared by both modes and the handler below. The handler only sets it, as very little else is
// allowed inside a signal handler; the loops notice the change at their next check.
std::atomic<bool> g_interrupted{false};
void OnSignal(int) { g_interrupted = true; }

// The class name of a request pair, from the built-in pairs and the pairs file.
std::string RequestName(uint8_t first, uint8_t second) {
    // Built once, on the first call, and then only read. Building it that late matters:
    // --resources sets its environment variable before the robot exists, so the pairs file is
    // looked up with that setting in place.
    static const auto names = [] {
        std::map<std::pair<uint8_t, uint8_t>, std::string> m;
        for (const auto& [pair, type] : protocol::MessagePairs::InitPairs())
            if (type) m[{pair.first, pair.second}] = type->Name();
        for (const auto& [pair, type] : protocol::MessagePairs::ConnectionPairs())
            if (type) m[{pair.first, pair.second}] = type->Name();
        // Assigning through [] lets the pairs file override a built-in name for the same pair,
        // just as the connection pairs override the init pairs above.
        for (const auto& e : protocol::MessagePairs::Load().entries) m[{e.pair.first, e.pair.second}] = e.className;
        return m;
    }();
    auto it = names.find({first, second});
    return it == names.end() ? "unknown request" : it->second;
}

// Splits at the first "=", so "0=12" gives code 0 and value 12. The two results are written only
// when both halves parse; on false just `why` is set, quoting the whole argument so that one bad
// --reading among several can be found.
bool ParseReading(const std::string& text, int& code, double& value, std::string& why) {
    auto eq = text.find('=');
    if (eq == std::string::npos) {
        why = "--reading \"" + text + "\": expected CODE=VALUE, for example 0=12";
        return false;
    }
    std::string c = text.substr(0, eq), v = text.substr(eq + 1);
    // Reading into a uint16_t is what limits the code to 0 to 65535; it is widened to int only
    // after the check.
    const auto n = shell::NumberText::ReadInteger<uint16_t>(c);
    if (!n) {
        why = "--reading \"" + text + "\": \"" + c + "\" is not a function code (0 to 65535)";
        return false;
    }
    const auto d = shell::NumberText::ReadDouble(v);
    if (!d) {
        why = "--reading \"" + text + "\": \"" + v + "\" is not a number";
        return false;
    }
    code = int(*n);
    value = *d;
    return true;
}

// Checks the input in order of cost: readings first (exit 2), then the download file and the world
// (exit 1), so nothing is executed unless all of it is usable. The summary goes to `out` and
// messages go to `err`, which keeps the output readable by a program.
int Run(const std::string& path, const std::string& worldPath, const std::vector<std::string>& readings, bool trace,
        bool fast, double maxSeconds, uint64_t maxRecords, std::ostream& out, std::ostream& err) {
    ProgramExecutor::Options opt;
    opt.maxSeconds = maxSeconds;
    opt.maxRecords = maxRecords;
    for (const auto& r : readings) {
        int code;
        double value;
        std::string why;
        if (!ParseReading(r, code, value, why)) {
            err << "botblocks-robot: " << why << "\n";
            return 2;
        }
        // A code given twice keeps the last value: "--reading 0=12 --reading 0=30" leaves 30.
        opt.readings[code] = value;
    }
    std::string why;
    auto file = DownloadFile::Load(path, &why);
    if (!file) {
        err << "botblocks-robot: " << why << "\n";
        return 1;
    }
    SimWorld world;
    if (!worldPath.empty()) {
        auto w = SimWorld::Load(worldPath, &why);
        if (!w) {
            err << "botblocks-robot: " << why << "\n";
            return 1;
        }
        world = std::move(*w);
    }
    ProgramExecutor exec(std::move(*file), std::move(world), opt);
    // Cleared before the handler goes in, so an interrupt from an earlier call in this process
    // can't end this run at once.
    g_interrupted = false;
    auto old = std::signal(SIGINT, OnSignal);
    RunToEnd(
        exec, fast,
        [&](const TraceEntry& t) {
            // Flushed line by line, so that a reader on a pipe sees each record as it runs and not
            // in blocks.
            if (trace) out << t.ToJson() << "\n" << std::flush;
        },
        [] { return !g_interrupted.load(); });
    std::signal(SIGINT, old);
    // Printed for every way a run can end, an interrupt and an error included, so whoever reads
    // the output can count on a summary once execution has begun.
    out << exec.SummaryJson() << "\n" << std::flush;
    if (exec.status() == ProgramExecutor::Status::Error) {
        err << "botblocks-robot: the program stopped with an error: " << exec.error() << "\n";
        return 1;
    }
    // Reaching a limit is not a failure: a forever loop is a normal program, so this only warns on
    // `err` and the exit code stays 0.
    if (exec.status() == ProgramExecutor::Status::Limit)
        err << "botblocks-robot: the program was still running after " << exec.executed() << " records and "
            << exec.time() << " simulated seconds; stopped (see --max-time, --max-records)\n";
    return 0;
}

}  // namespace

// Options are bound to local variables and to the fields of `cfg`, which the parse fills in.
// Whatever needs converting (the kind, the firmware version) is held as text and turned into its
// real type after the parse. An option that isn't given leaves its variable at the default it had.
int RobotCliMain(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"botblocks-robot: a virtual robot controller. It runs download files and answers the app "
                 "on the network like a real robot (on 127.0.0.1 unless told otherwise)."};
    app.set_version_flag("--version", std::string("botblocks-robot ") + engine::PACKAGED_APP_VERSION);
    // Exactly one subcommand must be given. The code after the parse relies on this: if it isn't
    // "run", it must be "serve".
    app.require_subcommand(1);

    auto* run = app.add_subcommand("run", "Check a download file and execute it on a simulated robot");
    std::string file, world;
    std::vector<std::string> readings;
    bool trace = false, fast = false;
    double maxSeconds = 600;
    uint64_t maxRecords = 1000000;
    run->add_option("FILE", file, "Download file (40-byte records)")->required();
    run->add_option("--world", world, "World file (JSON: obstacles, grey patches, touch and sound events)");
    run->add_option("--reading", readings,
                    "CODE=VALUE: the constant reading that records with this function code store in their slot "
                    "(code 0 serves every code-0 sensor)");
    run->add_flag("--trace", trace, "Print one JSON line per executed record");
    run->add_flag("--fast", fast, "Run as fast as possible instead of in real time");
    run->add_option("--max-time", maxSeconds, "Stop after this many simulated seconds")->capture_default_str();
    run->add_option("--max-records", maxRecords, "Stop after this many executed records")->capture_default_str();

    auto* serve = app.add_subcommand("serve", "Answer discovery, connection, heartbeats, queries and file transfers");
    RobotConfig cfg;
    std::string kind = "cerida", firmware;
    serve->add_option("--kind", kind, "Controller kind: cerebo or cerida")
        ->check(CLI::IsMember({"cerebo", "cerida"}))
        ->capture_default_str();
    serve->add_option("--machine-type", cfg.machineType, "Machine type number (8 = W0)")->capture_default_str();
    serve->add_option("--firmware-version", firmware, "Firmware version a.b.c.d (default: from the state directory, else "
                                                      "4.<machine type>.0.0)");
    serve->add_option("--host", cfg.host, "Address to bind and report")->capture_default_str();
    serve->add_option("--discovery-port", cfg.discoveryPort, "UDP port for discovery broadcasts (0 = any free port)")
        ->capture_default_str();
    serve->add_option("--reply-port", cfg.replyPort, "UDP port of the app that discovery replies go to")
        ->capture_default_str();
    serve->add_option("--tcp-port", cfg.tcpPort, "TCP port for connection and heartbeats (0 = any free port)")
        ->capture_default_str();
    serve->add_option("--data-port", cfg.dataPort, "UDP data port for command frames (0 = any free port)")
        ->capture_default_str();
    serve->add_option("--file-port", cfg.filePort, "TCP port for file transfers (0 = any free port)")
        ->capture_default_str();
    serve->add_option("--state", cfg.stateDir, "State directory (firmware version, resource versions, received files)");
    serve->add_option("--world", cfg.worldFile, "World file for the programs it runs");
    serve->add_option("--name", cfg.name, "Robot name reported to the app")->capture_default_str();
    serve->add_option("--language", cfg.languageType, "Resource language reported by a cerida (0 Chinese, 1 English)")
        ->check(CLI::Range(0, 255))
        ->capture_default_str();
    serve->add_flag("--charging", cfg.charge, "Report that the robot is charging");
    serve->add_flag("--refuse", cfg.refuse, "Answer discovery as not connectable");
    serve->add_flag("--silent", cfg.silent, "Accept connections but answer nothing");
    serve->add_option("--slow", cfg.replyDelaySeconds, "Answer every request this many seconds late");
    serve->add_flag("--fast", cfg.fastPrograms, "Run received programs as fast as possible");
    std::string resources;
    serve->add_option("--resources", resources,
                      "Packaged data directory holding config/message_pairs.json (default: $BOTBLOCKS_RESOURCES, "
                      "else resources/ beside the program)");
    bool verbose = false;
    serve->add_flag("--verbose", verbose, "Print every request the robot takes in");
    int dropAfter = 0;
    serve->add_option("--drop-after", dropAfter, "Close each TCP connection after this many heartbeats");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive here as well, because CLI11 reports them as a ParseError
        // with exit code 0. The text is collected in local streams and passed on to the caller's.
        // CLI11's own non-zero codes all become 2, the code for bad usage.
        std::ostringstream o, e2;
        int rc = app.exit(e, o, e2);
        out << o.str();
        err << e2.str();
        return rc == 0 ? 0 : 2;
    }

    if (*run) return Run(file, world, readings, trace, fast, maxSeconds, maxRecords, out, err);

    // The IsMember check has already refused other words, so anything that isn't "cerebo" is
    // "cerida" here.
    cfg.kind = kind == "cerebo" ? RobotKind::Cerebo : RobotKind::Cerida;
    // The final 1 overwrites a variable that is already set, so the option wins over the inherited
    // environment.
    if (!resources.empty()) setenv("BOTBLOCKS_RESOURCES", resources.c_str(), 1);
    if (!firmware.empty()) {
        auto v = ParseDottedVersion(firmware);
        if (!v) {
            err << "botblocks-robot: --firmware-version \"" << firmware << "\": expected four numbers 0 to 255, like 4.8.1.0\n";
            return 2;
        }
        cfg.firmwareVersion = *v;
    }
    // Shared with the detached input thread, which may still be blocked in a read when this
    // function returns. Its copy of the pointer keeps the robot alive until that thread ends.
    auto robotPtr = std::make_shared<VirtualRobot>(cfg);
    VirtualRobot& robot = *robotPtr;
    robot.SetDropAfterHeartbeats(dropAfter);
    // Set before Start, so the callback is in place when the first request comes in.
    if (verbose) {
        robot.onRequest = [](const RobotFrame& f) {
            // The line is put together first and written in one go, since the input thread also
            // prints to std::cout. The pair's bytes are cast to int because a uint8_t would be
            // printed as a character.
            std::ostringstream line;
            line << "botblocks-robot: <- " << RequestName(f.first, f.second) << " (" << int(f.first) << ","
                 << int(f.second) << "), " << f.body.size() << " body bytes\n";
            std::cout << line.str() << std::flush;
        };
    }
    std::string why;
    // A failed start returns before any handler is installed or thread created, so there is
    // nothing to undo.
    if (!robot.Start(&why)) {
        err << "botblocks-robot: cannot start: " << why << "\n";
        return 3;
    }
    out << robot.Describe() << "\n"
        << "botblocks-robot: commands on standard input: silent on|off, refuse on|off, slow SECONDS, drop, "
           "stop-program, status, quit\n"
        << std::flush;
    g_interrupted = false;
    auto oldInt = std::signal(SIGINT, OnSignal);
    auto oldTerm = std::signal(SIGTERM, OnSignal);
    // Commands from a person at the terminal. The reader is detached: it may sit in a read when the
    // robot stops, and ends with the process.
    auto quitPtr = std::make_shared<std::atomic<bool>>(false);
    // On the heap for the same reason as the robot: the thread may outlive this stack frame. The
    // flag works both ways, as the thread sets it on "quit" and this function sets it when a
    // signal ends the wait.
    std::atomic<bool>& quit = *quitPtr;
    std::thread([robotPtr, quitPtr] {
        VirtualRobot& robot = *robotPtr;
        std::atomic<bool>& quit = *quitPtr;
        // Uses std::cout and not the caller's `out`, which is only a reference and may be gone
        // while this thread still runs.
        std::ostream& out = std::cout;
        // The flag is tested before each read. End of input ends the thread without setting it, so
        // a robot started with its standard input closed keeps serving until a signal arrives.
        for (std::string line; !quit && std::getline(std::cin, line);) {
            std::istringstream words(line);
            std::string cmd, arg;
            // Only the first two words count: "drop now" acts as "drop". A blank line leaves `cmd`
            // empty and is skipped, and "silent" without on or off falls through to the unknown
            // command message.
            words >> cmd >> arg;
            if (cmd.empty()) continue;
            if (cmd == "quit" || cmd == "exit") {
                quit = true;
            } else if ((cmd == "silent" || cmd == "refuse") && (arg == "on" || arg == "off")) {
                if (cmd == "silent")
                    robot.SetSilent(arg == "on");
                else
                    robot.SetRefuse(arg == "on");
                out << "botblocks-robot: " << cmd << " " << arg << "\n" << std::flush;
            } else if (cmd == "slow") {
                const auto s = shell::NumberText::ReadDouble(arg);
                if (!s || *s < 0) {
                    out << "botblocks-robot: slow needs seconds (0 or more), for example \"slow 0.5\"\n" << std::flush;
                    continue;
                }
                robot.SetReplyDelay(*s);
                out << "botblocks-robot: answers " << *s << " s late\n" << std::flush;
            } else if (cmd == "drop") {
                robot.DropConnections();
                out << "botblocks-robot: connections dropped\n" << std::flush;
            } else if (cmd == "stop-program") {
                robot.StopProgram();
            } else if (cmd == "status") {
                out << robot.Describe() << "; " << robot.HeartbeatsAnswered() << " heartbeats answered, "
                    << robot.OpenConnections() << " open connections, program "
                    << (robot.ProgramRunning() ? "running" : "not running") << "\n"
                    << std::flush;
            } else {
                out << "botblocks-robot: unknown command \"" << line << "\"\n" << std::flush;
            }
        }
    }).detach();
    while (!g_interrupted && !quit) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // After a signal the thread doesn't know yet that the robot is going; this ends its loop at
    // the next check.
    quit = true;
    // The earlier handlers return before Stop, so if stopping takes long, a second Ctrl-C has its
    // former effect again and isn't swallowed by the flag.
    std::signal(SIGINT, oldInt);
    std::signal(SIGTERM, oldTerm);
    robot.Stop();
    out << "botblocks-robot: stopped\n";
    return 0;
}

int RobotCliMain(int argc, char** argv) { return RobotCliMain(argc, argv, std::cout, std::cerr); }

}  // namespace sim
