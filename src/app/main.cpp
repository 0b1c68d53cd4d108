// botblocks: the app's entry point. Opens the window (or SDL's offscreen driver when there is no
// display), runs the frame loop, and with --screenshot/--frames renders a few frames, writes a
// screenshot and exits.
#include <SDL.h>
#include <SDL_image.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/core/Paths.h"
#include "platform/engine/time/FrameLoop.h"

int main(int argc, char** argv) {
    CLI::App cli{"botblocks: program an educational robot with blocks"};
    int frames = 0;
    std::string screenshot;
    int width = 1280, height = 800;
    cli.add_option("--frames", frames, "Run this many frames, then exit (0 = until the window closes)");
    cli.add_option("--screenshot", screenshot, "Write a PNG of the last frame to this path");
    cli.add_option("--width", width, "Window width");
    cli.add_option("--height", height, "Window height");
    CLI11_PARSE(cli, argc, argv);

    const bool headless = std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
    if (headless) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (frames == 0) frames = 10;
        if (screenshot.empty()) screenshot = engine::Paths::PersistentDataPath() + "/screenshots/botblocks.png";
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "botblocks: cannot start SDL video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("botblocks", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          headless ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "botblocks: cannot open a window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }

    auto& loop = engine::FrameLoop::Main();
    bool quit = false;
    int frame = 0;
    auto draw = [&] {
        SDL_SetRenderDrawColor(renderer, 0xF4, 0xF7, 0xFB, 0xFF);
        SDL_RenderClear(renderer);
    };
    loop.RunRealtime(60, [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) quit = true;
        draw();
        SDL_RenderPresent(renderer);
        ++frame;
        return !quit && (frames == 0 || frame < frames);
    });

    int rc = 0;
    if (!screenshot.empty()) {
        draw();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        std::filesystem::create_directories(std::filesystem::path(screenshot).parent_path());
        if (s && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, screenshot.c_str()) == 0) {
            std::printf("botblocks: screenshot written to %s\n", screenshot.c_str());
        } else {
            std::fprintf(stderr, "botblocks: cannot write the screenshot: %s\n", SDL_GetError());
            rc = 1;
        }
        if (s) SDL_FreeSurface(s);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return rc;
}
