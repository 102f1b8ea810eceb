/*
 * Registers the game types and sets the content root once, however often a target calls it.
 */
#include "FuzzCheck.h"

#include "app/GameTypes.h"
#include "engine/content/Resources.h"

namespace fuzz {

void PrepareContent() {
    static const bool prepared = [] {
        app::RegisterGameTypes();
        engine::Resources::SetRoot(FR_DEFAULT_CONTENT_DIR);
        return true;
    }();
    (void)prepared;
}

}  // namespace fuzz
