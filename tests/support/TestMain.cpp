#include <gtest/gtest.h>

#include "engine/log/Log.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests capture the lines they expect; stray informational lines would only be noise.
    engine::Log::SetMinimumLevel(engine::LogLevel::Warning);
    return RUN_ALL_TESTS();
}
