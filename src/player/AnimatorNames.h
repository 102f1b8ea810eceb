#pragma once
// The animator triggers the game sets: the one list, so a misspelt trigger does not compile, and
// content that lacks one is an error when it loads rather than a trigger that never fires.

#include <array>
#include <span>
#include <string>

namespace engine {
class Animator;
}

namespace AnimatorNames {

// The runner's state machine (a skin's Player.animator).
inline constexpr const char* IDLE = "idle";
inline constexpr const char* RUN = "run";
inline constexpr const char* JUMP = "jump";
/// The body died (Player).
inline constexpr const char* FALL = "fall";
/// The kick at the finish (FinishLine).
inline constexpr const char* KICK = "kick";
inline constexpr std::array<const char*, 5> RUNNER_TRIGGERS = {IDLE, RUN, JUMP, FALL, KICK};

// The boss's state machine (FinishLine.boss).
/// Kicked: it flies.
inline constexpr const char* KNOCK = "knock";
/// Landed.
inline constexpr const char* STOP = "stop";
inline constexpr std::array<const char*, 2> BOSS_TRIGGERS = {KNOCK, STOP};

/// Logs an error for each of `triggers` that no transition of `animator`'s controller is taken by,
/// naming `asset` (the template the animator came from), the animator's object and the trigger; true
/// when none is missing. No animator passes: whoever needs one reports its absence.
bool CheckTriggers(const engine::Animator* animator, std::span<const char* const> triggers, const std::string& asset);

}  // namespace AnimatorNames
