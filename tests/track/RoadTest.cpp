/*
 * Checks the road that joins its child segments into one track: building and measuring them on the
 * first frame, finding the centre line at a given depth, linking segments in the editor step, and
 * showing the decoration of the current theme. The fixture supplies an empty road object; tests
 * hang segments and environment pieces below it. Length, centre and lowest surface depend on the
 * build, so most of these tests run a world frame before reading them, while the theme and linking
 * calls work without one.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/content/Template.h"
#include "engine/log/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSettings.h"
#include "engine/time/Random.h"
#include "track/EnvironmentPart.h"
#include "track/Road.h"
#include "track/TrackFixture.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;
using RoadCreator::SolidRoad;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kEps = 1e-4f;

struct RoadTest : tracktest::TrackFixture {
    RoadTest() {
        roadObject = GameObject::Create("Road");
        road = roadObject->AddComponent<Road>();
    }

    /// An environment piece under `parent` with one decoration child per theme entry.
    EnvironmentPart* MakeEnvironment(const std::string& name, int entries, GameObject* parent) {
        GameObject* go = GameObject::Create(name);
        go->SetParent(parent, false);
        auto* part = go->AddComponent<EnvironmentPart>();
        for (int i = 0; i < entries; ++i) {
            GameObject* decoration = GameObject::Create(name + "/" + std::to_string(i));
            decoration->SetParent(go, false);
            part->themes.push_back(decoration);
        }
        return part;
    }

    /// Which entries of a piece are active.
    static std::vector<bool> Shown(const EnvironmentPart* part) {
        std::vector<bool> shown;
        for (const auto& entry : part->themes) shown.push_back(entry->IsActiveSelf());
        return shown;
    }

    GameObject* roadObject;
    Road* road;
};

}  // namespace

TEST_F(RoadTest, BuildsItsSegmentsOnItsFirstFrameAndShowsTheEnvironmentOfTheFirstTwo) {
    // Lengths 10.5, 20 and 7: 21, 40 and 14 samples.
    SolidRoad* a = MakeStraight("A", 10, roadObject);
    SolidRoad* b = MakeStraight("B", 19.5f, roadObject);
    SolidRoad* c = MakeStraight("C", 6.5f, roadObject);
    EnvironmentPart* envA = MakeEnvironment("EnvA", 5, a->GetGameObject());
    EnvironmentPart* envB = MakeEnvironment("EnvB", 5, b->GetGameObject());
    EnvironmentPart* envC = MakeEnvironment("EnvC", 5, c->GetGameObject());
    // Nothing is measured before the first frame, even though the segments are already in place.
    EXPECT_FLOAT_EQ(road->Length(), 0);

    world.Frame(kFrame);
    EXPECT_FLOAT_EQ(a->Length(), 10.5f);
    EXPECT_FLOAT_EQ(b->Length(), 20);
    EXPECT_FLOAT_EQ(c->Length(), 7);
    // 10.5 + 20 + 7.
    EXPECT_FLOAT_EQ(road->Length(), 37.5f);
    ASSERT_EQ(road->roadParts.size(), 3u);
    EXPECT_EQ(road->roadParts[2].Get(), c);
    EXPECT_TRUE(a->Initialized() && b->Initialized() && c->Initialized());
    EXPECT_TRUE(envA->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(envB->GetGameObject()->IsActiveSelf());
    EXPECT_FALSE(envC->GetGameObject()->IsActiveSelf());
    // The default theme, PurpleCity, everywhere; the hidden piece was themed too.
    EXPECT_EQ(Shown(envC), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(road->environmentParts.size(), 3u);

    // A second build would show here as a length that has grown.
    world.Frame(kFrame);
    EXPECT_FLOAT_EQ(road->Length(), 37.5f);  // built once
}

TEST_F(RoadTest, CentreAtADepthFollowsEverySegmentAcrossGapsAndStopsAtTheEnds) {
    // A straight start, a gap, a segment that bends 2 to the right, a gap, and a raised segment that
    // starts 2 further right again.
    MakeStraight("Straight", 10, roadObject);
    SolidRoad* bend = MakeSegment("Bend", {Vector3(0, 0, 0), Vector3(0, 0, 5), Vector3(2, 0, 10), Vector3(2, 0, 20)},
                                  roadObject);
    bend->GetTransform()->SetPosition(Vector3(0, 0, 14));
    SolidRoad* raised = MakeStraight("Raised", 10, roadObject);
    raised->GetTransform()->SetPosition(Vector3(4, 1, 40));
    // A tolerance of 0: without a built line the answer is exactly the asked depth on the z axis.
    EXPECT_VEC_NEAR(road->GetCentreAtDepth(7), Vector3(0, 0, 7), 0) << "before the build: the axis";

    world.Frame(kFrame);
    const struct {
        float z;
        Vector3 centre;
    } cases[] = {
        {-5, Vector3(0, 0, 0)},      // before the start: the first point
        {6.2f, Vector3(0, 0, 6.2f)},  // the straight
        {12, Vector3(0, 0, 12)},      // the gap between two straight ends
        {31, Vector3(2, 0, 31)},      // past the bend
        {37, Vector3(3, 0.5f, 37)},   // the gap from the bend's end (2, 0, 34) to (4, 1, 40)
        {45, Vector3(4, 1, 45)},
        {80, Vector3(4, 1, 50)},      // past the end: the last point
    };
    // The bend covers world z 14 to 34 and the raised segment 40 to 50. Depth 37 lies halfway
    // through the gap between them, so x goes from 2 to 4 by half, to 3, and y from 0 to 1 by
    // half, to 0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_VEC_NEAR(road->GetCentreAtDepth(c.z), c.centre, 2e-3f);
    }
    // Compared without a tolerance, so interpolating between two samples with x = 0 must not add a
    // rounding error.
    EXPECT_EQ(road->GetCentreAtDepth(6.2f).x, 0) << "exactly the axis on a straight road";

    // Through the bend, at every sample's own depth: the sample itself, the line the slab was built on.
    for (size_t i = 0; i < bend->evenlySpacedPoints.size(); ++i) {
        // The samples are stored in the segment's own space and the road answers in world space,
        // so they are converted before the comparison.
        const Vector3 sample = bend->GetTransform()->TransformPoint(bend->evenlySpacedPoints[i]);
        ASSERT_PRED_FORMAT3(mathtest::VecNear, road->GetCentreAtDepth(sample.z), sample, kEps) << "sample " << i;
    }
}

TEST_F(RoadTest, ASegmentThatRunsBackIsNamedAndTheCentreKeepsTheStretchBeforeIt) {
    MakeStraight("Out", 10, roadObject);
    SolidRoad* back = MakeSegment("Back", {Vector3(0, 0, 0), Vector3(0, 0, -6)}, roadObject);
    // Runs from (3, 0, 10) back to (3, 0, 4), so depth 7 exists on both segments. The answer must
    // be x = 0 from the first one, not x = 3 from this one.
    back->GetTransform()->SetPosition(Vector3(3, 0, 10));
    LogCapture capture;
    world.Frame(kFrame);
    // Exactly one warning for the segment, however many of its samples run backwards.
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "segment 'Back' runs back towards -z"));
    EXPECT_VEC_NEAR(road->GetCentreAtDepth(7), Vector3(0, 0, 7), kEps);
}

TEST_F(RoadTest, TheLowestSurfaceIsTheLowestPointOfAnySegmentsCentreLineInTheWorld) {
    // Negative infinity makes a "below the surface" comparison false for any finite height, so
    // nothing counts as fallen before there is a road.
    EXPECT_EQ(road->LowestSurface(), engine::Maths::NegativeInfinity) << "before the build nothing lies below it";
    Road* bare = GameObject::Create("Bare")->AddComponent<Road>();
    // A raised first segment, then one placed lower that dips in its middle: the dip counts, not the ends.
    SolidRoad* high = MakeStraight("High", 20, roadObject);
    high->GetTransform()->SetPosition({0, 3, 0});
    // Placed at y = 1, its ends lie at 1 and its middle control point at 1 - 2.5 = -1.5. The
    // result is checked as a range, from -1.5 to -0.5, so the test does not depend on how near the
    // sampled line comes to that point.
    SolidRoad* dip = MakeSegment("Dip", {Vector3(0, 0, 0), Vector3(0, -2.5f, 15), Vector3(0, 0, 30)}, roadObject);
    dip->GetTransform()->SetPosition({0, 1, 25});
    world.Frame(kFrame);
    EXPECT_LT(road->LowestSurface(), 1 - 1.5f) << "well inside the dip";
    EXPECT_GE(road->LowestSurface(), 1 - 2.5f - kEps) << "never below the lowest control point";
    EXPECT_EQ(bare->LowestSurface(), engine::Maths::NegativeInfinity) << "no segments, no surface";
}

TEST_F(RoadTest, SegmentsPastTheRoadsLengthCapAreLeftUnbuiltWithOneErrorLine) {
    // Built in code, so past the cap a segment read from content has; the fourth takes the road past its own.
    std::vector<SolidRoad*> segments;
    // 5999.5 / 0.5 + 1 = 12000 samples, so each built segment is 6000 long.
    for (const char* name : {"A", "B", "C", "D", "E"}) segments.push_back(MakeStraight(name, 5999.5f, roadObject));
    engine::LogCapture capture;
    world.Frame(kFrame);
    // After three segments the road is 18000 long, still under 20000, so the fourth is built and
    // takes it to 24000. The fifth then finds the cap passed and is left out, which makes it the
    // one named in the error.
    EXPECT_FLOAT_EQ(road->Length(), 4 * 6000.0f);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(segments[i]->Initialized()) << i;
    EXPECT_FALSE(segments[4]->Initialized());
    ASSERT_EQ(capture.CountLevel(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "more than 20000 units, the most a road may be; 'E'"));
}

// The theme's number picks the entry to show and the others are hidden. Water is entry 4, so a
// piece with four entries shows nothing for it.
TEST_F(RoadTest, EveryEnvironmentPieceShowsTheEntryOfTheTheme) {
    EnvironmentPart* full = MakeEnvironment("Full", 5, roadObject);
    EnvironmentPart* four = MakeEnvironment("Four", 4, roadObject);
    four->GetGameObject()->SetActive(false);  // inactive pieces are themed as well
    struct Case {
        EnvironmentTheme theme;
        std::vector<bool> full, four;
    };
    const Case cases[] = {
        {EnvironmentTheme::BlueCity, {true, false, false, false, false}, {true, false, false, false}},
        {EnvironmentTheme::ConeAbstract, {false, false, false, true, false}, {false, false, false, true}},
        {EnvironmentTheme::Water, {false, false, false, false, true}, {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        road->theme = c.theme;
        // Called without a frame, so it must find the pieces itself instead of relying on the list
        // the build fills.
        road->RefreshEnvironment();
        EXPECT_EQ(Shown(full), c.full);
        EXPECT_EQ(Shown(four), c.four);
    }
}

TEST_F(RoadTest, AnEmptyThemeEntryIsSkippedWithAWarning) {
    EnvironmentPart* part = MakeEnvironment("Gappy", 3, roadObject);
    engine::Destroy(part->themes[1].Get());
    // Destruction is deferred; after the flush the entry reads as empty.
    world.FlushDestroyed();
    LogCapture capture;
    part->ActiveTheme(EnvironmentTheme::Abstract);
    EXPECT_TRUE(part->themes[2]->IsActiveSelf());
    EXPECT_FALSE(part->themes[0]->IsActiveSelf());
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "EnvironmentPart 'Gappy' has no object for theme entry 1"));
}

TEST_F(RoadTest, RandomThemeNeverDrawsWater) {
    // The generator's state is shared by the whole program, so it is saved here and put back after
    // the draws to keep other tests' numbers unchanged.
    const engine::Random::State saved = engine::Random::GetState();
    engine::Random::InitState(1234);
    // Starts on the one theme that must not be drawn, so a call that left the theme alone would
    // put Water into the set.
    road->theme = EnvironmentTheme::Water;
    std::set<EnvironmentTheme> drawn;
    // Many more draws than the four possible themes, so that each turns up; the fixed seed makes
    // every run draw the same sequence.
    for (int i = 0; i < 2000; ++i) {
        road->RandomTheme();
        drawn.insert(road->theme);
    }
    engine::Random::SetState(saved);
    EXPECT_EQ(drawn, (std::set<EnvironmentTheme>{EnvironmentTheme::BlueCity, EnvironmentTheme::PurpleCity,
                                                 EnvironmentTheme::Abstract, EnvironmentTheme::ConeAbstract}));
}

TEST_F(RoadTest, ValidateLevelPartLinksTheSegmentsAndStartsEachWhereThePreviousEnds) {
    // Ends at (10, 0, 10) heading along +x, so the next segment has to be turned as well as moved.
    SolidRoad* a = MakeSegment("A", {Vector3(0, 0, 0), Vector3(0, 0, 10), Vector3(10, 0, 10)}, roadObject);
    SolidRoad* b = MakeStraight("B", 5, roadObject);
    SolidRoad* c = MakeStraight("C", 5, roadObject);
    // A place and height unrelated to the first segment, which the call has to overwrite.
    b->GetTransform()->SetPosition(Vector3(-50, 3, 7));
    road->ValidateLevelPart();

    EXPECT_EQ(a->Next.Get(), b);
    EXPECT_EQ(b->Next.Get(), c);
    EXPECT_EQ(c->Next.Get(), nullptr);
    EXPECT_EQ(a->Backward.Get(), nullptr);
    EXPECT_EQ(b->Backward.Get(), a);
    EXPECT_EQ(c->Backward.Get(), b);
    EXPECT_VEC_NEAR(b->GetTransform()->GetPosition(), Vector3(10, 0, 10), kEps);
    EXPECT_VEC_NEAR(b->GetTransform()->Forward(), Vector3(1, 0, 0), kEps);
    // Segment B starts at x = 10 and its last control point is 5 further on. Segments join at
    // their control points, not at the sampled length of 5.5, and B must be placed before C can
    // be.
    EXPECT_VEC_NEAR(c->GetTransform()->GetPosition(), Vector3(15, 0, 10), kEps);
    EXPECT_VEC_NEAR(c->GetTransform()->Forward(), Vector3(1, 0, 0), kEps);
}

TEST_F(RoadTest, ALevelTemplateNamesEveryTrackFieldAndBuildsOnItsFirstFrame) {
    auto level = engine::Template::Parse("Levels/Test", R"({"name": "Level", "children": [
        {"name": "Road", "components": [{"type": "Road", "fields": {"theme": "Water"}}], "children": [
            {"name": "S1", "components": [
                {"type": "SolidRoad", "fields": {"Width": 4, "smooth": 0.1, "thickness": 2,
                                                 "points": [[0, 0, 0], [0, 0, 10]], "Next": {"ref": "Road/S2"}}}],
             "children": [
                {"name": "Gates", "components": [{"type": "GroupElement", "fields": {"position": 4}}], "children": [
                    {"name": "Gate", "components": [{"type": "GroupElement", "fields": {"position": 1}}]}]},
                {"name": "Env", "components": [{"type": "EnvironmentPart", "fields": {"themes": [
                    {"ref": "Road/S1/Env/Blue"}, null, null, null, {"ref": "Road/S1/Env/Sea"}]}}],
                 "children": [{"name": "Blue"}, {"name": "Sea", "active": false}]}]},
            {"name": "S2", "transform": {"position": [0, 0, 10.5]},
             "components": [{"type": "SolidRoad", "fields": {"points": [[0, 0, 0], [0, 0, 5]]}}]}]},
        {"name": "Look", "components": [{"type": "EnvironmentSettings", "fields": {
            "fog": true, "fogMode": "ExponentialSquared", "fogColor": [0.5, 0.6, 0.7]}}]}]})",
                                         "Levels/Test.json");
    ASSERT_NE(level, nullptr);
    GameObject* placed = level->Instantiate();
    // Starts after the level is instantiated, so the count covers what the first frame logs.
    LogCapture capture;
    world.Frame(kFrame);
    EXPECT_EQ(capture.CountLevel(LogLevel::Warning), 3u);  // the three empty theme entries

    auto* built = placed->Find("Road")->GetComponent<Road>();
    EXPECT_FLOAT_EQ(built->Length(), 10.5f + 5.5f);
    auto* s1 = placed->Find("Road/S1")->GetComponent<SolidRoad>();
    // The reference points forward to a segment that comes later in the text, so it has to be
    // resolved once both exist. Its path starts below the level's root object.
    EXPECT_EQ(s1->Next.Get(), placed->Find("Road/S2")->GetComponent<SolidRoad>());
    // The first vertex lies at the left edge, a full Width of 4 from the centre line.
    EXPECT_EQ(s1->GetComponent<engine::MeshFilter>()->mesh->GetVertices()[0], Vector3(-4, 0, 0));
    // The nested positions add up to 4 + 1 = 5. The length counts 10.5 while the line spans 10
    // units, so 5 along it is 5 / 10.5 of the way, at z of about 4.76.
    EXPECT_NEAR(placed->Find("Road/S1/Gates/Gate")->GetTransform()->GetPosition().z, 10 * 5 / 10.5f, kEps);
    EXPECT_FALSE(placed->Find("Road/S1/Env/Blue")->IsActiveSelf());
    // Water is entry 4, which is this object; it was inactive in the template, so the theme must
    // have switched it on.
    EXPECT_TRUE(placed->Find("Road/S1/Env/Sea")->IsActiveSelf());
    EXPECT_TRUE(engine::RenderSettings::fog);
}
