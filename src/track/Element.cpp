#include "track/Element.h"

#include "engine/core/Transform.h"
#include "engine/math/Maths.h"
#include "track/GroupElement.h"
#include "track/SolidRoad.h"

// Out of line so the vtable lives in one object file.
Element::~Element() = default;

float Element::Position() const {
    const GroupElement* group = groupElement.Get();
    return group ? position + group->Position() : position;
}

void Element::UpdatePosition() {
    if (position < 0) return;
    engine::GameObject* parent = GetGameObject()->GetParent();
    GroupElement* group = parent ? parent->GetComponent<GroupElement>() : nullptr;
    groupElement = group;
    RoadCreator::SolidRoad* road = (group ? parent : GetGameObject())->GetComponentInParent<RoadCreator::SolidRoad>();
    groupPath = road;
    if (!road || !road->Initialized() || lastPosition == position) return;
    // A segment that could not be built has no length to measure along (it reported why).
    if (!(road->Length() > 0)) return;
    const float t = engine::Maths::Clamp01(Position() / road->Length());
    GetTransform()->SetPositionAndRotation(road->GetPointAtTime(t), road->GetDirectionAtTime(t));
    lastPosition = position;
}
