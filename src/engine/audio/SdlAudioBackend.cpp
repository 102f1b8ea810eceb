#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SdlMusicStream.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

/// The music is mixed through SDL_mixer's music hook, under every channel: the channels are all one-shots'.
constexpr int FIRST_SHOT_CHANNEL = 0;

bool deviceOpen = false;

int MixerVolume(float volume) { return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }

}  // namespace

struct SdlAudioBackend::Impl {
    /// A clip in the device's format. The chunk points into `bytes` and does not own them.
    struct Converted {
        std::weak_ptr<const AudioClip> clip;
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };

    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    /// Mixing channels in all, the music channel included.
    int mixChannels = 0;
    std::unordered_map<uint64_t, Converted> converted;
    /// What each channel plays or last played: keeps the clip, and so its converted copy, alive.
    std::vector<std::shared_ptr<const AudioClip>> channelClips;
    /// When each channel's one-shot started (a play counter), to find the oldest.
    std::vector<uint64_t> channelStarts;
    uint64_t playCount = 0;
    /// What the music hook mixes; only changed while the hook is off.
    std::unique_ptr<SdlMusicStream> music;

    ~Impl() {
        StopMusic();
        Mix_HaltChannel(-1);
        for (auto& [id, entry] : converted) Mix_FreeChunk(entry.chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        deviceOpen = false;
    }

    /// Takes the hook off (SDL_mixer waits for a mix in progress), then frees the stream.
    void StopMusic() {
        Mix_HookMusic(nullptr, nullptr);
        music.reset();
    }

    void Allocate(int count) {
        mixChannels = Mix_AllocateChannels(count);
        channelClips.resize(static_cast<size_t>(mixChannels));
        channelStarts.resize(static_cast<size_t>(mixChannels), 0);
    }

    /// The chunk of a clip in the device's format, made on first need; nullptr (logged) when SDL cannot
    /// convert it.
    Mix_Chunk* ChunkOf(const std::shared_ptr<const AudioClip>& clip) {
        if (auto it = converted.find(clip->GetId()); it != converted.end()) return it->second.chunk;
        // Copies of clips nobody holds any more are not playing (a playing channel holds its clip).
        std::erase_if(converted, [](auto& item) {
            if (!item.second.clip.expired()) return false;
            Mix_FreeChunk(item.second.chunk);
            return true;
        });
        // Rate and channels (up to stereo) are changed here, SDL changing only the sample format if the
        // device's is not 16-bit, or the channels of a surround device: its resampler filters every
        // sample over many neighbours and its channel converters go through floats, which took a
        // quarter of a second for the music in the browser, while these clips sound the same with
        // straight lines between samples.
        const int clipChannels = std::min(channels, 2);
        const std::vector<int16_t> samples = clip->ConvertedTo(frequency, clipChannels);
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clipChannels), frequency, format,
                              static_cast<Uint8>(channels), frequency) < 0) {
            Log::Error("Audio: cannot convert '" + clip->GetName() + "' to the device's format: " + SDL_GetError());
            return nullptr;
        }
        const size_t sourceBytes = samples.size() * sizeof(int16_t);
        Converted entry;
        entry.clip = clip;
        entry.bytes.resize(sourceBytes * static_cast<size_t>(std::max(cvt.len_mult, 1)));
        std::memcpy(entry.bytes.data(), samples.data(), sourceBytes);
        cvt.buf = entry.bytes.data();
        cvt.len = static_cast<int>(sourceBytes);
        if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
            Log::Error("Audio: cannot convert '" + clip->GetName() + "' to the device's format: " + SDL_GetError());
            return nullptr;
        }
        entry.bytes.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
        entry.chunk = Mix_QuickLoad_RAW(entry.bytes.data(), static_cast<Uint32>(entry.bytes.size()));
        if (!entry.chunk) {
            Log::Error("Audio: cannot load '" + clip->GetName() + "': " + Mix_GetError());
            return nullptr;
        }
        return converted.emplace(clip->GetId(), std::move(entry)).first->second.chunk;
    }

    /// A one-shot channel that is not sounding: more are allocated when all are busy, and at the limit
    /// the oldest one-shot is stopped.
    int FreeChannel() {
        for (int ch = FIRST_SHOT_CHANNEL; ch < mixChannels; ++ch)
            if (!Mix_Playing(ch)) return ch;
        const int shotChannels = mixChannels - FIRST_SHOT_CHANNEL;
        if (shotChannels < MAX_CHANNELS) {
            const int first = mixChannels;
            Allocate(FIRST_SHOT_CHANNEL + std::min(shotChannels * 2, MAX_CHANNELS));
            if (mixChannels > first) return first;
        }
        int oldest = FIRST_SHOT_CHANNEL;
        for (int ch = FIRST_SHOT_CHANNEL; ch < mixChannels; ++ch)
            if (channelStarts[static_cast<size_t>(ch)] < channelStarts[static_cast<size_t>(oldest)]) oldest = ch;
        Mix_HaltChannel(oldest);
        return oldest;
    }
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string& error) {
    if (deviceOpen) {
        error = "an audio device is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("SDL audio could not start: ") + SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(DEVICE_FREQUENCY, AUDIO_S16SYS, DEVICE_CHANNELS, BUFFER_SAMPLES) != 0) {
        error = std::string("no audio device opened: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    deviceOpen = true;
    auto impl = std::make_unique<Impl>();
    Mix_QuerySpec(&impl->frequency, &impl->format, &impl->channels);
    impl->Allocate(FIRST_SHOT_CHANNEL + INITIAL_CHANNELS);
    const char* driver = SDL_GetCurrentAudioDriver();
    Log::Info(std::string("Audio: SDL2_mixer on the '") + (driver ? driver : "?") + "' driver, " +
              std::to_string(impl->frequency) + " Hz, " + std::to_string(impl->channels) + " channels");
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlAudioBackend::~SdlAudioBackend() = default;

void SdlAudioBackend::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    if (clip->GetData().empty()) return;
    Mix_Chunk* chunk = impl_->ChunkOf(clip);
    if (!chunk) return;
    const int channel = impl_->FreeChannel();
    // The volume is set before the channel starts, so the mixer never plays a buffer at the old one.
    Mix_Volume(channel, MixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, 0) < 0) {
        Log::Error("Audio: cannot play '" + clip->GetName() + "': " + Mix_GetError());
        return;
    }
    impl_->channelClips[static_cast<size_t>(channel)] = clip;
    impl_->channelStarts[static_cast<size_t>(channel)] = ++impl_->playCount;
}

void SdlAudioBackend::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    impl_->StopMusic();
    if (clip->GetData().empty()) return;
    auto music = std::make_unique<SdlMusicStream>(clip, loop, MixerVolume(volume), impl_->format, impl_->channels,
                                                  impl_->frequency);
    if (!music->IsValid()) {
        Log::Error("Audio: cannot convert the music '" + clip->GetName() + "' to the device's format: " + music->Error());
        return;
    }
    impl_->music = std::move(music);
    Mix_HookMusic(&SdlMusicStream::Feed, impl_->music.get());
}

