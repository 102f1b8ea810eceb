#pragma once
// WAV files as the game's content wants them: 16-bit PCM, mono, a plain 44-byte RIFF header
// ("RIFF", "WAVE", a 16-byte "fmt " chunk, then "data"), little-endian throughout.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace synth {

class WavWriter {
public:
    static constexpr int BITS_PER_SAMPLE = 16;
    static constexpr int HEADER_BYTES = 44;

    /// The 16-bit value of a sample: -1..1 scaled to ±32767 and rounded; beyond that clipped, NaN as 0.
    static int16_t ToPcm(float sample);
    /// The whole file of `samples` at `sampleRate` Hz.
    static std::vector<uint8_t> Encode(const std::vector<float>& samples, int sampleRate);
    /// Encode written to `path` (its folder must exist), replacing any file there; false, with `error`
    /// naming the file, when it cannot be written.
    static bool Write(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate,
                      std::string& error);
};

}  // namespace synth
