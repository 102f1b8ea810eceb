#pragma once
// The screen as game code sees it: its size in pixels and its density. The window sets them when it
// opens and on every resize; a run without a window keeps the defaults, a typical portrait phone.

#include "engine/state/WorldLocal.h"

namespace engine {

class Screen {
public:
    static constexpr int DEFAULT_WIDTH = 1080;
    static constexpr int DEFAULT_HEIGHT = 1920;
    static constexpr float DEFAULT_DPI = 420;
    /// The density a screen of unknown density is taken to have (one pixel per density-independent unit).
    static constexpr float BASELINE_DPI = 160;

    /// Width and height in pixels, never negative.
    static int Width() { return width_; }
    static int Height() { return height_; }
    /// Dots per inch, always positive.
    static float Dpi() { return dpi_; }

    /// Negative sizes are taken as 0, with a warning.
    static void SetSize(int width, int height);
    /// A density of 0 or less (platforms report 0 when they cannot tell), or not a number, is taken
    /// as BASELINE_DPI with a warning, so nothing downstream divides by it.
    static void SetDpi(float dpi);

    /// Back to the defaults (tests, a second run in one process).
    static void Reset();

private:
    // The world's: a test's world or a verifier's level sees the defaults, not the window of a run before.
    static inline WorldLocal<int> width_{DEFAULT_WIDTH};
    static inline WorldLocal<int> height_{DEFAULT_HEIGHT};
    static inline WorldLocal<float> dpi_{DEFAULT_DPI};
};

}  // namespace engine
