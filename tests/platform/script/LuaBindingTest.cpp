// The binding helper on small sample classes: members, statics, enums, callback lists, Lua
// functions as delegates, byte tables, out-parameters and errors.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/core/CallbackList.h"
#include "platform/engine/core/Delegate.h"
#include "platform/engine/core/Object.h"
#include "platform/script/LuaState.h"

namespace {

using script::LuaError;
using script::LuaState;

// The gap before 7 matters: a binding that numbered the names by position would give Blue 3 and
// fail.
enum class Color { Red = 1, Green = 2, Blue = 7 };

// The main sample class, with one member of each sort the helper can bind. Its callback list and
// delegate are public because scripts add to the one and assign the other.
class Counter : public engine::Object {
public:
    int count = 0;
    std::string label = "c";
    engine::CallbackList<void(int)> onChanged;
    engine::Delegate<bool(int)> filter;

    // The filter is asked first. If it refuses, the count stays, no callback runs and the old
    // count is returned; otherwise the callbacks get the new total, not `n`.
    int Add(int n) {
        if (filter && !filter(n)) return count;
        count += n;
        onChanged.Invoke(count);
        return count;
    }
    int Count() const { return count; }
    void Fail(const std::string& why) { throw std::runtime_error("counter failed: " + why); }

    // Shared by the whole process and not reset in `SetUp`, so a test that reads it has to set it
    // first.
    static inline int instances = 0;
    static int Twice(int v) { return 2 * v; }
};

// Exists to be handed to Lua behind a base pointer, where only its dynamic type tells that `Shout`
// is available.
class LoudCounter : public Counter {
public:
    std::string Shout() const { return label + "!"; }
};

struct Service : engine::Object {
    // Does not own the service. A test points it at a live object and clears it before that object
    // goes.
    static inline Service* current = nullptr;
    static Service* instance() { return current; }
    int calls = 0;
    engine::CallbackList<void()> onPing;
    int Ping(int v) {
        // Callbacks run before `calls` is raised, so they still see the old number. The first
        // Ping(10) then returns 1 + 10 = 11.
        onPing.Invoke();
        return ++calls + v;
    }
};

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int b : v) out.push_back(static_cast<uint8_t>(b));
    return out;
}

// Each test gets its own Lua state with the classes registered afresh, so globals and callbacks
// set by one script don't reach the next test. `Eval` reads a value back into C++, and `ErrorOf`
// turns an expected failure into text that can be searched.
class LuaBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua.Class<Counter>("Counter")
            .Constructor<>()
            .Method("Add", &Counter::Add)
            .Method("Fail", &Counter::Fail)
            .Property("Count", &Counter::Count)
            .Field("label", &Counter::label)
            .Field("filter", &Counter::filter)
            .Event("onChanged", &Counter::onChanged)
            .Static("Twice", &Counter::Twice)
            .StaticField("instances", &Counter::instances)
            .Static("Split", [](int v) { return std::make_tuple(v / 10, v % 10); })
            .Static("Reverse",
                    [](std::vector<uint8_t> b) { return std::vector<uint8_t>(b.rbegin(), b.rend()); })
            .Static("Make", [](const std::string& label) {
                // The object leaves as a pointer to `engine::Object`, so the binding has to find
                // the real class at run time.
                auto c = std::make_shared<LoudCounter>();
                c->label = label;
                return std::shared_ptr<engine::Object>(c);
            });
        lua.Class<LoudCounter>("LoudCounter").Base<Counter>().Method("Shout", &LoudCounter::Shout);
        lua.Class<Color>("Color").Value("Red", Color::Red).Value("Green", Color::Green).Value("Blue", Color::Blue);
        lua.Class<Service>("Service").Service(&Service::instance).Method("Ping", &Service::Ping).Event("onPing", &Service::onPing);
    }

    template <typename T>
    T Eval(const std::string& expr) {
        // The value is pushed, read from the top at -1 and popped again, which leaves the Lua
        // stack as it was. `T` should own its data, since it is used after the pop.
        lua.DoString("return " + expr).Push(lua.L());
        T v = script::LuaValue<T>::Get(lua.L(), -1);
        script::api::Pop(lua.L(), 1);
        return v;
    }
    std::string ErrorOf(const std::string& code) {
        try {
            lua.DoString(code);
        } catch (const LuaError& e) {
            // Only `LuaError` is caught; another exception type escapes and fails the test.
            // Without an error the text below is returned, which contains none of the messages
            // searched for.
            return e.what();
        }
        return "(no error)";
    }

    LuaState lua;
};

