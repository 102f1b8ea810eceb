#pragma once
// A world that knows the game's types, and builders for the small roads the track tests use.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/MathTestUtil.h"
#include "support/GameWorld.h"
#include "track/GroupElement.h"
#include "track/SolidRoad.h"

namespace tracktest {

using engine::GameObject;
using engine::Vector3;

struct TrackFixture : ::testing::Test {
    /// A segment object with its control points set (not built).
    RoadCreator::SolidRoad* MakeSegment(const std::string& name, std::vector<Vector3> points,
                                        GameObject* parent = nullptr) {
        GameObject* go = GameObject::Create(name);
        if (parent) go->SetParent(parent, false);
        auto* segment = go->AddComponent<RoadCreator::SolidRoad>();
        segment->points = std::move(points);
        return segment;
    }

    /// A group element at `position`, the last child of `parent`.
    GroupElement* MakeGroup(const std::string& name, float position, GameObject* parent) {
        GameObject* go = GameObject::Create(name);
        go->SetParent(parent, false);
        auto* group = go->AddComponent<GroupElement>();
        group->position = position;
        return group;
    }

    /// A straight segment along +z from the origin, `to` long: (to ÷ 0.5 + 1) samples.
    RoadCreator::SolidRoad* MakeStraight(const std::string& name, float to, GameObject* parent = nullptr) {
        return MakeSegment(name, {Vector3(0, 0, 0), Vector3(0, 0, to)}, parent);
    }

    test::GameWorld world;
};

}  // namespace tracktest
