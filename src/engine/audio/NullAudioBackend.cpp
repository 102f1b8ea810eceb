#include "engine/audio/NullAudioBackend.h"

#include "engine/audio/AudioClip.h"

#include <utility>

namespace engine {

namespace {

template <class T>
void Record(std::vector<T>& record, T entry) {
    if (record.size() >= NullAudioBackend::MAX_RECORDED_PLAYS)
        record.erase(record.begin(), record.begin() + NullAudioBackend::MAX_RECORDED_PLAYS / 2);
    record.push_back(std::move(entry));
}

}  // namespace

void NullAudioBackend::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    Record(plays_, Play{clip->GetName(), volume});
}

void NullAudioBackend::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    music_ = clip->GetName();
    Record(musicPlays_, MusicPlay{clip->GetName(), volume, loop});
}

}  // namespace engine
