#include "engine/platform/SavedData.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

#ifdef __EMSCRIPTEN__
// The page owns the mount and the copy (tools/web/site/game.js): it knows whether IndexedDB is there
// at all, and runs one copy at a time however often the game saves.
void PersistSavedData() {
    EM_ASM({
        if (Module.persistSaves) Module.persistSaves();
    });
}
#else
void PersistSavedData() {}
#endif

}  // namespace engine
