/*
 * Plays one rise and fade per activation: Awake stores the rest position and alpha, OnEnable
 * restores them, and Update derives both from the age until it deactivates the object.
 */
#include "level/RisingText.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/time/Time.h"

void RisingText::Awake() {
    text_ = GetComponent<engine::TextMesh>();
    start_ = GetTransform()->GetLocalPosition();
    if (const engine::TextMesh* label = text_.Get()) alpha_ = label->color.a;
}

void RisingText::OnEnable() {
    age_ = 0;
    GetTransform()->SetLocalPosition(start_);
    if (engine::TextMesh* label = text_.Get()) label->color.a = alpha_;
}

void RisingText::Update() {
    age_ += engine::Time::DeltaTime();
    // A time of 0 or less counts as finished, which also avoids the division.
    const float t = time > 0 ? std::min(age_ / time, 1.0f) : 1.0f;
    if (t >= 1) {
        GetGameObject()->SetActive(false);
        GetTransform()->SetLocalPosition(start_);
        return;
    }
    // Halfway, t = 0.5 gives 0.75, so a rise of 1.2 has climbed 0.9.
    const float eased = 1 - (1 - t) * (1 - t);
    engine::Transform* self = GetTransform();
    const engine::Vector3 up = self->GetParent() ? self->GetParent()->InverseTransformDirection({0, 1, 0})
                                                 : engine::Vector3{0, 1, 0};
    self->SetLocalPosition(start_ + up * (rise * eased));
    // Full alpha until t = 0.5; at t = 0.75 half of it is left.
    if (engine::TextMesh* label = text_.Get()) label->color.a = alpha_ * std::min(1.0f, 2 * (1 - t));
}
