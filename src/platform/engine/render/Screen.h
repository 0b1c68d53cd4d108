#pragma once
// Screen: size of the drawing surface in pixels (set by the renderer; 1280x800 before one
// exists), the target frame rate and the sleep time-out the app asks the platform for.
namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static void SetSize(int width, int height);
    static int targetFrameRate;   // frames per second; 60
    static int sleepTimeout;      // seconds; -1 = never sleep, -2 = system setting
};

}  // namespace engine
