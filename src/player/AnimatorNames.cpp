/*
 * Checks a list of trigger names against an animator's controller and logs the ones it lacks.
 */
#include "player/AnimatorNames.h"

#include "engine/animation/Animator.h"
#include "engine/log/Log.h"

namespace AnimatorNames {

bool CheckTriggers(const engine::Animator* animator, std::span<const char* const> triggers, const std::string& asset) {
    if (!animator) return true;
    bool complete = true;
    for (const char* trigger : triggers) {
        if (animator->controller.HasTrigger(trigger)) continue;
        // The loop goes on after a miss, so one call reports every gap; an empty list returns
        // true.
        complete = false;
        engine::Log::Error(asset + ": the animator on '" + animator->GetName() + "' has no transition on the trigger '" +
                           trigger + "' that the game sets; add one (or mend the trigger's name)");
    }
    return complete;
}

}  // namespace AnimatorNames
