#pragma once
// Something that stands at a distance along a road segment: when the segment is built it moves the
// element's object to that point and turns it along the road; whatever is placed under the element
// moves with it. Inside a group an element's distance counts from the group's.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"

class GroupElement;
namespace RoadCreator {
class SolidRoad;
}

class Element : public engine::Component {
public:
    ~Element() override;

    /// Distance along the segment, counted from the enclosing group's distance when there is one;
    /// negative: never placed by the road.
    float position = 0;
    /// The segment this element belongs to, found by UpdatePosition.
    engine::Handle<RoadCreator::SolidRoad> groupPath;
    /// The group component on the direct parent object, found by UpdatePosition.
    engine::Handle<GroupElement> groupElement;
    /// `position` at the last placement UpdatePosition made.
    float lastPosition = 0.001f;

    /// Prepares the element once its segment is built.
    virtual void Init() = 0;
    /// Hook for a hit by another object; nothing calls it.
    virtual void OnHit(engine::GameObject* collider) = 0;

    /// The absolute distance along the segment: `position` plus the enclosing groups' distances.
    float Position() const;
    /// `position` itself.
    float LocalPosition() const { return position; }
    /// Sets `position`; the element moves at its next UpdatePosition or segment build.
    void SetPosition(float p) { position = p; }
    /// Finds the enclosing group and segment and, when the segment is built and `position` changed
    /// since the last placement, moves the element to its point on the segment.
    void UpdatePosition();

    /// Derived elements start their Reflect with t.Inherit<Element>().
    static void Reflect(engine::TypeInfo<Element>& t) { t.Field("position", &Element::position); }

protected:
    /// Hook; nothing calls it.
    virtual void ManualValidate() {}
};
