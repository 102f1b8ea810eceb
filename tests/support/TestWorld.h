#pragma once
// A world for a test in one line: `test::TestWorld world;` is current from here on, reads the shipped
// content (or the folder given), knows the engine's component types and keeps its settings in a store
// of its own in memory. Everything a test changes (time scale, screen size, the store, the content
// root, the game's class-wide values) belongs to it and ends with it, so a test sets up nothing
// beforehand and resets nothing afterwards.

#include <filesystem>
#include <memory>
#include <utility>

#include "engine/EngineTypes.h"
#include "engine/content/Resources.h"
#include "engine/core/World.h"
#include "engine/prefs/MemoryPrefsStore.h"
#include "engine/prefs/Prefs.h"

namespace test {

/// The content folder the game ships.
inline const std::filesystem::path SHIPPED_CONTENT = FR_TEST_SOURCE_DIR "/../content";

class TestWorld : public engine::World {
public:
    /// A world over `contentRoot` (the shipped content unless given).
    explicit TestWorld(std::filesystem::path contentRoot = SHIPPED_CONTENT) {
        engine::Resources::SetRoot(std::move(contentRoot));
        // The type table is the process's and registering again is a no-op; a test never needs to care
        // whether another registered first.
        engine::RegisterEngineTypes();
    }
    /// Runs n frames of `seconds` each (headless: 1/60).
    void Frames(int n, double seconds = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) Frame(seconds);
    }
    /// Forgets every setting, as a first start on a new device: a new empty store in memory. For a
    /// table of cases that each start from nothing inside one world.
    void FreshStore() { engine::Prefs::SetStore(std::make_unique<engine::MemoryPrefsStore>()); }
};

}  // namespace test