void SdlAudioBackend::StopMusic() { impl_->StopMusic(); }

void SdlAudioBackend::StopAll() {
    impl_->StopMusic();
    Mix_HaltChannel(-1);
}

int SdlAudioBackend::GetPlayingCount() const {
    int count = 0;
    for (int ch = FIRST_SHOT_CHANNEL; ch < impl_->mixChannels; ++ch) count += Mix_Playing(ch) ? 1 : 0;
    return count;
}

std::vector<float> SdlAudioBackend::GetPlayingVolumes() const {
    std::vector<float> volumes;
    for (int ch = FIRST_SHOT_CHANNEL; ch < impl_->mixChannels; ++ch)
        if (Mix_Playing(ch)) volumes.push_back(static_cast<float>(Mix_Volume(ch, -1)) / MIX_MAX_VOLUME);
    return volumes;
}

bool SdlAudioBackend::IsMusicPlaying() const { return impl_->music && !impl_->music->Ended(); }
int SdlAudioBackend::GetChannelCount() const { return impl_->mixChannels - FIRST_SHOT_CHANNEL; }
int SdlAudioBackend::GetDeviceFrequency() const { return impl_->frequency; }
int SdlAudioBackend::GetDeviceChannels() const { return impl_->channels; }

}  // namespace engine
