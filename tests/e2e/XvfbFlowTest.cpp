// One run of the real program under Xvfb, driven by real X events (tests/e2e/xvfb_flow.sh), with a
// screenshot of each screen of the flow compared to its reference picture. Skipped when xvfb-run
// or xdotool is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/engine/render/Sprite.h"
#include "platform/host/Net.h"
#include "support/TestEnv.h"
#include "support/UiTestSupport.h"

namespace {

namespace fs = std::filesystem;

// The name goes into the shell command unquoted, so pass plain program names only. A status of 0
// from the shell's own lookup means that the tool was found.
bool OnPath(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// Share of pixels that differ by more than 48 in a channel; 1 when the pictures cannot be compared.
double Difference(const fs::path& a, const fs::path& b) {
    if (!fs::exists(a) || !fs::exists(b)) return 1;
    auto x = engine::Sprite::FromPng(bbtest::ReadBytes(a));
    auto y = engine::Sprite::FromPng(bbtest::ReadBytes(b));
    if (!x || !y || x->width() != y->width() || x->height() != y->height()) return 1;
    size_t bad = 0;
    for (int j = 0; j < x->height(); ++j)
        for (int i = 0; i < x->width(); ++i)
            if (!bbtest::ColorNear(x->GetPixel(i, j), y->GetPixel(i, j), 48.f / 255.f)) ++bad;
    // For a 1000 by 500 picture, 10,000 differing pixels give 0.02, the largest share that the
    // test below accepts.
    return static_cast<double>(bad) / (static_cast<double>(x->width()) * x->height());
}

// The automation script: a screenshot of each screen a few frames after it shows, then quit.
std::string AutomationScript(const std::string& out) {
    // The folder sits in a Lua long string, so quotes and backslashes in it need no escaping, but
    // "]]" would end it early. The script wraps ScreenFlow.Update and calls the old function
    // first, so the program keeps running as usual. The counter restarts whenever a screen stops
    // being ready, so a picture is taken on the twelfth ready frame in a row. After the fourth
    // picture the script asks the program to quit, and further updates find no stage and return.
    return "local out = [[" + out + R"(]]
local stage, wait = 1, 0
local stages = {
    { name = "xvfb_home", ready = function() return UIManager.GetView("ui/home/home_view") ~= nil end },
    { name = "xvfb_scanning", ready = function() return UIManager.GetView("ui/scanning/scanning_view") ~= nil end },
    { name = "xvfb_connected", ready = function()
        return ConnectionStatus.state == 2 and UIManager.GetView("ui/scanning/scanning_view") == nil end },
    { name = "xvfb_editor", ready = function()
        return UIManager.GetView("Scratch/ui/scratch_programming_view") ~= nil end },
}
local update = ScreenFlow.Update
function ScreenFlow.Update(dt)
    update(dt)
    local s = stages[stage]
    if not s then return end
    if not s.ready() then wait = 0 return end
    wait = wait + 1
    if wait < 12 then return end  -- past fades and the first drawing
    AppFlow.Screenshot(out .. "/" .. s.name .. ".png")
    stage, wait = stage + 1, 0
    if not stages[stage] then UIManager.OnQuit() end
end
)";
}

TEST(XvfbFlowTest, TheRealProgramWalksTheFlowUnderRealXEvents) {
    if (!OnPath("xvfb-run") || !OnPath("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool is missing";
    const char* buildDir = std::getenv("BOTBLOCKS_BUILD_DIR");
    // Once the tools are present, a missing build directory variable is a failure and not a skip.
    ASSERT_NE(buildDir, nullptr);
    const fs::path build(buildDir), source(bbtest::SourceDir());
    if (!fs::exists(build / "src/app/botblocks") || !fs::exists(build / "src/sim/cli/botblocks-robot"))
        GTEST_SKIP() << "the programs are not built in " << build;

    bbtest::TempDir out("bbxvfb");
    const fs::path script = out / "flow.lua";
    std::ofstream(script) << AutomationScript(out.str());
    // Port 0 lets the system pick a free UDP port. Its number becomes the script's last argument,
    // and the socket is closed first so that this test no longer holds the port.
    auto probe = hostactivity::Socket::BindUdp(*hostactivity::ParseIPv4("127.0.0.1"), 0, false, nullptr);
    ASSERT_TRUE(probe);
    const int reply = probe->LocalPort();
    probe.reset();

    // A run over 120 seconds is ended by timeout with a nonzero status, which fails the check
    // below. Both output streams go to driver.out, whose text becomes the failure message.
    const std::string cmd = "timeout 120 " + (source / "tests/e2e/xvfb_flow.sh").string() + " '" + build.string() +
                            "' '" + source.string() + "' '" + out.str() + "' '" + script.string() + "' " +
                            std::to_string(reply) + " >'" + (out / "driver.out").string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream log(out / "driver.out");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rc, 0) << text;

    // These names must match those in the Lua stages, which name the screenshot files.
    for (const char* name : {"xvfb_home", "xvfb_scanning", "xvfb_connected", "xvfb_editor"}) {
        SCOPED_TRACE(name);
        const fs::path shot = out / (std::string(name) + ".png");
        const fs::path ref = source / "tests/fixtures/ui/screens" / (std::string(name) + ".png");
        ASSERT_TRUE(fs::exists(shot));
        const char* update = std::getenv("BOTBLOCKS_UPDATE_REFERENCES");
        // A missing reference is created from this run's screenshot and not compared, so a
        // screen's first run cannot fail on its looks.
        if (!fs::exists(ref) || (update && std::string(update) == "1")) {
            fs::copy_file(shot, ref, fs::copy_options::overwrite_existing);
            std::printf("reference picture written: %s\n", ref.c_str());
            continue;
        }
        const double d = Difference(shot, ref);
        // Copied before the check, so a differing picture can be viewed in the build directory
        // after the run.
        if (d > 0.02) fs::copy_file(shot, build / ("actual_" + std::string(name) + ".png"), fs::copy_options::overwrite_existing);
        EXPECT_LE(d, 0.02) << "differs from " << ref;
    }
}

}  // namespace
