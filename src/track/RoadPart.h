#pragma once
// A segment of a level's road: built once by the road on its first frame, then answering world
// positions and rotations along its length. SolidRoad is the one kind the game uses.

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class RoadPart : public engine::Component {
public:
    ~RoadPart() override;

    /// Half-width of the running surface: it reaches |Width| to either side of the centre line.
    float Width = 3.0f;
    /// The previous and the following segment, linked by Road::ValidateLevelPart; the game never reads them.
    engine::Handle<RoadPart> Backward;
    engine::Handle<RoadPart> Next;

    /// Builds the segment (geometry, elements); called once by the road before Length is read.
    virtual void Init() = 0;
    /// World position at fraction t (0 to 1) of the segment.
    virtual engine::Vector3 GetPointAtTime(float t) = 0;
    /// World rotation at fraction t: +z along the running direction, +y the surface's up.
    virtual engine::Quaternion GetDirectionAtTime(float t) = 0;
    /// Length along the centre line; final once Init has run.
    virtual float Length() const = 0;
    /// World position where the next segment should begin.
    virtual engine::Vector3 EndPoint() const = 0;
    /// Unit world direction in which the next segment should continue.
    virtual engine::Vector3 OutDirection() const = 0;
    /// A flag of the segment kind; nothing reads it.
    virtual bool IsAirLine() const = 0;
    /// Hooks for entering and leaving the segment; nothing calls them.
    virtual void Enter() {}
    virtual void Exit() {}

    /// Activates or deactivates the object of every EnvironmentPart at or below this segment,
    /// inactive ones included.
    void SetActiveEnvironment(bool active);

    /// Derived segments start their Reflect with t.Inherit<RoadPart>().
    static void Reflect(engine::TypeInfo<RoadPart>& t) {
        t.Field("Width", &RoadPart::Width).Field("Backward", &RoadPart::Backward).Field("Next", &RoadPart::Next);
    }
};
