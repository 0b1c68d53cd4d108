// botblocks: the app's entry point. Opens the window (or SDL's offscreen driver when there is no
// display), shows the start screen through the UI engine, runs the frame loop, and with
// --screenshot/--frames renders a few frames, writes a screenshot and exits.
#include <SDL.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/engine/core/Console.h"
#include "platform/engine/core/Paths.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Renderer.h"
#include "platform/engine/time/FrameLoop.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace {
using namespace engine;

// Stretches the new text over its parent: with anchors at 0 and 1 the size delta is added to the
// parent's size, so -24 makes the text 24 units smaller on each axis. Returns the component so
// that the caller can go on styling it, as the title does for its bold font.
Text* AddText(RectTransform* parent, const std::string& name, const std::string& text, float size, Color color, TextAnchor align) {
    auto* rt = RectTransform::Create(name, parent);
    rt->SetAnchors({0, 0}, {1, 1});
    rt->SetSizeDelta({-24, -24});
    auto* t = rt->gameObject()->AddComponent<Text>();
    t->SetText(text);
    t->SetFontSize(size);
    t->SetColor(color);
    t->SetAlignment(align);
    return t;
}

// The start screen until the view manager opens the real views.
void BuildStartScreen(Camera* camera) {
    // The root gets no parent, since it carries the canvas that everything below is drawn on.
    auto* root = RectTransform::Create("StartScreen");
    auto* canvas = root->gameObject()->AddComponent<Canvas>();
    canvas->worldCamera = camera;
    auto* scaler = root->gameObject()->AddComponent<CanvasScaler>();
    scaler->referenceResolution = {1280, 800};
    scaler->matchWidthOrHeight = 1;

    auto* bar = RectTransform::Create("TitleBar", root);
    // Both y anchors are 1, so the bar hangs on the top edge: a width delta of 0 means the full
    // width, and 110 is the height itself.
    bar->SetAnchors({0, 1}, {1, 1});
    bar->SetPivot({0.5f, 1});
    bar->SetSizeDelta({0, 110});
    bar->gameObject()->AddComponent<Image>()->SetColor(Color(0.2f, 0.5f, 0.95f, 1));
    AddText(bar, "Title", "积木编程 botblocks", 52, Color(1, 1, 1, 1), TextAnchor::MiddleLeft)->settings.fontStyle = FontStyle::Bold;

    const char* labels[] = {"连接机器人\nConnect robot", "新建项目\nNew project", "打开项目\nOpen project"};
    const Color colors[] = {Color(1, 0.62f, 0.1f, 1), Color(0.3f, 0.75f, 0.35f, 1), Color(0.6f, 0.4f, 0.9f, 1)};
    // labels and colors are read with the same index, so a change to the number of cards must
    // touch both arrays and this bound.
    for (int i = 0; i < 3; ++i) {
        Button* card = Button::Create(root->gameObject(), "Card" + std::to_string(i), labels[i]);
        auto* rt = card->rectTransform();
        // i = 0, 1, 2 gives x = -380, 0, 380; cards 320 wide then leave gaps of 60.
        rt->SetAnchoredPosition({-380.f + 380.f * i, -20});
        rt->SetSizeDelta({320, 260});
        card->useStyleColors = false;  // each card keeps its own colour
        card->targetGraphic->SetColor(colors[i]);
        // The cast is unchecked: it relies on Button::Create making an Image as the target
        // graphic.
        static_cast<Image*>(card->targetGraphic.get())->cornerRadius = 36;
        card->label->SetFontSize(40);
        card->label->SetColor(Color(1, 1, 1, 1));
        // The handler captures this string by value, so it does not depend on the loop's locals
        // when the tap comes.
        const std::string what = labels[i];
        card->onClick.Add([what] { Console::Info("start screen: " + what); });
    }
    auto* hint = RectTransform::Create("Hint", root);
    // Tied to the bottom edge: 40 above it, 100 high and 120 narrower than the screen.
    hint->SetAnchors({0, 0}, {1, 0});
    hint->SetPivot({0.5f, 0});
    hint->SetAnchoredPosition({0, 40});
    hint->SetSizeDelta({-120, 100});
    AddText(hint, "Text", "拖动积木来编写程序，然后点击运行。Drag blocks to build a program, then tap Run.", 32,
            Color(0.13f, 0.16f, 0.22f, 1), TextAnchor::LowerCenter);
}
}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"botblocks: program an educational robot with blocks"};
    int frames = 0;
    std::string screenshot;
    int width = 1280, height = 800;
    cli.add_option("--frames", frames, "Run this many frames, then exit (0 = until the window closes)");
    cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame to this path");
    cli.add_option("--width", width, "Window width");
    cli.add_option("--height", height, "Window height");
    // Returns from main here on --help or on a bad argument, before any window exists.
    CLI11_PARSE(cli, argc, argv);

    const bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    if (headless) {
        // Has to be set before SDL starts its video part; the last argument 0 keeps a driver the
        // user has already chosen.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // With no window to close, a count of 0 would run on without end.
        if (frames == 0) frames = 10;
        if (screenshot.empty()) screenshot = engine::Paths::PersistentDataPath() + "/screenshots/botblocks.png";
    }
    std::string err;
    auto renderer = engine::Renderer::CreateWindowed("botblocks", width, height, headless, true, &err);
    if (!renderer) {
        // No video driver at all: draw offscreen so screenshots still work.
        std::fprintf(stderr, "botblocks: %s; drawing offscreen\n", err.c_str());
        renderer = engine::Renderer::CreateOffscreen(width, height, &err);
        if (!renderer) {
            std::fprintf(stderr, "botblocks: %s\n", err.c_str());
            return 1;
        }
        // The same bound for a run that expected a window but draws offscreen.
        if (frames == 0) frames = 10;
    }

    auto* camera = engine::GameObject::Create("UICamera")->AddComponent<engine::Camera>();
    BuildStartScreen(camera);
    renderer->SetAutoRender(true);

    auto& loop = engine::FrameLoop::Main();
    bool quit = false;
    int frame = 0;
    // The loop goes on while this returns true. With frames = 10, calls 1 to 10 return true and
    // the 11th ends the run.
    loop.RunRealtime(60, [&] {
        if (!engine::Input::PollSdlEvents()) quit = true;
        ++frame;
        return !quit && (frames == 0 || frame <= frames);
    });
    // Automatic drawing stops first; the picture below comes from its own Render call.
    renderer->SetAutoRender(false);

    int rc = 0;
    if (!screenshot.empty()) {
        renderer->Render();
        if (renderer->Screenshot(screenshot, &err)) {
            std::printf("botblocks: screenshot written to %s\n", screenshot.c_str());
        } else {
            std::fprintf(stderr, "botblocks: %s\n", err.c_str());
            rc = 1;
        }
    }
    // The renderer goes before SDL_Quit, which shuts down the library its window depends on.
    renderer.reset();
    SDL_Quit();
    return rc;
}
