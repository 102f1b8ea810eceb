/*
 * Holds the inputs of a path, starts its sampling, and offers a check for derived samplers to run
 * first. Create assigns every input before the virtual sampling call, which reads them from the
 * members. CanSample logs the first problem it meets and changes nothing.
 */
#include "track/Path.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/log/Log.h"

namespace RoadCreator {

Path::~Path() = default;

void Path::Create(std::vector<engine::Vector3> points_, float spacing_, float resolution_) {
    points = std::move(points_);
    spacing = spacing_;
    resolution = resolution_;
    CalculateEvenlySpacedPoints();
}

bool Path::CanSample(const char* kind, size_t count) const {
    // Written as "not greater" so a NaN spacing is refused too.
    if (!(spacing > 0) || !std::isfinite(spacing)) {
        engine::Log::Error(std::string(kind) + ": spacing must be a finite number greater than 0 (got " +
                           std::to_string(spacing) + "); nothing sampled");
        return false;
    }
    // A list shorter than count still passes, so the caller tests the number of points itself, as
    // LinearPath does.
    for (size_t i = 0; i < count && i < points.size(); ++i) {
        const engine::Vector3& p = points[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            engine::Log::Error(std::string(kind) + ": control point " + std::to_string(i) +
                               " is not a finite position; nothing sampled");
            return false;
        }
    }
    return true;
}

}  // namespace RoadCreator
