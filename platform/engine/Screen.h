#pragma once

#include "platform/engine/Math.h"

namespace engine {

// Screen metrics (settable: headless runs and tests choose them). Defaults: 1080 x 1920 pixels,
// 420 dpi, safe area = the full screen, 4096 MB of memory.
struct Screen {
    static int Width();
    static int Height();
    static float Dpi();
    // In pixels, origin bottom-left.
    static Rect SafeArea();
    static int SystemMemoryMB();
    // Sets the size; the safe area follows unless one was set explicitly.
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    static void SetSafeArea(Rect area);
    static void SetSystemMemoryMB(int megabytes);
};

}  // namespace engine
