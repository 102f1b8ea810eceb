/*
 * Counts every buzz asked for, and in a browser build also passes it to navigator.vibrate.
 */
#include "engine/platform/Handheld.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

void Handheld::Vibrate() {
    ++*vibrateCount_;
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (navigator.vibrate) navigator.vibrate($0);
    }, VIBRATE_MILLISECONDS);
#endif
}

}  // namespace engine
