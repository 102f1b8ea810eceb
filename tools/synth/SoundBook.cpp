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

// The music loop: 12 bars of 4/4 at 120 beats a minute in C major (24 s), C G Am F | C G F G |
// Am F C G, the last G leading back into the first C. Bass on the beats with octave hops, chord stabs
// on the off-beats, a square-and-triangle tune on top, kick, snare and hats. Every note ends inside
// the loop, so the seam falls on silence, and Wrap folds any stray tail onto the start regardless.
constexpr double MUSIC_BEAT = 0.5;
constexpr double MUSIC_EIGHTH = MUSIC_BEAT / 2;
constexpr int MUSIC_BEATS_PER_BAR = 4;
constexpr double MUSIC_BAR = MUSIC_BEAT * MUSIC_BEATS_PER_BAR;
constexpr int MUSIC_BARS = 12;

/// A plucked bass note: a triangle with a little square for edge, darkened.
Sound BassNote(int midiNote, double length) {
    Oscillator body(Wave::Triangle), edge(Wave::Square);
    Filter dark(Kind::LowPass, 0.9);
    const double f = NoteFrequency(midiNote);
    const Envelope level{.attack = 0.004, .decay = 0.25, .sustain = 0.55, .releaseAt = length - 0.04, .release = 0.04};
    return Sound::Render(length, [&](double t) {
        return dark.Process(0.75f * body.Next(f) + 0.25f * edge.Next(f), 900) * level.At(t);
    });
}

/// A short, soft chord on the off-beat: three saws a hair apart in tuning, through a low-pass.
Sound ChordStab(const int (&notes)[3]) {
    constexpr double length = 0.16;
    Oscillator saws[3] = {Oscillator(Wave::Saw), Oscillator(Wave::Saw), Oscillator(Wave::Saw)};
    Filter soft(Kind::LowPass);
    const Envelope level{.attack = 0.003, .decay = 0.09, .sustain = 0.35, .releaseAt = length - 0.04, .release = 0.04};
    return Sound::Render(length, [&](double t) {
        float x = 0;
        for (int i = 0; i < 3; ++i) x += saws[i].Next(NoteFrequency(notes[i]) * (1 + 0.002 * (i - 1)));
        return soft.Process(x / 3, 2200) * level.At(t);
    });
}

/// A tune note: square and triangle, softened, with a light vibrato on held notes.
Sound LeadNote(int midiNote, double length) {
    Oscillator square(Wave::Square), triangle(Wave::Triangle);
    Filter soft(Kind::LowPass);
    const Pitch pitch{.from = NoteFrequency(midiNote),
                      .vibratoDepth = length > 0.5 ? 0.12 : 0.0,
                      .vibratoRate = 5.5,
                      .vibratoAt = 0.25};
    const Envelope level{.attack = 0.006, .decay = 0.15, .sustain = 0.6, .releaseAt = length - 0.05, .release = 0.05};
    return Sound::Render(length, [&](double t) {
        const double f = pitch.At(t);
        return soft.Process(0.45f * square.Next(f) + 0.55f * triangle.Next(f), 3800) * level.At(t);
    });
}

Sound Kick() {
    Oscillator sine(Wave::Sine);
    const Pitch drop{.from = 150, .to = 45, .glide = 0.08};
    const Envelope level{.attack = 0.001, .hold = 0.01, .decay = 0.22};
    return Sound::Render(0.24, [&](double t) { return sine.Next(drop.At(t)) * level.At(t); }).Fade(0, 0.01);
}

Sound Snare() {
    Oscillator noise(Wave::Noise, 31), tone(Wave::Triangle);
    Filter band(Kind::BandPass, 0.9);
    const Envelope noiseLevel{.attack = 0.001, .decay = 0.13};
    const Envelope toneLevel{.attack = 0.001, .decay = 0.06};
    return Sound::Render(0.18,
                         [&](double t) {
                             return 0.9 * band.Process(noise.Next(WHITE), 2200) * noiseLevel.At(t) +
                                    0.4 * tone.Next(190) * toneLevel.At(t);
                         })
        .Fade(0, 0.01);
}

Sound Hat(uint32_t seed) {
    Oscillator noise(Wave::Noise, seed);
    Filter airy(Kind::HighPass);
    const Envelope level{.attack = 0.0005, .decay = 0.035};
    return Sound::Render(0.05, [&](double t) { return airy.Process(noise.Next(WHITE), 7000) * level.At(t); })
        .Fade(0, 0.005);
}

