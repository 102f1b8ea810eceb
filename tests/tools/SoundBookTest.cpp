// The game's sounds: every key the game plays has a recipe that makes a short, clean sound, unlike
// the others; the music loop repeats without a seam; and content/Sounds holds what the recipes make now.

#include "synth/SoundBook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "engine/audio/AudioClip.h"
#include "services/SoundKeys.h"
#include "synth/Filter.h"
#include "support/TestWorld.h"
#include "synth/WavWriter.h"

using synth::Sound;
using synth::SoundBook;

namespace {

/// The keys the game plays, and whether each is a result-screen jingle (which may run longer).
const std::map<std::string, bool> GAME_KEYS = [] {
    std::map<std::string, bool> keys;
    for (const char* key : SoundKeys::ALL)
        keys[key] = std::string(key) == SoundKeys::WIN || std::string(key) == SoundKeys::LOSE;
    return keys;
}();

/// The music the game loops.
const std::string MUSIC = "music-loop";

/// Rendered once for the whole suite (the recipes take a moment).
const std::map<std::string, Sound>& Rendered() {
    static const std::map<std::string, Sound> sounds = [] {
        std::map<std::string, Sound> out;
        for (const SoundBook::Recipe& recipe : SoundBook::All()) out[recipe.name] = recipe.render();
        return out;
    }();
    return sounds;
}

/// Loudness per octave band (62.5 Hz to 16 kHz) in each 50 ms of the sound: a rough picture of
/// what is heard when, to tell sounds apart.
std::vector<double> Fingerprint(const Sound& sound) {
    const size_t frame = synth::SamplesIn(0.05);
    const size_t frames = (sound.samples.size() + frame - 1) / frame;
    constexpr int bands = 9;
    std::vector<double> print(frames * bands, 0.0);
    for (int b = 0; b < bands; ++b) {
        synth::Filter band(synth::Filter::Kind::BandPass, 1.41);
        const double centre = 62.5 * std::pow(2.0, b);
        for (size_t i = 0; i < sound.samples.size(); ++i) {
            const double y = band.Process(sound.samples[i], centre);
            print[(i / frame) * bands + static_cast<size_t>(b)] += y * y;
        }
    }
    for (double& v : print) v = std::sqrt(v);
    return print;
}

double Similarity(const std::vector<double>& a, const std::vector<double>& b) {
    double dot = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const double x = i < a.size() ? a[i] : 0, y = i < b.size() ? b[i] : 0;
        dot += x * y;
        aa += x * x;
        bb += y * y;
    }
    return dot / std::sqrt(aa * bb);
}

TEST(SoundBookTest, EveryKeyTheGamePlaysHasOneRecipe) {
    std::map<std::string, int> names;
    for (const SoundBook::Recipe& recipe : SoundBook::All()) ++names[recipe.name];
    for (const auto& [key, jingle] : GAME_KEYS) {
        EXPECT_EQ(names[key], 1) << key;
        ASSERT_NE(SoundBook::Find(key), nullptr) << key;
        EXPECT_EQ(SoundBook::Find(key)->name, key);
    }
    EXPECT_EQ(names[MUSIC], 1);
    EXPECT_EQ(names.size(), GAME_KEYS.size() + 1);
    EXPECT_EQ(SoundBook::Find("no-such-sound"), nullptr);
    // Only the music is made to repeat.
    for (const SoundBook::Recipe& recipe : SoundBook::All()) EXPECT_EQ(recipe.loop, recipe.name == MUSIC) << recipe.name;
}

TEST(SoundBookTest, EachSoundIsShortLoudAndStartsAndEndsInSilence) {
    for (const auto& [name, sound] : Rendered()) {
        if (name == MUSIC) continue;
        SCOPED_TRACE(name);
        const double limit = GAME_KEYS.at(name) ? 2.5 : 1.5;
        EXPECT_LE(sound.Seconds(), limit);
        EXPECT_LE(sound.Seconds(), SoundBook::Find(name)->maxSeconds);
        EXPECT_GE(sound.Seconds(), 0.05);
        // Normalised near full scale, never clipped.
        EXPECT_GE(sound.Peak(), 0.6f);
        EXPECT_LE(sound.Peak(), 1.0f);
        // A jump from or to silence is heard as a click.
        ASSERT_FALSE(sound.samples.empty());
        EXPECT_LT(std::fabs(sound.samples.front()), 0.01f);
        EXPECT_LT(std::fabs(sound.samples.back()), 0.01f);
        for (float s : sound.samples) ASSERT_TRUE(std::isfinite(s));
    }
}

