#pragma once
// A forked child of the test that does some work, reports a text and waits to be killed: the
// way to test what survives a SIGKILL in the middle of work.
#include <functional>
#include <string>

namespace bbtest {

struct KilledChildReport {
    std::string text;     // what the child reported
    bool said = false;    // a whole report arrived
    bool killed = false;  // the child ended by the SIGKILL, not by itself
};

// Runs `work` in a forked child; its answer is sent back whole, then the child waits. Once the
// report is in, or after `maxSeconds`, the child is killed with SIGKILL and reaped.
KilledChildReport RunChildUntilKilled(const std::function<std::string()>& work, int maxSeconds);

}  // namespace bbtest