Sound MusicLoop() {
    struct Chord {
        int bass;
        int stab[3];
    };
    const Chord C{36, {60, 64, 67}}, G{43, {59, 62, 67}}, Am{45, {60, 64, 69}}, F{41, {60, 65, 69}};
    const Chord bars[MUSIC_BARS] = {C, G, Am, F, C, G, F, G, Am, F, C, G};
    struct Note {
        int bar;
        /// Start and length in eighths of the bar.
        int at;
        int length;
        int midi;
    };
    const Note tune[] = {
        {0, 0, 2, 76},  {0, 2, 1, 79},  {0, 3, 1, 76},  {0, 4, 2, 72},  {0, 6, 2, 74},                   // C
        {1, 0, 2, 74},  {1, 2, 1, 71},  {1, 3, 1, 74},  {1, 4, 3, 79},                                   // G
        {2, 0, 1, 72},  {2, 1, 1, 76},  {2, 2, 2, 81},  {2, 4, 1, 79},  {2, 5, 1, 76},  {2, 6, 2, 72},   // Am
        {3, 0, 2, 69},  {3, 2, 2, 72},  {3, 4, 1, 77},  {3, 5, 1, 76},  {3, 6, 2, 74},                   // F
        {4, 0, 2, 76},  {4, 2, 1, 79},  {4, 3, 1, 76},  {4, 4, 2, 84},  {4, 6, 1, 83},  {4, 7, 1, 81},   // C
        {5, 0, 3, 79},  {5, 3, 1, 74},  {5, 4, 2, 71},  {5, 6, 2, 74},                                   // G
        {6, 0, 2, 81},  {6, 2, 1, 79},  {6, 3, 1, 77},  {6, 4, 2, 76},  {6, 6, 2, 77},                   // F
        {7, 0, 2, 74},  {7, 2, 2, 79},  {7, 4, 2, 71},  {7, 6, 2, 74},                                   // G
        {8, 0, 1, 76},  {8, 1, 1, 81},  {8, 2, 2, 84},  {8, 4, 1, 83},  {8, 5, 1, 81},  {8, 6, 2, 76},   // Am
        {9, 0, 2, 77},  {9, 2, 2, 81},  {9, 4, 2, 84},  {9, 6, 2, 81},                                   // F
        {10, 0, 3, 79}, {10, 3, 1, 76}, {10, 4, 2, 72}, {10, 6, 2, 76},                                  // C
        {11, 0, 2, 74}, {11, 2, 2, 71}, {11, 4, 2, 67},                                                  // G, a breath before the top
    };

    Sound music(MUSIC_BAR * MUSIC_BARS);
    const Sound kick = Kick(), snare = Snare();
    const Sound hats[2] = {Hat(41), Hat(43)};
    for (int bar = 0; bar < MUSIC_BARS; ++bar) {
        const double start = bar * MUSIC_BAR;
        const Chord& chord = bars[bar];
        // Root on each beat, an octave up on the off-beats of beats 2 and 4.
        for (int beat = 0; beat < MUSIC_BEATS_PER_BAR; ++beat) {
            const double at = start + beat * MUSIC_BEAT;
            music.Mix(BassNote(chord.bass, MUSIC_EIGHTH * 0.9), 0.5f, at);
            if (beat % 2 == 1) music.Mix(BassNote(chord.bass + 12, MUSIC_EIGHTH * 0.8), 0.35f, at + MUSIC_EIGHTH);
            music.Mix(ChordStab(chord.stab), 0.22f, at + MUSIC_EIGHTH);
        }
        music.Mix(kick, 0.7f, start).Mix(kick, 0.7f, start + 2 * MUSIC_BEAT);
        music.Mix(snare, 0.35f, start + MUSIC_BEAT).Mix(snare, 0.35f, start + 3 * MUSIC_BEAT);
        // A two-hit fill into the top of the loop.
        if (bar == MUSIC_BARS - 1) music.Mix(snare, 0.25f, start + 7 * MUSIC_EIGHTH);
        for (int eighth = 0; eighth < 8; ++eighth)
            music.Mix(hats[eighth % 2], eighth % 2 ? 0.14f : 0.08f, start + eighth * MUSIC_EIGHTH);
    }
    for (const Note& note : tune)
        music.Mix(LeadNote(note.midi, note.length * MUSIC_EIGHTH), 0.3f, note.bar * MUSIC_BAR + note.at * MUSIC_EIGHTH);
    return music.Wrap(MUSIC_BAR * MUSIC_BARS).Saturate(1.1f).Normalize(0.8f);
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
        {"music-loop", "a cheerful 24 s loop: bass, chord stabs, a tune, light drums", MAX_MUSIC_SECONDS, MusicLoop,
         2, true, MUSIC_BAR},
    };
    return recipes;
}

const SoundBook::Recipe* SoundBook::Find(std::string_view name) {
    for (const Recipe& recipe : All())
        if (recipe.name == name) return &recipe;
    return nullptr;
}

}  // namespace synth
