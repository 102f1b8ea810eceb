#pragma once
// The game's sounds as recipes: one per effect key the game plays, each a few oscillators, envelopes,
// sweeps and filters, and the background music loop, a little tune of bars built from the same parts.
// fr-synth renders them into content/Sounds/<name>.wav (tools/make-sounds).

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
    /// Shortest and longest a music loop may be, in seconds: long enough not to grate on repeat,
    /// short enough to keep the file small.
    static constexpr double MIN_MUSIC_SECONDS = 16;
    static constexpr double MAX_MUSIC_SECONDS = 32;

    struct Recipe {
        /// The key the game plays it by, and the file's name without ".wav".
        std::string name;
        /// What it should sound like, for whoever tunes it.
        std::string description;
        /// The length it must stay within.
        double maxSeconds = MAX_EFFECT_SECONDS;
        /// Makes the sound; the same every time.
        std::function<Sound()> render;
        /// The file keeps every n-th sample (low-passed first): 2 halves a long sound's size.
        int downsample = 1;
        /// Made to repeat end to start (the music): its last sample leads straight into its first.
        bool loop = false;
        /// Length of one bar of a loop in seconds; the loop is a whole number of them.
        double barSeconds = 0;

        /// Samples per second of the file written.
        int FileRate() const { return SAMPLE_RATE / downsample; }
        /// The samples the file holds: `sound` (what render made) at FileRate.
        std::vector<float> FileSamples(const Sound& sound) const { return sound.Downsampled(downsample, loop); }
    };

    /// Every recipe: the effects in the order the game's table lists the keys, then the music.
    static const std::vector<Recipe>& All();
    /// The recipe of that name, or nullptr.
    static const Recipe* Find(std::string_view name);
};

}  // namespace synth
