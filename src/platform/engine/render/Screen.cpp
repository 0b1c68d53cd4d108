/*
 * Keeps one process-wide surface size, which SetSize replaces and the getters read.
 */
#include "platform/engine/render/Screen.h"

namespace engine {

namespace {
int g_width = 1280, g_height = 800;
}

int Screen::targetFrameRate = 60;
int Screen::sleepTimeout = -2;
int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::SetSize(int width, int height) {
    // Zero or negative becomes 1, so SetSize(0, 600) stores 1x600.
    g_width = width > 0 ? width : 1;
    g_height = height > 0 ? height : 1;
}

}  // namespace engine
