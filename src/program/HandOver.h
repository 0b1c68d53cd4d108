#pragma once
// HandOver: runs the steps by which one instruction passes control to the next (its successor,
// its parent's handler, the end-of-chain callback) one after another instead of nested.
//
// A chain of blocks that all complete at once (typed operators, waits of 0) would otherwise nest
// one call per block and overflow the stack. Run(fn) calls fn at once when no hand-over is under
// way on this thread; otherwise fn is queued and called by the outermost Run after the running
// step and those queued before it (first in, first out). So everything a call starts has run
// before the outermost call returns, with a stack depth that does not grow with the chain.
// Frame-loop thread only (one queue per thread).
#include <functional>

namespace program {

class HandOver {
public:
    static void Run(std::function<void()> fn);
    // Whether a hand-over is being run on this thread right now.
    static bool IsRunning();
};

}  // namespace program
