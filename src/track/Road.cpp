#include "track/Road.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/time/Random.h"

// Out of line so the vtable lives in one object file.
Road::~Road() = default;

void Road::Start() { Init(); }

void Road::FindRoadParts() {
    const std::vector<RoadPart*> found = GetComponentsInChildren<RoadPart>();
    roadParts.assign(found.begin(), found.end());
}

void Road::Init() {
    length_ = 0;
    float lowest = engine::Maths::Infinity;
    FindRoadParts();
    // Handles, because a segment's Init runs the elements' own Init, which may destroy things.
    for (const engine::Handle<RoadPart>& handle : roadParts) {
        RoadPart* part = handle.Get();
        if (!part) continue;
        part->Init();
        const float partLength = part->Length();
        length_ += partLength;
        // A segment that built no centre line has no surface to stand on.
        if (!(partLength > 0)) continue;
        const int steps = std::max(1, static_cast<int>(std::ceil(partLength / SAMPLE_SPACING)));
        for (int i = 0; i <= steps; ++i)
            lowest = std::min(lowest, part->GetPointAtTime(static_cast<float>(i) / static_cast<float>(steps)).y);
    }
    lowestSurface_ = lowest == engine::Maths::Infinity ? engine::Maths::NegativeInfinity : lowest;
    RefreshEnvironment();
    for (size_t i = 0; i < roadParts.size(); ++i)
        if (RoadPart* part = roadParts[i].Get()) part->SetActiveEnvironment(i < 2);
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
