#pragma once
// LuaError: a failure inside the script engine, carrying the Lua message and, where the engine
// gives one, its traceback. Thrown to C++ callers of scripts; inside a bound C++ function every
// exception (this one included) is turned back into a Lua error with its text.
#include <stdexcept>
#include <string>

namespace script {

class LuaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace script
