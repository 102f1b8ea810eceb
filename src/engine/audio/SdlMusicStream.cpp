#include "engine/audio/SdlMusicStream.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"

namespace engine {

namespace {

/// Frames of the clip put into the stream at a time: about a mixing buffer's worth at 22 kHz.
constexpr size_t FEED_FRAMES = 1024;
/// Room for a mixing buffer of 4096 frames of 8-byte stereo floats, more than any device here asks.
constexpr size_t CONVERTED_BYTES = 4096 * 2 * 4;

}  // namespace

SdlMusicStream::SdlMusicStream(std::shared_ptr<const AudioClip> clip, bool loop, int volume, SDL_AudioFormat format,
                               int channels, int frequency)
    : clip_(std::move(clip)), loop_(loop), volume_(std::clamp(volume, 0, SDL_MIX_MAXVOLUME)), format_(format) {
    stream_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(clip_->GetChannels()), clip_->GetFrequency(), format,
                                 static_cast<Uint8>(channels), frequency);
    if (!stream_) error_ = SDL_GetError();
    converted_.resize(CONVERTED_BYTES);
}

SdlMusicStream::~SdlMusicStream() {
    if (stream_) SDL_FreeAudioStream(stream_);
}

void SdlMusicStream::Mix(Uint8* out, int length) {
    if (!stream_ || length <= 0 || Ended()) return;
    const std::vector<int16_t>& samples = clip_->GetData();
    const size_t feed = FEED_FRAMES * static_cast<size_t>(clip_->GetChannels());
    while (SDL_AudioStreamAvailable(stream_) < length && !flushed_) {
        if (next_ >= samples.size()) {
            if (!loop_ || samples.empty()) {
                // What the resampler still holds back comes out now.
                SDL_AudioStreamFlush(stream_);
                flushed_ = true;
                break;
            }
            next_ = 0;
        }
        const size_t count = std::min(feed, samples.size() - next_);
        if (SDL_AudioStreamPut(stream_, samples.data() + next_, static_cast<int>(count * sizeof(int16_t))) != 0) {
            flushed_ = true;
            break;
        }
        next_ += count;
    }
    // A device asking for more than was planned for is given it over several gets.
    for (int done = 0; done < length;) {
        const int want = std::min(length - done, static_cast<int>(converted_.size()));
        const int got = SDL_AudioStreamGet(stream_, converted_.data(), want);
        if (got <= 0) break;
        SDL_MixAudioFormat(out + done, converted_.data(), format_, static_cast<Uint32>(got), volume_);
        done += got;
    }
    if (flushed_ && SDL_AudioStreamAvailable(stream_) == 0) ended_.store(true, std::memory_order_release);
}

void SDLCALL SdlMusicStream::Feed(void* self, Uint8* out, int length) {
    static_cast<SdlMusicStream*>(self)->Mix(out, length);
}

}  // namespace engine
