#include "engine/ui/DebugGuiDrawer.h"
#include "engine/state/WorldLocal.h"

#include <algorithm>

namespace engine {

// Drawers enrol themselves, so the render phase finds them without walking the scene graph every frame.
DebugGuiDrawer::DebugGuiDrawer() { All().push_back(this); }

DebugGuiDrawer::~DebugGuiDrawer() {
    std::vector<DebugGuiDrawer*>& all = All();
    all.erase(std::find(all.begin(), all.end(), this));
}

std::vector<DebugGuiDrawer*>& DebugGuiDrawer::All() {
    static WorldLocal<std::vector<DebugGuiDrawer*>> all;
    return *all;
}

}  // namespace engine
