#include "synth/SoundBook.h"

#include <cmath>

#include "synth/Envelope.h"
#include "synth/Filter.h"
#include "synth/Oscillator.h"
#include "synth/Pitch.h"
#include "synth/Rng.h"

// Each recipe ends with a short fade at both ends (no click when it starts or stops) and a normalise
// to the peak it should have next to the others: the sharp, high sounds a little lower, since the ear
// finds them louder at the same peak.

namespace synth {

namespace {

using Kind = Filter::Kind;
constexpr double WHITE = SAMPLE_RATE;  // a noise "frequency" that draws a new value every sample

/// A springy upward sweep of a thin pulse over a soft triangle an octave down.
Sound Jump() {
    Oscillator pulse(Wave::Square);
    pulse.duty = 0.25f;
    Oscillator body(Wave::Triangle);
    Filter tone(Kind::LowPass);
    const Pitch pitch{.from = 240, .to = 760, .glide = 0.17};
    const Envelope level{.attack = 0.003, .hold = 0.04, .decay = 0.26};
    return Sound::Render(0.32,
                         [&](double t) {
                             const double f = pitch.At(t);
                             const float x = 0.55f * pulse.Next(f) + 0.45f * body.Next(f * 0.5);
                             return tone.Process(x, 4500) * level.At(t);
                         })
        .Fade(0.001, 0.02)
        .Normalize(0.85f);
}

/// A low body blow falling in pitch, with a short dull smack of noise on top, pushed into soft clipping.
Sound Punch() {
    Oscillator thump(Wave::Sine);
    const Pitch drop{.from = 170, .to = 48, .glide = 0.1};
    const Envelope body{.attack = 0.001, .hold = 0.01, .decay = 0.24};
    Oscillator noise(Wave::Noise, 7);
    Filter smackTone(Kind::LowPass, 0.8);
    const Envelope smack{.attack = 0.0005, .decay = 0.07};
    return Sound::Render(0.32,
                         [&](double t) {
                             const float low = thump.Next(drop.At(t)) * static_cast<float>(body.At(t));
                             const double cutoff = 600 + 3400 * std::exp(-t / 0.02);
                             const float hit =
                                 smackTone.Process(noise.Next(WHITE), cutoff) * static_cast<float>(smack.At(t));
                             return low + 1.6f * hit;
                         })
        .Saturate(2.5f)
        .HighPass(30)
        .Fade(0.0005, 0.02)
        .Normalize(0.95f);
}

/// A "bloop" and a smaller, higher one just after: sines whose pitch shoots up as a bubble's does
/// when it closes.
Sound Bubble() {
    auto bloop = [](double from, double to, double glide, double decay) {
        Oscillator sine(Wave::Sine);
        const Pitch pitch{.from = from, .to = to, .glide = glide};
        const Envelope level{.attack = 0.002, .hold = 0.01, .decay = decay};
        return Sound::Render(decay + 0.012, [&](double t) { return sine.Next(pitch.At(t)) * level.At(t); });
    };
    Sound sound = bloop(320, 1250, 0.06, 0.11);
    sound.Mix(bloop(520, 1900, 0.04, 0.07), 0.45f, 0.055);
    return sound.Fade(0.001, 0.01).Normalize(0.8f);
}

/// A bright electronic hit: a saw zapping down from high up, a triangle ringing under it, and a
/// crack of band-passed noise at the start.
Sound Hit() {
    Oscillator zap(Wave::Saw);
    const Pitch fall{.from = 1800, .to = 300, .glide = 0.2};
    const Envelope zapLevel{.attack = 0.001, .hold = 0.01, .decay = 0.3};
    Filter soften(Kind::LowPass);
    Oscillator ring(Wave::Triangle);
    const Envelope ringLevel{.attack = 0.002, .decay = 0.3};
    Oscillator noise(Wave::Noise, 11);
    Filter crack(Kind::BandPass, 1.2);
    const Envelope crackLevel{.attack = 0.0005, .decay = 0.03};
    return Sound::Render(0.38,
                         [&](double t) {
                             const double z = 0.5 * soften.Process(zap.Next(fall.At(t)), 9000) * zapLevel.At(t);
                             const double r = 0.3 * ring.Next(1320) * ringLevel.At(t);
                             const double c = 1.2 * crack.Process(noise.Next(WHITE), 4000) * crackLevel.At(t);
                             return z + r + c;
                         })
        .Fade(0.0005, 0.02)
        .Normalize(0.85f);
}

/// A blast of noise whose brightness dies away fast, a long low rumble, a sub-bass boom falling in
/// pitch and sparse crackle of debris, soft clipped together.
Sound Explosion() {
    Oscillator hiss(Wave::Noise, 3);
    Filter blast(Kind::LowPass, 0.9);
    const Envelope blastLevel{.attack = 0.002, .hold = 0.03, .decay = 1.1};
    Oscillator grit(Wave::Noise, 5);
    Filter rumble(Kind::LowPass, 1.1);
    const Envelope rumbleLevel{.attack = 0.01, .hold = 0.12, .decay = 1.25};
    Oscillator boom(Wave::Sine);
    const Pitch boomPitch{.from = 95, .to = 32, .glide = 0.45};
    const Envelope boomLevel{.attack = 0.002, .hold = 0.02, .decay = 0.7};
    Rng sparks(9);
    Filter crackle(Kind::HighPass);
    return Sound::Render(1.4,
                         [&](double t) {
                             const double cutoff = 180 + 5500 * std::exp(-t / 0.12);
                             const double b = blast.Process(hiss.Next(WHITE), cutoff) * blastLevel.At(t);
                             const double r = 9.0 * rumble.Process(grit.Next(WHITE), 160) * rumbleLevel.At(t);
                             const double m = 0.6 * boom.Next(boomPitch.At(t)) * boomLevel.At(t);
                             // Debris: a spike now and then, more often early on.
                             const bool spark = sparks.Uniform() < 0.004 * std::exp(-t / 0.35);
                             const double d =
                                 2.0 * std::exp(-t / 0.4) * crackle.Process(spark ? sparks.Signed() : 0.0f, 1500);
                             return b + r + m + d;
                         })
        .Saturate(1.6f)
        .HighPass(25)
        .Fade(0.0005, 0.08)
        .Normalize(0.95f);
}

/// Cloth ripping: band-passed noise rising in pitch, chopped into irregular grains as the fibres
/// give way one after another.
Sound Tearing() {
    constexpr double length = 0.55;
    Rng rng(21);
    std::vector<float> grains(SamplesIn(length), 0.0f);
    const size_t grainLength = SamplesIn(0.006);
    const double grainFall = 0.0012 * SAMPLE_RATE;
    for (double at = 0.005; at < length - 0.06; at += rng.Range(0.003, 0.012)) {
        const auto amplitude = static_cast<float>(rng.Range(0.35, 1.0));
        const size_t start = SamplesIn(at);
        for (size_t i = 0; i < grainLength && start + i < grains.size(); ++i)
            grains[start + i] += amplitude * static_cast<float>(std::exp(-static_cast<double>(i) / grainFall));
    }
    Oscillator noise(Wave::Noise, 13);
    Filter band(Kind::BandPass, 0.8);
    Filter airy(Kind::HighPass);
    const Pitch centre{.from = 1400, .to = 3200, .glide = 0.45};
    const Envelope level{.attack = 0.015, .decay = 0.1, .sustain = 0.75, .releaseAt = 0.42, .release = 0.1};
    size_t i = 0;
    return Sound::Render(length,
                         [&](double t) {
                             const float x = airy.Process(band.Process(noise.Next(WHITE), centre.At(t)), 700);
                             return x * (0.2f + grains[i++]) * level.At(t);
                         })
        .Saturate(2.0f)
        .Fade(0.002, 0.02)
        .Normalize(0.85f);
}

/// The coin: a short B5 jumping to a ringing E6, square with a triangle sparkle an octave up.
Sound Collect() {
    Oscillator lead(Wave::Square);
    Oscillator sparkle(Wave::Triangle);
    Filter soft(Kind::LowPass);
    constexpr double split = 0.075;
    // The second note starts at full, so the jump is in pitch only, without a gap.
    const Envelope second{.attack = 0, .hold = 0.03, .decay = 0.38};
    return Sound::Render(0.5,
                         [&](double t) {
                             const bool first = t < split;
                             const double f = NoteFrequency(first ? 83 : 88);
                             const double level = first ? std::min(t / 0.002, 1.0) : second.At(t - split);
                             const float x = 0.7f * lead.Next(f) + 0.3f * sparkle.Next(2 * f);
                             return soft.Process(x, 7000) * level;
                         })
        .Fade(0.001, 0.02)
        .Normalize(0.7f);
}

/// A solid wooden knock: two inharmonic partials that die at once over a short thud, with a click.
Sound Block() {
    Oscillator knock(Wave::Sine), overtone(Wave::Sine), thud(Wave::Sine);
    const Envelope knockLevel{.attack = 0.0005, .decay = 0.1};
    const Envelope overtoneLevel{.attack = 0.0005, .decay = 0.05};
    const Pitch thudPitch{.from = 160, .to = 110, .glide = 0.04};
    const Envelope thudLevel{.attack = 0.001, .decay = 0.08};
    Oscillator noise(Wave::Noise, 17);
    Filter click(Kind::BandPass, 2.0);
    const Envelope clickLevel{.attack = 0.0002, .decay = 0.012};
    return Sound::Render(0.2,
                         [&](double t) {
                             return 0.7 * knock.Next(700) * knockLevel.At(t) +
                                    0.4 * overtone.Next(1870) * overtoneLevel.At(t) +
                                    0.35 * thud.Next(thudPitch.At(t)) * thudLevel.At(t) +
                                    1.5 * click.Process(noise.Next(WHITE), 2600) * clickLevel.At(t);
                         })
        .Saturate(1.3f)
        .Fade(0.0003, 0.02)
        .Normalize(0.9f);
}

/// One note of a chiptune voice: square and triangle, softened, with a vibrato on long notes.
Sound ChipNote(int midiNote, double length, bool vibrato) {
    Oscillator square(Wave::Square), triangle(Wave::Triangle);
    Filter soft(Kind::LowPass);
    const Pitch pitch{.from = NoteFrequency(midiNote),
                      .vibratoDepth = vibrato ? 0.15 : 0.0,
                      .vibratoRate = 6,
                      .vibratoAt = 0.15};
    const Envelope level{.attack = 0.004, .decay = 0.08, .sustain = 0.65, .releaseAt = length, .release = 0.25};
    return Sound::Render(length + 0.25, [&](double t) {
        const double f = pitch.At(t);
        return soft.Process(0.6f * square.Next(f) + 0.4f * triangle.Next(f), 5000) * level.At(t);
    });
}

/// "Ta-da": G4 C5 E5 G5 climbing fast, then C6 held over E5 and G5, with a short echo.
Sound Win() {
    struct Note {
        int midi;
        double at;
        double length;
        float gain;
    };
    const Note notes[] = {{67, 0.00, 0.12, 0.8f}, {72, 0.11, 0.12, 0.8f}, {76, 0.22, 0.12, 0.8f},
                          {79, 0.33, 0.12, 0.85f}, {84, 0.46, 0.8, 1.0f}, {76, 0.46, 0.8, 0.4f},
                          {79, 0.46, 0.8, 0.4f}};
    Sound sound;
    for (const Note& note : notes) sound.Mix(ChipNote(note.midi, note.length, note.length > 0.5), note.gain, note.at);
    return sound.Echo(0.12, 0.3f, 3).TrimTail(0.001f).Fade(0.001, 0.05).Normalize(0.85f);
}

/// The sad trombone: three steps down, G4 F#4 F4, then a long E4 that wobbles and sags, a saw
/// through a filter that opens with the loudness like a plunger mute.
Sound Lose() {
    struct Step {
        int midi;
        double at;
        double length;
    };
    const Step steps[] = {{67, 0.0, 0.3}, {66, 0.33, 0.3}, {65, 0.66, 0.3}, {64, 0.99, 0.85}};
    Sound sound;
    for (const Step& step : steps) {
        const bool last = step.length > 0.5;
        Oscillator saw(Wave::Saw);
        Filter mute(Kind::LowPass, 2.0);
        const double f = NoteFrequency(step.midi);
        const Pitch pitch{.from = f,
                          .to = last ? f * std::pow(2.0, -1.0 / 12) : f,
                          .glide = last ? 0.4 : 0.0,
                          .glideAt = last ? 0.45 : 0.0,
                          .vibratoDepth = last ? 0.35 : 0.0,
                          .vibratoRate = 5,
                          .vibratoAt = 0.15};
        const Envelope level{
            .attack = 0.04, .decay = 0.12, .sustain = 0.75, .releaseAt = step.length, .release = 0.08};
        sound.Mix(Sound::Render(step.length + 0.1,
                                [&](double t) {
                                    const double open = level.At(t);
                                    return mute.Process(saw.Next(pitch.At(t)), 300 + 2200 * open) * open;
                                }),
                  1.0f, step.at);
    }
    return sound.Fade(0.002, 0.05).Normalize(0.85f);
}

}  // namespace

const std::vector<SoundBook::Recipe>& SoundBook::All() {
    static const std::vector<Recipe> recipes = {
        {"jump-02", "a springy upward sweep", MAX_EFFECT_SECONDS, Jump},
        {"punch", "a low thump with a dull smack", MAX_EFFECT_SECONDS, Punch},
        {"bubble", "two quick rising bloops", MAX_EFFECT_SECONDS, Bubble},
        {"hit-03", "a bright zap with a crack", MAX_EFFECT_SECONDS, Hit},
        {"explosion", "a blast, rumble and boom dying away", MAX_EFFECT_SECONDS, Explosion},
        {"tearing", "cloth ripping", MAX_EFFECT_SECONDS, Tearing},
        {"collect", "a coin: two ringing notes, up a fourth", MAX_EFFECT_SECONDS, Collect},
        {"block", "a solid wooden knock", MAX_EFFECT_SECONDS, Block},
        {"win", "a climbing arpeggio into a held chord", MAX_JINGLE_SECONDS, Win},
        {"lose", "a sad trombone falling and sagging", MAX_JINGLE_SECONDS, Lose},
    };
    return recipes;
}

const SoundBook::Recipe* SoundBook::Find(std::string_view name) {
    for (const Recipe& recipe : All())
        if (recipe.name == name) return &recipe;
    return nullptr;
}

}  // namespace synth
