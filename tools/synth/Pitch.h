#pragma once
// A frequency over a sound's life: `from` Hz gliding to `to` Hz (evenly in pitch, as the ear hears a
// sweep) between glideAt and glideAt + glide seconds, held either side; with an optional vibrato.

namespace synth {

struct Pitch {
    double from = 440;
    /// 0: the same as `from` (no glide).
    double to = 0;
    /// Length of the glide in seconds; 0 jumps at glideAt.
    double glide = 0;
    double glideAt = 0;
    /// Vibrato depth either way in semitones (0: none), its rate in Hz and when it begins.
    double vibratoDepth = 0;
    double vibratoRate = 5.5;
    double vibratoAt = 0;

    /// The frequency in Hz at `t` seconds from the beginning.
    double At(double t) const;
};

/// The frequency of a MIDI note number (69 is A4, 440 Hz; 60 is middle C).
double NoteFrequency(int midiNote);

}  // namespace synth
