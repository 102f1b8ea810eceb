#pragma once
// Base of test suites that draw for real: one offscreen window (a GL 3.3 context on Mesa's
// llvmpipe) of WIDTH × HEIGHT pixels for the whole suite, the screen sized to it before each test.
// A suite whose context cannot be made fails every test with the reason.

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"

namespace testsupport {

template <int WIDTH, int HEIGHT>
class OffscreenGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        engine::WindowOptions options;
        options.width = WIDTH;
        options.height = HEIGHT;
        options.offscreen = true;
        window_ = engine::Window::Open(options, error_).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        ASSERT_NE(window_, nullptr) << "no offscreen GL 3.3 context: " << error_;
        engine::Screen::SetSize(window_->GetDrawableWidth(), window_->GetDrawableHeight());
    }

    static inline engine::Window* window_ = nullptr;
    static inline std::string error_;
};

}  // namespace testsupport
