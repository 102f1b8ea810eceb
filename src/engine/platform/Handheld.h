#pragma once
// The phone's own feedback. In the browser a buzz goes to navigator.vibrate where the device and the
// browser offer it (a desktop browser or one without the API ignores it); the desktop has none.

#include "engine/state/WorldLocal.h"

namespace engine {

class Handheld {
public:
    /// A short buzz, where there is a way to give one. Counted either way.
    static void Vibrate();
    /// Buzzes asked for since the last Reset (tests).
    static int VibrateCount() { return vibrateCount_; }
    static void Reset() { vibrateCount_ = 0; }
    /// How long a buzz lasts, in milliseconds.
    static constexpr int VIBRATE_MILLISECONDS = 40;

private:
    static inline WorldLocal<int> vibrateCount_{0};
};

}  // namespace engine
