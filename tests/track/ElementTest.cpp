/*
 * Checks how elements are tied to a road segment and set down along it. The tests hang groups
 * below a segment at distances along the road, build it with Init or InitEditor, and read back
 * where the groups ended up. A distance becomes a place by dividing it by the segment's length and
 * taking that share of the path, and nested groups add their distances up. A group has to hang
 * below the segment before the build if the build is to place it; UpdatePosition serves those
 * added later.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/math/Quaternion.h"
#include "track/TrackFixture.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using RoadCreator::SolidRoad;

namespace {

constexpr float kEps = 1e-4f;

/// An element that records what it saw of its segment when asked to initialise.
class ProbeElement : public Element {
public:
    // Gets one entry per Init call, so its size tells how often the element was asked and its
    // values tell what the segment looked like each time.
    std::vector<bool> initializedAtInit;
    void Init() override {
        SolidRoad* road = groupPath.Get();
        // A missing segment also records false, so a test that reads false here should check the
        // link to the segment's elements as well.
        initializedAtInit.push_back(road && road->Initialized());
    }
    void OnHit(GameObject*) override {}
};

using ElementTest = tracktest::TrackFixture;

}  // namespace

TEST_F(ElementTest, AnElementAtPosition5OnTheTenLongSegmentLandsAt4_76) {
    SolidRoad* segment = MakeStraight("Ten", 10);
    GroupElement* gate = MakeGroup("Gate", 5, segment->GetGameObject());
    segment->Init();
    // t = 5 ÷ 10.5, because the length counts 21 samples of 0.5.
    EXPECT_VEC_NEAR(gate->GetTransform()->GetPosition(), Vector3(0, 0, 10 * 5 / 10.5f), kEps);
    // The same place written out: 50 / 10.5 = 4.7619, which is why the tolerance is wider here
    // than on the line above.
    EXPECT_NEAR(gate->GetTransform()->GetPosition().z, 4.76f, 0.005f);
    EXPECT_SAME_ROTATION(gate->GetTransform()->GetRotation(), Quaternion::Identity(), 0.01f);
}

// Position() sums the local positions up the chain: 10 for the outer group, 10 + 2 = 12 for the
// middle one and 12 + 1 = 13 for the inner one.
TEST_F(ElementTest, NestedGroupsCountFromTheirEnclosingGroup) {
    SolidRoad* segment = MakeStraight("Long", 30);  // 61 samples: Length 30.5
    GroupElement* outer = MakeGroup("Outer", 10, segment->GetGameObject());
    GroupElement* middle = MakeGroup("Middle", 2, outer->GetGameObject());
    GroupElement* inner = MakeGroup("Inner", 1, middle->GetGameObject());
    segment->Init();

    struct Case {
        GroupElement* group;
        float position;
    };
    for (const Case& c : {Case{outer, 10}, Case{middle, 12}, Case{inner, 13}}) {
        SCOPED_TRACE(c.group->GetName());
        EXPECT_FLOAT_EQ(c.group->Position(), c.position);
        // The sum is scaled by 30 / 30.5, so the inner group at 13 lands at z = 12.787 and not at
        // 13.
        EXPECT_VEC_NEAR(c.group->GetTransform()->GetPosition(), Vector3(0, 0, 30 * c.position / 30.5f), kEps);
        EXPECT_EQ(c.group->groupPath.Get(), segment);
    }
    EXPECT_FLOAT_EQ(inner->LocalPosition(), 1);
    // The outermost group has no enclosing group, and this null is where the adding up ends.
    EXPECT_EQ(outer->groupElement.Get(), nullptr);
    EXPECT_EQ(middle->groupElement.Get(), outer);
    EXPECT_EQ(inner->groupElement.Get(), middle);
    // A group's length reaches to the farthest position below it, counted from the segment's
    // start: 10 + 2 + 1 = 13 for the outer group, and the same 13 for the innermost one.
    EXPECT_FLOAT_EQ(outer->GetLength(), 13);
    EXPECT_FLOAT_EQ(inner->GetLength(), 13);
    // The segment placed them; during its build the groups only found their group and segment.
    EXPECT_FLOAT_EQ(outer->lastPosition, 0.001f);
}

TEST_F(ElementTest, PositionsAreClampedToTheSegmentAndNegativeOnesAreNeverPlaced) {
    SolidRoad* segment = MakeStraight("Ten", 10);
    // Moving the segment shows that the expected positions are in world space: the path's own z
    // runs from 0 to 10, the results from 100 to 110.
    segment->GetTransform()->SetPosition(Vector3(0, 0, 100));
    struct Case {
        float position;
        Vector3 expected;
    };
    // 10.5 is the full measured length and gives the end of the path, z = 10 locally; 25 is cut
    // back to that same end. The negative case has to stay last, because the checks at the end
    // fetch it with groups.back().
    const Case cases[] = {
        {0, {0, 0, 100}},
        {10.5f, {0, 0, 110}},
        {25, {0, 0, 110}},
        {-1, {3, 3, 3}},  // stays where it was put
    };
    std::vector<GroupElement*> groups;
    for (const Case& c : cases) {
        GroupElement* group = MakeGroup("At" + std::to_string(c.position), c.position, segment->GetGameObject());
        // A place off the path, so a group that the build skips can be told from one that it put
        // at the start.
        group->GetTransform()->SetPosition(Vector3(3, 3, 3));
        groups.push_back(group);
    }
    segment->Init();
    for (size_t i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(cases[i].position);
        EXPECT_VEC_NEAR(groups[i]->GetTransform()->GetPosition(), cases[i].expected, kEps);
    }
    GroupElement* negative = groups.back();
    // A negative position keeps the group out of the whole build: it gets no link to its segment
    // either, not just no place.
    EXPECT_EQ(negative->groupPath.Get(), nullptr);
    EXPECT_EQ(negative->groupElement.Get(), nullptr);
}

TEST_F(ElementTest, UpdatePositionMovesOnlyOnABuiltSegmentAndOnlyWhenPositionChanged) {
    SolidRoad* segment = MakeStraight("Ten", 10);
    // Built before the groups exist, so the build cannot place them and the calls below do all the
    // work.
    segment->InitEditor();
    GroupElement* fresh = MakeGroup("Fresh", 0.001f, segment->GetGameObject());
    GroupElement* moved = MakeGroup("Moved", 5, segment->GetGameObject());
    fresh->GetTransform()->SetPosition(Vector3(9, 9, 9));

    // lastPosition starts at 0.001, so an element standing there counts as placed already.
    fresh->UpdatePosition();
    EXPECT_EQ(fresh->GetTransform()->GetPosition(), Vector3(9, 9, 9));
    // The link to the segment is looked up even when the element does not have to move.
    EXPECT_EQ(fresh->groupPath.Get(), segment);

    moved->UpdatePosition();
    EXPECT_NEAR(moved->GetTransform()->GetPosition().z, 4.762f, 0.001f);
    EXPECT_FLOAT_EQ(moved->lastPosition, 5);
    // Position still equals lastPosition, so the next update leaves an element that was moved by
    // hand where it is.
    moved->GetTransform()->SetPosition(Vector3(1, 1, 1));
    moved->UpdatePosition();
    EXPECT_EQ(moved->GetTransform()->GetPosition(), Vector3(1, 1, 1));

    moved->SetPosition(10.5f);
    EXPECT_EQ(moved->GetTransform()->GetPosition(), Vector3(1, 1, 1));  // only at the next update
    moved->UpdatePosition();
    // 10.5 / 10.5 = 1, the end of the path at z = 10.
    EXPECT_VEC_NEAR(moved->GetTransform()->GetPosition(), Vector3(0, 0, 10), kEps);
}

TEST_F(ElementTest, TheEditorBuildLetsGroupsPlaceTheirElementsThemselves) {
    SolidRoad* segment = MakeStraight("Ten", 10);
    GroupElement* outer = MakeGroup("Outer", 4, segment->GetGameObject());
    GroupElement* inner = MakeGroup("Inner", 2, outer->GetGameObject());
    segment->InitEditor();
    EXPECT_TRUE(segment->Initialized());
    // After InitEditor lastPosition holds the group's own position, which shows that
    // UpdatePosition ran; after a plain Init it keeps its starting value of 0.001. It stores the
    // local value, so the inner group has 2 here and not the sum of 6.
    EXPECT_FLOAT_EQ(outer->lastPosition, 4);
    EXPECT_FLOAT_EQ(inner->lastPosition, 2);
    EXPECT_VEC_NEAR(inner->GetTransform()->GetPosition(), Vector3(0, 0, 10 * 6 / 10.5f), kEps);
}

TEST_F(ElementTest, ElementsInitialiseBeforeTheSegmentCountsAsBuilt) {
    SolidRoad* segment = MakeStraight("Ten", 10);
    GroupElement* group = MakeGroup("Group", 2, segment->GetGameObject());
    // The probe hangs below the group and not directly below the segment, so it is reached only if
    // the search goes down through groups.
    GameObject* probeObject = GameObject::Create("Probe");
    probeObject->SetParent(group->GetGameObject(), false);
    auto* probe = probeObject->AddComponent<ProbeElement>();
    probe->position = 1;
    segment->Init();
    // Found by the group's Init, asked once by the segment, before Initialized turned true.
    EXPECT_EQ(probe->initializedAtInit, std::vector<bool>{false});
    EXPECT_EQ(probe->groupElement.Get(), group);
    // 2 from the group plus 1 of its own, which puts it at z = 30 / 10.5 = 2.857.
    EXPECT_FLOAT_EQ(probe->Position(), 3);
    EXPECT_NEAR(probeObject->GetTransform()->GetPosition().z, 10 * 3 / 10.5f, kEps);
    // The list holds a group ahead of the elements inside it; the size is asserted first because
    // the next lines index into it.
    ASSERT_EQ(segment->elements.size(), 2u);
    EXPECT_EQ(segment->elements[0].Get(), group);
    EXPECT_EQ(segment->elements[1].Get(), probe);
}

TEST_F(ElementTest, AGroupWithNothingBelowItMeasuresItsOwnPosition) {
    SolidRoad* segment = MakeStraight("Ten", 10);
    GroupElement* outer = MakeGroup("Outer", 3, segment->GetGameObject());
    GroupElement* lone = MakeGroup("Lone", 2.5f, outer->GetGameObject());
    segment->Init();
    // With no elements below, the length falls back to the group's own summed position: 3 + 2.5.
    EXPECT_FLOAT_EQ(lone->GetLength(), 5.5f);
}
