/*
 * Turns RIFF/WAVE bytes into 16-bit interleaved samples. Load and LoadQuietly both fetch the bytes
 * of a named resource and pass them to FromWav, differing in how they report a failure: a log line
 * or a returned string. FromWav first walks the chunks to find the format and the data, then
 * checks the format, and only then decodes. The constructor has the last word on the limits, so
 * clips built directly from samples keep them too.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <filesystem>

#include "engine/content/Resources.h"
#include "engine/log/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr uint16_t FORMAT_PCM = 1;
// WAVE_FORMAT_EXTENSIBLE: the real format tag is the first two bytes of the sub-format GUID.
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// WAV numbers are little-endian, and building them byte by byte works at odd offsets and on any
// host. The readers here do no bounds check: the caller must know that the bytes exist.
uint16_t U16(std::span<const uint8_t> b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
uint32_t U32(std::span<const uint8_t> b, size_t at) {
    // Each byte is widened before its shift, because a byte promoted to signed int could overflow
    // when moved up by 24 bits.
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
// The array has five elements because a four-letter literal ends in a null, which is not compared.
bool IsTag(std::span<const uint8_t> b, size_t at, const char (&tag)[5]) {
    return std::equal(tag, tag + 4, b.begin() + static_cast<std::ptrdiff_t>(at));
}

struct Format {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t frequency = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

}  // namespace

AudioClip::AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      frequency_(std::clamp(frequency, MIN_FREQUENCY, MAX_FREQUENCY)),
      channels_(std::clamp(channels, 1, 2)),
      samples_(std::move(samples)) {
    // Uses the clamped channels_, not the argument, so the divisor is 1 or 2. Five stereo samples
    // become four, and frames stay whole.
    samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels_));
}

std::shared_ptr<const AudioClip> AudioClip::FromWav(std::string name, std::span<const uint8_t> bytes,
                                                    std::string& error) {
    // The length test comes first so that the tag reads stay in bounds. The size stored in bytes 4
    // to 7 is not consulted; the real buffer length sets the limit.
    if (bytes.size() < 12 || !IsTag(bytes, 0, "RIFF") || !IsTag(bytes, 8, "WAVE")) {
        error = "not a WAV file (no RIFF/WAVE header)";
        return nullptr;
    }
    Format format;
    bool haveFormat = false;
    std::span<const uint8_t> data;
    bool haveData = false;
    // Chunks follow one another, each padded to an even length; unknown ones (LIST, fact, ...) are skipped.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = U32(bytes, at + 4);
        const size_t body = at + 8;
        // Subtracting cannot wrap, since the loop condition guarantees that body is within the
        // buffer. Past this check the whole chunk body may be read.
        if (size > bytes.size() - body) {
            std::string tag;
            for (size_t i = at; i < at + 4; ++i)
                tag += bytes[i] >= 0x20 && bytes[i] < 0x7f ? static_cast<char>(bytes[i]) : '?';
            error = "chunk '" + tag + "' runs past the end of the file (" + std::to_string(size) + " bytes declared, " +
                    std::to_string(bytes.size() - body) + " left); is the file truncated?";
            return nullptr;
        }
        // The first 'fmt ' chunk wins, and likewise the first 'data' chunk; repeats are skipped.
        if (IsTag(bytes, at, "fmt ") && !haveFormat) {
            if (size < 16) {
                error = "the 'fmt ' chunk is " + std::to_string(size) + " bytes, fewer than 16";
                return nullptr;
            }
            format.tag = U16(bytes, body);
            format.channels = U16(bytes, body + 2);
            format.frequency = U32(bytes, body + 4);
            format.blockAlign = U16(bytes, body + 12);
            format.bits = U16(bytes, body + 14);
            // The extensible form needs 40 bytes to hold its sub-format. In a shorter chunk the
            // tag stays as it is and is refused below as not PCM.
            if (format.tag == FORMAT_EXTENSIBLE && size >= 40) format.tag = U16(bytes, body + 24);
            haveFormat = true;
        } else if (IsTag(bytes, at, "data") && !haveData) {
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // An odd size has one pad byte after it: a 5-byte body moves on by 6. If the final pad is
        // absent, the position lands past the end and the loop stops.
        at = body + size + (size & 1u);
    }
    // Format checks wait until the walk is over, so the chunks may come in either order.
    if (!haveFormat) {
        error = "no 'fmt ' chunk";
        return nullptr;
    }
    if (format.tag != FORMAT_PCM) {
        error = "format tag " + std::to_string(format.tag) + " is not PCM; write 8- or 16-bit PCM";
        return nullptr;
    }
    if (format.bits != 8 && format.bits != 16) {
        error = std::to_string(format.bits) + "-bit samples; only 8- and 16-bit PCM are read";
        return nullptr;
    }
    if (format.channels != 1 && format.channels != 2) {
        error = std::to_string(format.channels) + " channels; only mono and stereo are read";
        return nullptr;
    }
    if (format.frequency < MIN_FREQUENCY || format.frequency > MAX_FREQUENCY) {
        error = "sample rate " + std::to_string(format.frequency) + " Hz is outside " + std::to_string(MIN_FREQUENCY) +
                "–" + std::to_string(MAX_FREQUENCY) + " Hz";
        return nullptr;
    }
    const int bytesPerSample = format.bits / 8;
    // Makes sure frames are tightly packed, as the decoding loop assumes: 16-bit stereo must give
    // 2 × 2 = 4.
    if (format.blockAlign != format.channels * bytesPerSample) {
        error = "block align " + std::to_string(format.blockAlign) + " does not match " +
                std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
        return nullptr;
    }
    if (!haveData) {
        error = "no 'data' chunk";
        return nullptr;
    }
    // Integer division drops an odd last byte of 16-bit data. An empty data chunk gives a clip
    // with no samples, not an error.
    const size_t count = data.size() / static_cast<size_t>(bytesPerSample);
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i) {
        // 8-bit WAV samples are unsigned around 128; 16-bit ones are signed.
        samples[i] = format.bits == 8 ? static_cast<int16_t>((data[i] - 128) * 256)
                                      : static_cast<int16_t>(U16(data, 2 * i));
    }
    return std::make_shared<const AudioClip>(std::move(name), static_cast<int>(format.frequency), format.channels,
                                             std::move(samples));
}

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view name) {
    const fs::path path = Resources::PathOf(name, ".wav");
    if (path.empty()) return nullptr;
    std::error_code ec;
    // The error_code overload reports trouble through ec instead of throwing, so a path that
    // cannot be examined counts as no such file.
    if (!fs::is_regular_file(path, ec)) return nullptr;
    std::vector<uint8_t> bytes;
    if (!Resources::ReadWholeFile(path, bytes)) {
        Log::Error(path.string() + ": cannot be read");
        return nullptr;
    }
    std::string error;
    std::shared_ptr<const AudioClip> clip = FromWav(std::string(name), bytes, error);
    if (!clip) Log::Error(path.string() + ": " + error);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::LoadQuietly(std::string_view name, std::string& why) {
    std::vector<uint8_t> bytes;
    // Either step fills `why` when it fails, so the caller gets one reason whether the bytes or
    // the decoding went wrong.
    if (!Resources::LoadBytes(name, ".wav", bytes, why)) return nullptr;
    return FromWav(std::string(name), bytes, why);
}

}  // namespace engine
