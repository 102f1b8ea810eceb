#pragma once
// The offscreen GL context the rendered benchmarks draw in, llvmpipe held to two threads as the
// figures in the README are measured.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/Window.h"

namespace bench {

/// An offscreen window of `width` × `height` pixels; nullptr, with the benchmark skipped and the reason
/// given, where no GL context can be made.
inline std::unique_ptr<engine::Window> OpenOffscreenWindow(benchmark::State& state, int width, int height) {
    // Read by llvmpipe when the first context is made: set before anything touches GL.
    setenv("LP_NUM_THREADS", "2", 1);
    engine::WindowOptions options;
    options.width = width;
    options.height = height;
    options.offscreen = true;
    std::string error;
    std::unique_ptr<engine::Window> window = engine::Window::Open(options, error);
    if (!window) state.SkipWithError(("no offscreen GL context: " + error).c_str());
    return window;
}

}  // namespace bench
