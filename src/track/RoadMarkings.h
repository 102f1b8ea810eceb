#pragma once
// Paint on a road segment: a stripe inside each edge and a dashed centre line, built as thin strips
// just above the running surface once the segment above this object has been built. Separate strips
// rather than a picture on the surface, because a software rasteriser pays for a texture on every
// pixel of the road but for the strips only where they are.
//
// Sits on a child of the segment, beside a MeshRenderer whose materials are the edge stripes'
// (sub-mesh 0) and the centre line's (sub-mesh 1); the MeshFilter is added when missing.
//   {"name": "Markings", "components": [{"type": "RoadMarkings"},
//     {"type": "MeshRenderer", "fields": {"materials": [{"color": [1, 1, 1]}, {"color": [1, 0.8, 0.2]}]}}]}

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

namespace RoadCreator {

class SolidRoad;

class RoadMarkings : public engine::Component {
public:
    ~RoadMarkings() override;

    /// From the road's edge to the outer side of each edge stripe, and the stripe's width.
    float edgeInset = 0.4f;
    float edgeWidth = 0.3f;
    /// Width of the centre line; 0 leaves it out.
    float centreWidth = 0.3f;
    /// Painted and bare stretches of the centre line along the road; no gap makes it solid.
    float dashLength = 2.5f;
    float dashGap = 3.5f;
    /// Height of the paint above the surface, enough that the depth test keeps it in front.
    float lift = 0.03f;

    /// Adds the MeshFilter if there is none.
    void Awake() override;
    /// Builds once the segment has been built (the road builds its segments on its first frame).
    void LateUpdate() override;
    /// Builds the strips along the segment's current centre line now. Nothing, with a warning, when
    /// there is no segment above this object or it has fewer than two samples.
    void Build();
    bool IsBuilt() const { return built_; }

    static void Reflect(engine::TypeInfo<RoadMarkings>& t) {
        t.Field("edgeInset", &RoadMarkings::edgeInset)
            .Field("edgeWidth", &RoadMarkings::edgeWidth)
            .Field("centreWidth", &RoadMarkings::centreWidth)
            .Field("dashLength", &RoadMarkings::dashLength)
            .Field("dashGap", &RoadMarkings::dashGap)
            .Field("lift", &RoadMarkings::lift);
    }

private:
    bool built_ = false;
};

}  // namespace RoadCreator
