#pragma once
// A word that pops where something happened (a gem's "+5"): each time its object is shown the text
// rises `rise` metres over `time` seconds, easing out, and fades out over the second half, then its
// object hides itself and goes back to where it started, ready to be shown again.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/render/TextMesh.h"

class RisingText final : public engine::Component {
public:
    /// Metres it climbs, along the world's up.
    float rise = 1.2f;
    /// Seconds from shown to hidden.
    float time = 0.7f;

    /// The text on this object, and where the object starts from.
    void Awake() override;
    /// Starts afresh from the start position, fully opaque.
    void OnEnable() override;
    void Update() override;

    /// Seconds since it was last shown.
    float Age() const { return age_; }

    static void Reflect(engine::TypeInfo<RisingText>& t) {
        t.Field("rise", &RisingText::rise).Field("time", &RisingText::time);
    }

private:
    engine::Handle<engine::TextMesh> text_;
    engine::Vector3 start_;
    float alpha_ = 1;
    float age_ = 0;
};
