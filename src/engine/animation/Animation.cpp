#include "engine/animation/Animation.h"

#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/time/Time.h"

namespace engine {

// Out of line so the vtable lives in one object file.
Animation::~Animation() = default;

void Animation::OnEnable() {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Add(*this);
    if (playAutomatically) Play();
}

void Animation::OnDisable() {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Remove(*this);
}

void Animation::Play() {
    time_ = 0;
    playing_ = true;
    ++plays_;
}

void Animation::Update() {
    if (!playing_) return;
    // A clip without a usable length has nothing to play through: one that loops stays at its start.
    if (!(length > 0)) {
        time_ = 0;
        playing_ = loop;
        return;
    }
    time_ += Time::DeltaTime();
    if (time_ < length) return;
    if (loop) {
        time_ = std::fmod(time_, length);
    } else {
        time_ = length;
        playing_ = false;
    }
}

}  // namespace engine
