#pragma once
// ViewScripts: how the popup, toast and tip façades reach the scripts that draw them.
//
// The UI layer cannot see the script host, so the host installs a finder at start: given a
// global path ("CSharpManager.OpenPopupView") it returns a call, or an empty call when the
// scripts have no such function. Arguments cross as strings, integers and no-argument
// callbacks. Installing (or clearing) a finder drops every cached call, so nothing outlives the
// script state it came from. Frame-loop thread only.
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace ui {

using ScriptArg = std::variant<std::string, int, std::function<void()>>;
using ScriptCall = std::function<void(const std::vector<ScriptArg>& args)>;
using ScriptFinder = std::function<ScriptCall(const std::string& globalPath)>;

class ViewScripts {
public:
    static void SetFinder(ScriptFinder finder);
    // The call for a global path; empty while no finder is set or the function is missing.
    static ScriptCall Find(const std::string& globalPath);
    // Calls a cached call, looking it up first while it is empty; false when it is missing.
    static bool CallCached(ScriptCall& cache, const std::string& globalPath, const std::vector<ScriptArg>& args);
};

}  // namespace ui
