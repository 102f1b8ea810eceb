#pragma once
// A level's road: the segments below it, built on the road's first frame in hierarchy order, their
// lengths added up, every environment piece switched to the level's theme, and the environment shown
// for the first two segments only.

#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Maths.h"
#include "engine/math/Vector3.h"
#include "track/EnvironmentPart.h"
#include "track/EnvironmentTheme.h"
#include "track/RoadPart.h"

class Road : public engine::Component {
public:
    ~Road() override;

    /// The most the segments may add up to, in units; those past it are not built.
    static constexpr float MAX_LENGTH = 20000;

    /// The active segments below the road, in hierarchy order (found by Init and ValidateLevelPart).
    std::vector<engine::Handle<RoadPart>> roadParts;
    /// The level's visual theme.
    EnvironmentTheme theme = EnvironmentTheme::PurpleCity;
    /// Every environment piece below the road, inactive ones included (found by RefreshEnvironment).
    std::vector<engine::Handle<EnvironmentPart>> environmentParts;

    /// Init.
    void Start() override;

    /// Builds every segment, adds up Length, applies the theme and shows the environment of the first
    /// two segments only.
    void Init();
    /// Applies `theme` to every environment piece below the road.
    void RefreshEnvironment();
    /// Level design: links each segment to its neighbours and moves each to start where the previous
    /// one ends, facing its out direction; then RefreshEnvironment.
    void ValidateLevelPart();
    /// Level design: a random theme into `theme`, never Water; not applied until RefreshEnvironment.
    void RandomTheme();
    /// Sum of the segment lengths: 0 before Init, final after it.
    float Length() const { return length_; }
    /// World point of the centre line at world depth z: linear between the points Init sampled along
    /// every segment (so across a gap between two segments too), the first or last point before or
    /// past the ends. No allocation; (0, 0, z) before Init or for a road without segments.
    engine::Vector3 GetCentreAtDepth(float z) const;
    /// World height of the lowest of those centre-line points: where the running surface is lowest.
    /// Negative infinity before Init (nothing lies below it) and for a road without segments.
    float LowestSurface() const { return lowestSurface_; }

    static void Reflect(engine::TypeInfo<Road>& t) {
        t.Field("theme", &Road::theme)
            .Method("ValidateLevelPart", &Road::ValidateLevelPart)
            .Method("RandomTheme", &Road::RandomTheme)
            .Method("RefreshEnvironment", &Road::RefreshEnvironment);
    }

private:
    void FindRoadParts();
    /// Samples every segment's centre line in world space, in running order, half a unit apart, and
    /// the lowest of those points.
    void SampleCentreLine();

    float length_ = 0;
    /// The centre line in world space with its depth strictly rising; what GetCentreAtDepth searches.
    std::vector<engine::Vector3> centreLine_;
    float lowestSurface_ = engine::Maths::NegativeInfinity;
};
