/*
 * Registers the app types once through a static initialiser, but sets the content root on every
 * call.
 */
#include "FuzzCheck.h"

#include "app/AppTypes.h"
#include "engine/content/Resources.h"

namespace fuzz {

void PrepareContent() {
    static const bool registered = [] {
        app::RegisterAppTypes();
        return true;
    }();
    (void)registered;
    engine::Resources::SetRoot(FR_DEFAULT_CONTENT_DIR);
}

}  // namespace fuzz
