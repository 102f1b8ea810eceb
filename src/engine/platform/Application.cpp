#include "engine/platform/Application.h"

namespace engine {

void Application::Reset() {
    targetFrameRate_ = -1;
    quitRequested_.store(false, std::memory_order_relaxed);
    persistentDataPath_.clear();
    statePath_.clear();
    headless_ = false;
}

}  // namespace engine