TEST_F(LuaBindingTest, ConstructorMakesAnOwnedObject) {
    lua.DoString("c = Counter(); c:Add(3); c:Add(4)");
    EXPECT_EQ(Eval<int>("c.Count"), 7);
    EXPECT_EQ(Eval<std::string>("c.label"), "c");
}

TEST_F(LuaBindingTest, MembersReadAndWrite) {
    auto c = std::make_shared<Counter>();
    lua.SetGlobal("c", c);
    // The script works on the same object C++ holds: 3 + 4 makes Count 7, and the label becomes
    // "x7".
    lua.DoString("c:Add(3); c:Add(4); c.label = 'x' .. c.Count");
    EXPECT_EQ(c->count, 7);
    EXPECT_EQ(c->label, "x7");
    EXPECT_NE(ErrorOf("c.Count = 1").find("'Count' of Counter is read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("c.nothing = 1").find("Counter has no property 'nothing'"), std::string::npos);
    // Reading an unknown member gives nil, while writing one, as just above, is an error.
    lua.DoString("assert(c.nothing == nil)");
}

TEST_F(LuaBindingTest, StaticsEnumsAndOutParameters) {
    // A colon call passes the class table or the object as an extra first argument, which must not
    // be taken for `v`. Split(47) returns its tuple as two Lua values, 47 / 10 = 4 and 47 % 10 =
    // 7.
    lua.DoString(R"(
        assert(Counter.Twice(21) == 42)
        assert(Counter:Twice(4) == 8, 'called with a colon')
        local c = Counter()
        assert(c:Twice(5) == 10 and c.Twice(6) == 12, 'statics through an object')
        Counter.instances = 5
        local a, b = Counter.Split(47)
        assert(a == 4 and b == 7)
        assert(Color.Blue == 7 and Color.Red == 1)
    )");
    EXPECT_EQ(Counter::instances, 5);
    EXPECT_NE(ErrorOf("Color.Blue = 3").find("read-only"), std::string::npos);
}

TEST_F(LuaBindingTest, ByteTablesAreKeyedFromOne) {
    // The reversed table is {0xFF, 0x80, 2, 1}, with its first element at 1 and nothing at 0.
    lua.DoString(R"(
        local r = Counter.Reverse({1, 2, 0x80, 0xFF})
        assert(#r == 4 and r[1] == 0xFF and r[2] == 0x80 and r[4] == 1 and r[0] == nil)
        local s = Counter.Reverse({-1})
        assert(s[1] == 0xFF, 'signed bytes keep their low 8 bits')
    )");
    auto* L = lua.L();
    // `Get` leaves the table on the stack, so the one `Push` is matched by the one `Pop` below.
    script::LuaValue<std::vector<uint8_t>>::Push(L, Bytes({9, 8}));
    EXPECT_EQ(script::LuaValue<std::vector<uint8_t>>::Get(L, -1), Bytes({9, 8}));
    script::api::Pop(L, 1);
    // The bad element is the table's second, but the message counts arguments, and the table is
    // argument 1.
    EXPECT_NE(ErrorOf("Counter.Reverse({1, 'x'})").find("bad argument #1 to 'Counter.Reverse'"), std::string::npos);
}

TEST_F(LuaBindingTest, DerivedObjectsArriveAsTheirOwnClass) {
    // Finding the name at position 1 shows that the text starts with the derived class, not with
    // Counter.
    lua.DoString(R"(
        local o = Counter.Make('hey')
        assert(o:Shout() == 'hey!', 'the derived method')
        assert(o:Add(2) == 2, 'the base method through the derived object')
        assert(tostring(o):find('LoudCounter') == 1)
    )");
}

TEST_F(LuaBindingTest, CallbackListJoinAndLeaveWithTheSameFunction) {
    auto c = std::make_shared<Counter>();
    lua.SetGlobal("c", c);
    // Callbacks run in the order they were added, so Add(5) stores 5 and then -5. `onChanged` is a
    // named global so that the very same function can be passed to Remove later.
    lua.DoString(R"(
        seen = {}
        function onChanged(v) seen[#seen + 1] = v end
        c.onChanged:Add(onChanged)
        c.onChanged:Add(function(v) seen[#seen + 1] = -v end)
    )");
    EXPECT_EQ(c->onChanged.Count(), 2u);
    c->Add(5);
    lua.DoString("assert(#seen == 2 and seen[1] == 5 and seen[2] == -5)");
    // Another closure with the same body is another function: nothing is removed.
    lua.DoString("assert(c.onChanged:Remove(function(v) seen[#seen + 1] = v end) == false)");
    EXPECT_EQ(c->onChanged.Count(), 2u);
    lua.DoString("assert(c.onChanged:Remove(onChanged) == true)");
    EXPECT_EQ(c->onChanged.Count(), 1u);
    // The count goes from 5 to 6 and only the negating callback is left, hence the single new
    // entry -6.
    c->Add(1);
    lua.DoString("assert(#seen == 3 and seen[3] == -6)");
}

TEST_F(LuaBindingTest, LuaFunctionsBecomeDelegatesAndCompareBySameFunction) {
    auto c = std::make_shared<Counter>();
    lua.SetGlobal("c", c);
    lua.DoString("function even(n) return n % 2 == 0 end; c.filter = even");
    // 3 is odd, so the filter refuses it and the count stays 0; 4 passes.
    EXPECT_EQ(c->Add(3), 0);
    EXPECT_EQ(c->Add(4), 4);
    // This copy keeps the earlier delegate alive for comparison while the field is assigned again.
    // Equality follows the Lua function itself: an identical body in a new closure does not match.
    auto first = c->filter;
    lua.DoString("c.filter = even");
    EXPECT_TRUE(first == c->filter);
    lua.DoString("c.filter = function(n) return n % 2 == 0 end");
    EXPECT_FALSE(first == c->filter);
    lua.DoString("local f = c.filter; assert(f(2) == true and f(3) == false, 'a delegate read back is callable')");
}

TEST_F(LuaBindingTest, ExceptionsBecomeLuaErrorsWithTheirText) {
    auto c = std::make_shared<Counter>();
    lua.SetGlobal("c", c);
    // `c.Fail` is fetched without a colon, so `c` has to be passed explicitly as self.
    lua.DoString(R"(
        local ok, err = pcall(c.Fail, c, 'disk full')
        assert(not ok and err:find('counter failed: disk full'), err)
    )");
    EXPECT_NE(ErrorOf("c:Add('many')").find("bad argument #1 to 'Counter.Add' (number expected, got string)"),
              std::string::npos);
    // With a dot, 5 lands in the place of self, so the error is about self and not about argument
    // 1.
    EXPECT_NE(ErrorOf("Counter.Add(5)").find("bad self for 'Counter.Add'"), std::string::npos);
    EXPECT_EQ(Eval<int>("1 + 1"), 2) << "the engine still works";
}

// A script callback that fails when C++ calls it is reported with its traceback and that call
// abandoned: the C++ caller goes on, the callbacks after it in the list still run, and a
// callback with a result gives the default one.
TEST_F(LuaBindingTest, FailingScriptCallbacksAreReportedAndAbandoned) {
    std::vector<std::string> reports;
    lua.SetErrorReporter([&](const std::string& m) { reports.push_back(m); });
    auto c = std::make_shared<Counter>();
    lua.SetGlobal("c", c);
    lua.DoString(R"(
        after = 0
        c.onChanged:Add(function() error('boom in script') end)
        c.onChanged:Add(function(v) after = v end)
        c.filter = function(n) return n.x end
    )");
    int result = -1;
    // The filter indexes a number and fails, and its default answer false refuses the 1. The count
    // stays 0 and the list is not invoked, so only one report exists so far.
    EXPECT_NO_THROW(result = c->Add(1));
    EXPECT_EQ(result, 0) << "the failing filter answers false";
    // With the filter emptied, Add(2) reaches the list: the first callback fails and adds the
    // second report, the next one stores 2.
    c->filter = {};
    EXPECT_NO_THROW(c->Add(2));
    EXPECT_EQ(Eval<int>("after"), 2) << "the callback after the failing one ran";
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NE(reports[0].find("attempt to index a number value"), std::string::npos) << reports[0];
    EXPECT_NE(reports[1].find("boom in script"), std::string::npos) << reports[1];
    EXPECT_NE(reports[1].find("stack traceback"), std::string::npos) << reports[1];
}

TEST_F(LuaBindingTest, WatchedObjectsReadAsGoneAfterTheyAreFreed) {
    auto c = std::make_shared<Counter>();
    // The script gets a reference that does not keep the object alive, so `c` stays the only owner
    // and the reset below really frees it.
    script::PushWatched(lua.L(), c.get());
    script::LuaRef ref(lua.L(), -1);
    script::api::Pop(lua.L(), 1);
    lua.SetGlobal("w", ref);
    lua.DoString("assert(w:Add(1) == 1)");
    c.reset();
    EXPECT_NE(ErrorOf("w:Add(1)").find("the Counter was destroyed"), std::string::npos);
}

TEST_F(LuaBindingTest, ServicesAnswerOnTheClassTable) {
    EXPECT_NE(ErrorOf("Service.Ping(1)").find("Service does not exist"), std::string::npos);
    auto s = std::make_shared<Service>();
    Service::current = s.get();
    // Dot and colon calls both reach the current service: calls becomes 1 and then 2, giving 11
    // and 12. The Ping(0) after them is the third call.
    lua.DoString("assert(Service.Ping(10) == 11); assert(Service:Ping(10) == 12)");
    lua.DoString("pings = 0; list = Service.onPing; list:Add(function() pings = pings + 1 end); Service.Ping(0)");
    EXPECT_EQ(Eval<int>("pings"), 1);
    EXPECT_EQ(s->calls, 3);
    // Cleared before the release, so `instance()` can't hand out a freed service. The script's
    // global `list` still refers to the old one.
    Service::current = nullptr;
    s.reset();
    EXPECT_NE(ErrorOf("list:Add(print)").find("destroyed"), std::string::npos)
        << "a service's callback list kept by a script reads as gone with the service";
}

TEST_F(LuaBindingTest, MembersAreListedInBindingOrder) {
    // The derived class lists only its own member, not those of Counter. The enum order differs
    // from an alphabetical one, which would start with Blue.
    lua.DoString(R"(
        local m = getmetatable(LoudCounter).__members(LoudCounter)
        assert(#m == 1 and m[1] == 'Shout')
        local c = getmetatable(Color).__members(Color)
        assert(table.concat(c, ',') == 'Red,Green,Blue')
    )");
}

TEST_F(LuaBindingTest, ReferencesOutlivingTheEngineGoQuiet) {
    engine::CallbackList<void(int)> list;
    {
        LuaState other;
        other.Class<Counter>("Counter").Event("onChanged", &Counter::onChanged);
        auto c = std::make_shared<Counter>();
        other.SetGlobal("c", c);
        other.DoString("hits = 0; c.onChanged:Add(function() hits = hits + 1 end)");
        // Copies the script's callback into a list that outlives `other`, so it is invoked after
        // its Lua state has closed.
        list.Add(c->onChanged.GetSnapshot()->at(0));
    }
    EXPECT_NO_THROW(list.Invoke(1));
}

TEST_F(LuaBindingTest, LoadersAloneProvideModules) {
    lua.AddLoader([](const std::string& name) -> std::optional<LuaState::Module> {
        // The chunk receives the module name and its path as arguments; `select(2, ...)` picks the
        // path, which is how the result shows that both were passed on.
        if (name == "greeting") return LuaState::Module{"return 'hi from ' .. select(2, ...)", "res/greeting.lua"};
        return std::nullopt;
    });
    lua.UseOnlyLoaders();
    EXPECT_EQ(Eval<std::string>("require 'greeting'"), "hi from res/greeting.lua");
    lua.DoString("package.preload.pre = function() return 'preloaded' end; assert(require 'pre' == 'preloaded')");
    // The working directory and native libraries are no module source any more.
    std::string err = ErrorOf("require 'string_nowhere_on_disk'");
    EXPECT_NE(err.find("no script 'string_nowhere_on_disk'"), std::string::npos) << err;
    // Lua's stock file searchers add a "no file" line for each path they try, so its absence shows
    // they did not run.
    EXPECT_EQ(err.find("no file"), std::string::npos) << "no file searcher ran: " << err;
    lua.DoString("assert(package.loadlib == nil)");
}

TEST_F(LuaBindingTest, PrecompiledChunksAreRefused) {
    // The escape byte followed by "Lua" is the signature that opens precompiled chunks; the state
    // has to refuse it as binary instead of loading it.
    EXPECT_NE(ErrorOf(std::string("\x1bLua", 4)).find("binary"), std::string::npos);
}

}  // namespace
