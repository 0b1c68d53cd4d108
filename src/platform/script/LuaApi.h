#pragma once
// Thin wrappers over the Lua C API, so that headers of the binding helper never include Lua.
// Every function here maps to one or two Lua API calls; none of them raises a Lua error except
// Error (and memory errors inside Lua itself). Indices follow Lua: positive from the bottom,
// negative from the top.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct lua_State;

namespace script {

using CFunction = int (*)(lua_State*);

enum class LuaType : int8_t {
    None = -1, Nil = 0, Boolean, LightUserdata, Number, String, Table, Function, Userdata, Thread
};

namespace api {

int GetTop(lua_State* L);
void SetTop(lua_State* L, int idx);
void Pop(lua_State* L, int n);
int AbsIndex(lua_State* L, int idx);
LuaType Type(lua_State* L, int idx);
// "number", "string", ... or the class name of a bound object.
std::string TypeName(lua_State* L, int idx);
void PushValue(lua_State* L, int idx);
void Remove(lua_State* L, int idx);
void Insert(lua_State* L, int idx);

void PushNil(lua_State* L);
void PushBool(lua_State* L, bool v);
void PushInteger(lua_State* L, int64_t v);
void PushNumber(lua_State* L, double v);
void PushString(lua_State* L, std::string_view s);
void PushLightUserdata(lua_State* L, void* p);
void PushClosure(lua_State* L, CFunction fn, int upvalues);
void PushGlobalTable(lua_State* L);

bool ToBool(lua_State* L, int idx);
bool IsInteger(lua_State* L, int idx);
// The value as an integer (floats with an exact integer value too); false when not a number.
bool ToInteger(lua_State* L, int idx, int64_t& out);
bool ToNumber(lua_State* L, int idx, double& out);
// Only real strings (numbers are not converted).
bool ToString(lua_State* L, int idx, std::string_view& out);
void* ToUserdata(lua_State* L, int idx);
const void* ToPointer(lua_State* L, int idx);
int UpvalueIndex(int i);

void NewTable(lua_State* L, int narr = 0, int nrec = 0);
// t[key] = top of stack (popped), without metamethods.
void RawSetField(lua_State* L, int tableIdx, std::string_view key);
void RawSetI(lua_State* L, int tableIdx, int64_t n);
// Pushes t[key] without metamethods; returns its type.
LuaType RawGetField(lua_State* L, int tableIdx, std::string_view key);
LuaType RawGetI(lua_State* L, int tableIdx, int64_t n);
// Pushes t[k] where k is the value on top (popped).
LuaType RawGet(lua_State* L, int tableIdx);
// t[key] = value for the key and value on top (both popped).
void RawSet(lua_State* L, int tableIdx);
size_t RawLen(lua_State* L, int idx);
bool RawEqual(lua_State* L, int a, int b);
// Iterates a table: pushes key and value and returns true, or pops the key and returns false.
bool Next(lua_State* L, int tableIdx);

void* NewUserdata(lua_State* L, size_t size);
void SetMetatable(lua_State* L, int idx);
bool GetMetatable(lua_State* L, int idx);

// References in the registry.
int Ref(lua_State* L);  // pops the top value
void Unref(lua_State* L, int ref);
void PushRef(lua_State* L, int ref);
constexpr int NO_REF = -2;

// Calls the function below nargs arguments with a traceback handler. On failure returns false
// with the message and traceback in err and nothing left on the stack.
bool PCall(lua_State* L, int nargs, int nresults, std::string& err);
// Compiles a chunk; pushes the function, or returns false with the message in err.
bool Load(lua_State* L, std::string_view code, const std::string& chunkName, std::string& err);
// Sets the first upvalue (_ENV) of the function at fnIdx to the value on top (popped).
void SetEnv(lua_State* L, int fnIdx);
// Raises the value on top as a Lua error (does not return).
[[noreturn]] void Error(lua_State* L);
// An incremental collection step (the per-frame housekeeping).
void GcStep(lua_State* L);
void GcFull(lua_State* L);
size_t GcKilobytes(lua_State* L);

// Per-state pointer (the helper's registry), in the state's extra space.
void SetExtra(lua_State* L, void* p);
void* GetExtra(lua_State* L);

}  // namespace api
}  // namespace script