TEST(SoundBookTest, TheMusicIsAWholeNumberOfBarsWhoseEndsMeet) {
    const SoundBook::Recipe& recipe = *SoundBook::Find(MUSIC);
    const Sound& sound = Rendered().at(MUSIC);
    EXPECT_GE(sound.Seconds(), SoundBook::MIN_MUSIC_SECONDS);
    EXPECT_LE(sound.Seconds(), SoundBook::MAX_MUSIC_SECONDS);
    ASSERT_GT(recipe.barSeconds, 0);
    // Bars of whole samples at the file's rate, and a whole number of them: the beat never drifts
    // from one pass of the loop to the next.
    const double barSamples = recipe.barSeconds * recipe.FileRate();
    EXPECT_EQ(barSamples, std::round(barSamples));
    const std::vector<float> file = recipe.FileSamples(sound);
    EXPECT_EQ(file.size() % static_cast<size_t>(barSamples), 0u) << file.size() << " samples";
    EXPECT_GE(file.size() / static_cast<size_t>(barSamples), 8u);
    // The seam: both ends near silence, and the step from the last sample to the first no bigger
    // than a step within the music (a jump there is a click on every pass).
    ASSERT_FALSE(file.empty());
    EXPECT_LT(std::fabs(file.front()), 0.01f);
    EXPECT_LT(std::fabs(file.back()), 0.01f);
    float largestStep = 0;
    for (size_t i = 1; i < file.size(); ++i) largestStep = std::max(largestStep, std::fabs(file[i] - file[i - 1]));
    EXPECT_LT(std::fabs(file.front() - file.back()), 0.05f * largestStep);
    // Loud enough to be music, with headroom under the effects that play over it.
    EXPECT_GE(sound.Peak(), 0.5f);
    EXPECT_LE(sound.Peak(), 0.9f);
}

TEST(SoundBookTest, RecipesMakeTheSameSoundEveryTime) {
    for (const SoundBook::Recipe& recipe : SoundBook::All())
        EXPECT_EQ(recipe.render().samples, Rendered().at(recipe.name).samples) << recipe.name;
}

TEST(SoundBookTest, NoTwoSoundsAlike) {
    std::map<std::string, std::vector<double>> prints;
    for (const auto& [name, sound] : Rendered()) prints[name] = Fingerprint(sound);
    for (auto a = prints.begin(); a != prints.end(); ++a)
        for (auto b = std::next(a); b != prints.end(); ++b)
            EXPECT_LT(Similarity(a->second, b->second), 0.95) << a->first << " and " << b->first;
}

TEST(SoundBookTest, ContentHoldsWhatTheRecipesMake) {
    const std::filesystem::path content = FR_DEFAULT_CONTENT_DIR;
    test::TestWorld world{content};
    uintmax_t bytes = 0;
    for (const auto& [name, sound] : Rendered()) {
        SCOPED_TRACE(name);
        auto clip = engine::AudioClip::Load("Sounds/" + name);
        ASSERT_NE(clip, nullptr) << "content/Sounds/" << name << ".wav is missing: run tools/make-sounds";
        bytes += std::filesystem::file_size(content / "Sounds" / (name + ".wav"));
        const SoundBook::Recipe& recipe = *SoundBook::Find(name);
        EXPECT_EQ(clip->GetFrequency(), recipe.FileRate());
        EXPECT_EQ(clip->GetChannels(), 1);
        const std::vector<float> file = recipe.FileSamples(sound);
        ASSERT_EQ(clip->GetSampleCount(), file.size()) << "out of date: run tools/make-sounds";
        // A sample or two of leeway for another machine's maths library.
        int worst = 0;
        for (size_t i = 0; i < file.size(); ++i)
            worst = std::max(worst, std::abs(clip->GetData()[i] - synth::WavWriter::ToPcm(file[i])));
        EXPECT_LE(worst, 2) << "out of date: run tools/make-sounds";
    }
    // The effects small, the music a little over a megabyte at half rate.
    EXPECT_LT(bytes, 2500u * 1024);
}

}  // namespace
