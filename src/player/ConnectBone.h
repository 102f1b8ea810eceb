#pragma once
// Keeps its object glued to a target transform (a hat to the head, a prop to a hand): on the first
// frame it notes where it sits relative to the target, then every frame puts itself back there, plus
// `offset`. Without a target it does nothing.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

class ConnectBone : public engine::Component {
public:
    /// What to follow; may be unset.
    engine::Handle<engine::Transform> target;
    /// Extra world offset on top of the captured one.
    engine::Vector3 offset;
    /// Own world position minus the target's, captured on the first frame.
    engine::Vector3 originOffset;

    void Start() override;
    /// World position := target's + originOffset + offset.
    void Update() override;

    static void Reflect(engine::TypeInfo<ConnectBone>& t) {
        t.Field("target", &ConnectBone::target).Field("offset", &ConnectBone::offset);
    }
};
