/*
 * Records plays in two bounded lists instead of sounding them. Each entry shares ownership of its
 * clip, which keeps the name it views valid.
 */
#include "engine/audio/NullAudioBackend.h"

#include <utility>

namespace engine {

namespace {

// At 4096 entries the oldest 2048 are erased before the new one is appended, leaving 2049, so the
// limit is never exceeded.
template <class T>
void Record(std::vector<T>& record, T entry) {
    // Erasing keeps the capacity reserved at creation, so the record never reallocates.
    if (record.size() >= NullAudioBackend::MAX_RECORDED_PLAYS)
        record.erase(record.begin(), record.begin() + NullAudioBackend::MAX_RECORDED_PLAYS / 2);
    record.push_back(std::move(entry));
}

}  // namespace

NullAudioBackend::NullAudioBackend() {
    plays_.reserve(MAX_RECORDED_PLAYS);
    musicPlays_.reserve(MAX_RECORDED_PLAYS);
}

void NullAudioBackend::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volume) {
    Record(plays_, Play{clip->GetName(), volume, clip});
}

void NullAudioBackend::PlayMusic(const std::shared_ptr<const AudioClip>& clip, float volume, bool loop) {
    music_ = clip;
    Record(musicPlays_, MusicPlay{clip->GetName(), volume, loop, clip});
}

}  // namespace engine
