#pragma once
// A sound in memory: 16-bit PCM samples, mono or stereo, at its own sample rate. Clips are content:
// resource name "Sounds/punch" → <content>/Sounds/punch.wav, a RIFF/WAVE file of 8- or 16-bit PCM.
// A clip never changes once made; backends convert it to the device's format themselves.
//
//   std::shared_ptr<const AudioClip> clip = AudioClip::Load("Sounds/punch");
//   if (clip) source->PlayOneShot(clip, 1.0f);

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AudioClip {
public:
    /// Lowest and highest sample rates a clip may have, in Hz.
    static constexpr int MIN_FREQUENCY = 1000;
    static constexpr int MAX_FREQUENCY = 384000;

    /// The clip of a resource name, read from its WAV file on every call (callers keep what they
    /// load). nullptr when the name is rejected (an error line from Resources), when there is no such
    /// file (no line: the caller decides whether that is an error), or when the file is not a WAV this
    /// engine reads (one error line naming the file and the problem).
    static std::shared_ptr<const AudioClip> Load(std::string_view name);
    /// Load without any log line: nullptr, with `why` saying what is wrong, when the name is rejected,
    /// the file is missing or unreadable, or it is not a WAV this engine reads. For loading ahead of
    /// use, where a clip that fails is left for its first use to report.
    static std::shared_ptr<const AudioClip> LoadQuietly(std::string_view name, std::string& why);
    /// Decodes a whole WAV file held in memory; nullptr, with `error` saying what is wrong, when it is
    /// not 8- or 16-bit PCM in one or two channels.
    static std::shared_ptr<const AudioClip> FromWav(std::string name, std::span<const uint8_t> bytes,
                                                    std::string& error);

    /// A clip of interleaved samples (frames × channels). `channels` is clamped to 1–2 and `frequency`
    /// to the limits above; a trailing partial frame is dropped.
    AudioClip(std::string name, int frequency, int channels, std::vector<int16_t> samples);

    /// The resource name it was loaded by (or was given).
    const std::string& GetName() const { return name_; }
    /// Sample rate in Hz.
    int GetFrequency() const { return frequency_; }
    int GetChannels() const { return channels_; }
    /// Length in frames (samples per channel).
    size_t GetSampleCount() const { return samples_.size() / static_cast<size_t>(channels_); }
    /// Length in seconds.
    float GetLength() const { return static_cast<float>(GetSampleCount()) / static_cast<float>(frequency_); }
    /// The samples, interleaved by channel.
    const std::vector<int16_t>& GetData() const { return samples_; }
    /// The samples at another sample rate and channel count (1 or 2, clamped; interleaved), each frame
    /// on the straight line between the two frames of this clip around its time, mono doubled into
    /// both channels and stereo averaged into one. The length in seconds is kept (rounded to a frame);
    /// a rate outside the limits above is clamped. The clip's own rate and channels give a copy.
    std::vector<int16_t> ConvertedTo(int frequency, int channels) const;
    /// Unique per clip made in this process, never reused (backends key their converted copies by it).
    uint64_t GetId() const { return id_; }

private:
    static inline uint64_t nextId_ = 1;

    std::string name_;
    int frequency_;
    int channels_;
    std::vector<int16_t> samples_;
    uint64_t id_ = nextId_++;
};

}  // namespace engine
