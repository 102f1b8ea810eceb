#include "track/Road.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/time/Random.h"
#include "track/SolidRoad.h"

namespace {

/// Length along a segment between the points of the depth table: the solid segment's own spacing.
constexpr float CENTRE_SPACING = RoadCreator::SolidRoad::SPACING;

}  // namespace

// Out of line so the vtable lives in one object file.
Road::~Road() = default;

void Road::Start() { Init(); }

void Road::FindRoadParts() {
    const std::vector<RoadPart*> found = GetComponentsInChildren<RoadPart>();
    roadParts.assign(found.begin(), found.end());
}

void Road::Init() {
    length_ = 0;
    FindRoadParts();
    // Handles, because a segment's Init runs the elements' own Init, which may destroy things.
    for (const engine::Handle<RoadPart>& handle : roadParts) {
        RoadPart* part = handle.Get();
        if (!part) continue;
        // Each segment is bounded when it is read, but not how many there are; the built samples and
        // meshes grow with the whole length.
        if (length_ > MAX_LENGTH) {
            engine::Log::Error("Road '" + GetName() + "': its segments add up to more than " +
                               std::to_string(static_cast<int>(MAX_LENGTH)) + " units, the most a road may be; '" +
                               part->GetName() + "' and the segments after it are left unbuilt");
            break;
        }
        part->Init();
        length_ += part->Length();
    }
    SampleCentreLine();
    RefreshEnvironment();
    for (size_t i = 0; i < roadParts.size(); ++i)
        if (RoadPart* part = roadParts[i].Get()) part->SetActiveEnvironment(i < 2);
}

void Road::SampleCentreLine() {
    centreLine_.clear();
    float lowest = engine::Maths::Infinity;
    size_t count = 0;
    for (const engine::Handle<RoadPart>& handle : roadParts)
        if (const RoadPart* part = handle.Get()) count += static_cast<size_t>(part->Length() / CENTRE_SPACING) + 2;
    centreLine_.reserve(count);
    for (const engine::Handle<RoadPart>& handle : roadParts) {
        RoadPart* part = handle.Get();
        if (!part || part->Length() <= 0) continue;
        // A solid segment's length credits CENTRE_SPACING to each of its samples, so these fractions
        // give back its own samples, and the limits follow the very line its mesh was built on.
        const int points = std::max(2, static_cast<int>(std::lround(part->Length() / CENTRE_SPACING)));
        bool warned = false;
        for (int i = 0; i < points; ++i) {
            const float t = i == points - 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(points - 1);
            const engine::Vector3 point = part->GetPointAtTime(t);
            lowest = std::min(lowest, point.y);
            if (centreLine_.empty() || point.z > centreLine_.back().z) {
                centreLine_.push_back(point);
            } else if (point.z < centreLine_.back().z && !warned) {
                // The character only ever runs towards +z, so a stretch that turns back has no depth of its
                // own; the limits keep following the part that came first.
                warned = true;
                engine::Log::Warning("Road '" + GetName() + "': segment '" + part->GetName() +
                                     "' runs back towards -z at z " + std::to_string(point.z) +
                                     ", so steering there follows the road's earlier stretch; lay the road along +z");
            }
        }
    }
    // A segment that built no centre line has no surface to stand on.
    lowestSurface_ = lowest == engine::Maths::Infinity ? engine::Maths::NegativeInfinity : lowest;
}

engine::Vector3 Road::GetCentreAtDepth(float z) const {
    if (centreLine_.empty()) return {0, 0, z};
    auto after = std::upper_bound(centreLine_.begin(), centreLine_.end(), z,
                                  [](float depth, const engine::Vector3& point) { return depth < point.z; });
    if (after == centreLine_.begin()) return centreLine_.front();
    if (after == centreLine_.end()) return centreLine_.back();
    const engine::Vector3 a = *(after - 1);
    const engine::Vector3 b = *after;
    return a + (b - a) * ((z - a.z) / (b.z - a.z));
}

void Road::RefreshEnvironment() {
    const std::vector<EnvironmentPart*> found = GetComponentsInChildren<EnvironmentPart>(true);
    environmentParts.assign(found.begin(), found.end());
    for (EnvironmentPart* part : found) part->ActiveTheme(theme);
}

void Road::ValidateLevelPart() {
    FindRoadParts();
    for (size_t i = 0; i < roadParts.size(); ++i) {
        RoadPart* part = roadParts[i].Get();
        if (!part) continue;
        if (i + 1 < roadParts.size()) part->Next = roadParts[i + 1];
        if (i == 0) continue;
        part->Backward = roadParts[i - 1];
        // In order, so each segment starts where the already moved previous one ends.
        if (RoadPart* previous = roadParts[i - 1].Get()) {
            using engine::Quaternion, engine::Vector3;
            part->GetTransform()->SetRotation(Quaternion::LookRotation(previous->OutDirection(), Vector3::Up()));
            part->GetTransform()->SetPosition(previous->EndPoint());
        }
    }
    RefreshEnvironment();
}

void Road::RandomTheme() {
    // The last value, Water, is left out of the draw.
    theme = static_cast<EnvironmentTheme>(engine::Random::Range(0, ENVIRONMENT_THEME_COUNT - 1));
}
