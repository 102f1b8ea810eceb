/*
 * Sets the shared screen size and density, replacing unusable values so that readers get sizes of
 * at least 0 and a positive, finite density.
 */
#include "engine/platform/Screen.h"

#include <cmath>
#include <string>

#include "engine/log/Log.h"

namespace engine {

void Screen::SetSize(int width, int height) {
    if (width < 0 || height < 0)
        Log::Warning("Screen::SetSize(" + std::to_string(width) + ", " + std::to_string(height) +
                     "): a negative size is taken as 0");
    width_ = width < 0 ? 0 : width;
    height_ = height < 0 ? 0 : height;
}

void Screen::SetDpi(float dpi) {
    // NaN fails every ordered comparison, so !(dpi > 0) catches it where dpi <= 0 would not;
    // isfinite also rejects infinity.
    if (!(dpi > 0) || !std::isfinite(dpi)) {
        Log::Warning("Screen::SetDpi(" + std::to_string(dpi) + "): not a usable density; using " +
                     std::to_string(static_cast<int>(BASELINE_DPI)) + " dpi");
        dpi_ = BASELINE_DPI;
        return;
    }
    dpi_ = dpi;
}

void Screen::Reset() {
    width_ = DEFAULT_WIDTH;
    height_ = DEFAULT_HEIGHT;
    dpi_ = DEFAULT_DPI;
}

}  // namespace engine
