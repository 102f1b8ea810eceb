#pragma once
// The game's sound effects as recipes: one per key the game plays, each a few oscillators, envelopes,
// sweeps and filters. fr-synth renders them into content/Sounds/<name>.wav (tools/make-sounds).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "synth/Sound.h"

namespace synth {

class SoundBook {
public:
    /// Longest a sound effect may be, and a jingle (the result screen's win and lose), in seconds.
    static constexpr double MAX_EFFECT_SECONDS = 1.5;
    static constexpr double MAX_JINGLE_SECONDS = 2.5;

    struct Recipe {
        /// The key the game plays it by, and the file's name without ".wav".
        std::string name;
        /// What it should sound like, for whoever tunes it.
        std::string description;
        /// The length it must stay within.
        double maxSeconds = MAX_EFFECT_SECONDS;
        /// Makes the sound; the same every time.
        std::function<Sound()> render;
    };

    /// Every recipe, in the order the game's table lists the keys.
    static const std::vector<Recipe>& All();
    /// The recipe of that name, or nullptr.
    static const Recipe* Find(std::string_view name);
};

}  // namespace synth
