#pragma once
// The music in the device's format, converted a mixing buffer at a time as the mixer asks for it
// (SDL_mixer's music hook, on the audio thread), instead of the whole clip at once when it starts: a
// 24-second loop at 22 kHz took a sixth of the start-up to resample and four times its size to hold.
// A looping clip is fed round again without a break, so the resampler sees no seam either. Private to
// the SDL backend; SDL is seen here and nowhere above the audio folder.

#include <SDL2/SDL.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

class SdlMusicStream {
public:
    /// `clip` (16-bit, its own rate and channels) into the device's format; `volume` is 0–128. Check
    /// IsValid: SDL may have no converter between the two.
    SdlMusicStream(std::shared_ptr<const AudioClip> clip, bool loop, int volume, SDL_AudioFormat format, int channels,
                   int frequency);
    ~SdlMusicStream();
    SdlMusicStream(const SdlMusicStream&) = delete;
    SdlMusicStream& operator=(const SdlMusicStream&) = delete;

    /// False, with Error() saying why, when SDL cannot convert the clip to the device's format.
    bool IsValid() const { return stream_ != nullptr; }
    const std::string& Error() const { return error_; }
    /// Mixes the next `length` bytes of music, at its volume, into `out` (which holds what is already
    /// mixed, silence for the mixer's hook); a clip played once leaves the rest as it is.
    void Mix(Uint8* out, int length);
    /// Whether a clip played once has been mixed to its last sample. Read from any thread.
    bool Ended() const { return ended_.load(std::memory_order_acquire); }

    /// The shape of SDL_mixer's music hook, `self` being the stream.
    static void SDLCALL Feed(void* self, Uint8* out, int length);

private:
    std::shared_ptr<const AudioClip> clip_;
    bool loop_;
    int volume_;
    SDL_AudioFormat format_;
    SDL_AudioStream* stream_ = nullptr;
    std::string error_;
    /// The next sample of the clip to put into the stream.
    size_t next_ = 0;
    /// The clip played once was put in whole and the stream flushed.
    bool flushed_ = false;
    std::atomic<bool> ended_{false};
    /// What the stream gives before it is mixed in; sized for the device's buffer up front, so the
    /// audio thread does not allocate.
    std::vector<Uint8> converted_;
};

}  // namespace engine
