#include "track/Road.h"

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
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
