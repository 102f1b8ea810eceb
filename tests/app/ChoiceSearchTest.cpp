#include "app/ChoiceSearch.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

using app::ChoiceSearch;
using Kind = ChoiceSearch::TrackObject::Kind;

namespace {

// The objects' places below are chosen for these two numbers. Gates centred at -2.5 and 2.5 with a
// half width of 1.5 cover -4 to -1 and 1 to 4, which leaves a gap 2 wide in the middle, more than
// twice REACH.
constexpr float HALF_ROAD = 4;
constexpr float REACH = 0.5f;

ChoiceSearch::TrackObject Object(Kind kind, std::string name, float x, float z, std::string formula = "",
                                 std::string formulaWeight = "") {
    // Tests that need gates filling the whole road overwrite this width afterwards.
    const float halfWidth = kind == Kind::Gem ? 0.5f : 1.5f;
    return {kind, std::move(name), x, z, halfWidth, std::move(formula), std::move(formulaWeight)};
}

/// The names of each choice, in the order its objects act.
std::set<std::vector<std::string>> Named(const ChoiceSearch::Row& row) {
    // The set makes the order in which choices are listed irrelevant, while the vector inside
    // keeps the order of touching, so {L, R} and {R, L} stay two choices. Names must differ within
    // a row for the result to be readable.
    std::set<std::vector<std::string>> named;
    for (const std::vector<size_t>& choice : ChoiceSearch::Choices(row, HALF_ROAD, REACH)) {
        std::vector<std::string> names;
        for (size_t i : choice) names.push_back(row[i].name);
        named.insert(names);
    }
    return named;
}

TEST(ChoiceSearchTest, ARowOffersEachLaneTheGapAndASweepAcrossBothInEitherOrder) {
    const ChoiceSearch::Row gates = {Object(Kind::TallGate, "L", -2.5f, 10, "+10"),
                                     Object(Kind::TallGate, "R", 2.5f, 10, "*2")};
    // The empty entry is the way through the gap, touching nothing.
    EXPECT_EQ(Named(gates), (std::set<std::vector<std::string>>{{}, {"L"}, {"R"}, {"L", "R"}, {"R", "L"}}));

    // Gates that fill the road leave no gap; a gem in front of a gate comes first whichever way the
    // character sweeps, and a lone object off the road's reach is never touched.
    ChoiceSearch::Row full = {Object(Kind::WeightGate, "L", -2, 10, "+10"), Object(Kind::WeightGate, "R", 2, 10, "-10")};
    // Two gates at -2 and 2, each 2 to either side, cover -4 to 0 and 0 to 4, so the empty choice
    // must disappear.
    for (ChoiceSearch::TrackObject& gate : full) gate.halfWidth = 2;
    EXPECT_EQ(Named(full), (std::set<std::vector<std::string>>{{"L"}, {"R"}, {"L", "R"}, {"R", "L"}}));
    // The gem spans -0.5 to 0.5, well inside the gate's -1.5 to 1.5. A path that takes the gem
    // therefore meets the gate too, and the gem alone is not among the choices; the gate alone is,
    // by passing near its edge.
    const ChoiceSearch::Row gemBeforeGate = {Object(Kind::Gem, "gem", 0, 8), Object(Kind::TallGate, "gate", 0, 9.8f)};
    EXPECT_EQ(Named(gemBeforeGate),
              (std::set<std::vector<std::string>>{{}, {"gate"}, {"gem", "gate"}}));
    const ChoiceSearch::Row outside = {Object(Kind::Bomb, "far", 7, 10, "-10")};
    // The expected set holds one empty choice and is not itself empty: the row can still be
    // passed.
    EXPECT_EQ(Named(outside), (std::set<std::vector<std::string>>{{}}));
}

TEST(ChoiceSearchTest, ObjectsActAsTheirComponentsDoAndDeathIsTheBodysRule) {
    struct Case {
        const char* what;
        ChoiceSearch::TrackObject object;
        ChoiceSearch::Body before, after;
        bool alive;
    };
    // Bodies are written {height, girth}. The after value is checked for deadly objects too, so it
    // shows where the effects stop: the scaler with "-30" on a girth of 20 leaves -10, unclamped,
    // and its "+5" never reaches the height.
    const Case cases[] = {
        {"height formula", Object(Kind::TallGate, "", 0, 0, "*2"), {20, 20}, {40, 20}, true},
        {"girth formula extends the number", Object(Kind::WeightGate, "", 0, 0, "5"), {20, 20}, {20, 205}, true},
        {"height formula outside the grammar changes nothing", Object(Kind::TallGate, "", 0, 0, "5"), {20, 20}, {20, 20}, true},
        {"a halving rounds halves to even", Object(Kind::Cutter, "", 0, 0, "/2"), {25, 20}, {12, 20}, true},
        {"height of 10 kills", Object(Kind::TallGate, "", 0, 0, "-10"), {20, 20}, {10, 20}, false},
        {"height of 11 lives", Object(Kind::TallGate, "", 0, 0, "-9"), {20, 20}, {11, 20}, true},
        {"girth of 0 kills", Object(Kind::WeightGate, "", 0, 0, "-20"), {20, 20}, {20, 0}, false},
        {"scaler: girth, then height", Object(Kind::Scaler, "", 0, 0, "+5", "*3"), {20, 20}, {25, 60}, true},
        {"scaler dying of girth stops there", Object(Kind::Scaler, "", 0, 0, "+5", "-30"), {20, 20}, {20, -10}, false},
        {"bomb hits both", Object(Kind::Bomb, "", 0, 0, "-5"), {20, 20}, {15, 15}, true},
        {"barrier cuts the larger value", Object(Kind::Barrier, "", 0, 0, "-10"), {20, 30}, {20, 20}, true},
        {"barrier cuts height on a tie", Object(Kind::Barrier, "", 0, 0, "-10"), {20, 20}, {10, 20}, false},
        {"a gem leaves the body", Object(Kind::Gem, "", 0, 0), {20, 20}, {20, 20}, true},
    };
    for (const Case& c : cases) {
        // Apply changes the body it is given, so each case works on its own copy.
        ChoiceSearch::Body body = c.before;
        EXPECT_EQ(ChoiceSearch::Apply(c.object, body), c.alive) << c.what;
        EXPECT_EQ(body, c.after) << c.what;
    }
}

TEST(ChoiceSearchTest, FindsTheBestPowerTheGemsAndTheShortestWayToDie) {
    // Row 1: "+30" or "/2" on height; row 2: a gem on the left; row 3: "*2" or "-50" on girth.
    const std::vector<ChoiceSearch::Row> rows = ChoiceSearch::Rows({
        Object(Kind::TallGate, "A/plus", -2.5f, 10, "+30"),
        Object(Kind::TallGate, "A/half", 2.5f, 10, "/2"),
        Object(Kind::Gem, "B/gem", -3, 20),
        Object(Kind::WeightGate, "C/double", -2.5f, 30, "*2"),
        Object(Kind::WeightGate, "C/minus", 2.5f, 30, "-50"),
    });
    ASSERT_EQ(rows.size(), 3u);
    const ChoiceSearch::Result result = ChoiceSearch::Search(rows, HALF_ROAD, REACH);
    EXPECT_TRUE(result.winnable);
    // Row 1: "+30" alone gives 50; both gates rightwards (20+30)/2 = 25; leftwards 20/2 = 10 kills.
    // Then "*2" on girth gives 40: Power (50 + 40) / 200.
    EXPECT_EQ(result.best, (ChoiceSearch::Body{50, 40}));
    EXPECT_DOUBLE_EQ(result.BestPower(), 0.45);
    EXPECT_EQ(result.gems, 5);
    ASSERT_TRUE(result.shortestLoss.has_value());
    EXPECT_EQ(*result.shortestLoss, 1);
    EXPECT_EQ(result.lossWay, std::vector<std::string>{"A/half"});
    EXPECT_EQ(result.bestWay, (std::vector<std::string>{"A/plus", "C/double"}));
    // On that way row 1 could have killed twice (R, R then L) and row 3 three times ("-50" alone or
    // with "*2" either side).
    EXPECT_EQ(result.losingChoices, 5);
    EXPECT_FALSE(result.truncated);

    // A road whose every way kills: no winnable way, the loss after the first gate.
    std::vector<ChoiceSearch::TrackObject> wall = {Object(Kind::WeightGate, "L", -2, 10, "-20"),
                                                   Object(Kind::WeightGate, "R", 2, 10, "-30")};
    for (ChoiceSearch::TrackObject& gate : wall) gate.halfWidth = 2;
    const std::vector<ChoiceSearch::Row> deadly = ChoiceSearch::Rows(wall);
    const ChoiceSearch::Result lost = ChoiceSearch::Search(deadly, HALF_ROAD, REACH);
    EXPECT_FALSE(lost.winnable);
    EXPECT_EQ(lost.shortestLoss, 1);

    // Nothing on the road: the finish is reached as the body started, and nothing kills.
    const ChoiceSearch::Result empty = ChoiceSearch::Search({}, HALF_ROAD, REACH);
    EXPECT_TRUE(empty.winnable);
    EXPECT_EQ(empty.best, ChoiceSearch::Body{});
    EXPECT_FALSE(empty.shortestLoss.has_value());
}

// A lane is free when a character crossing there touches nothing that changes its body; gems and
// kickers close nothing, and a row without a gate has nothing to choose between.
TEST(ChoiceSearchTest, FreeLanesAreTheStretchesOfARowOfGatesThatTouchNothing) {
    using Lanes = std::vector<std::pair<float, float>>;
    struct Case {
        const char* what;
        ChoiceSearch::Row row;
        Lanes free;
    };
    auto wide = [](ChoiceSearch::TrackObject object, float halfWidth) {
        object.halfWidth = halfWidth;
        return object;
    };
    const Case cases[] = {
        {"a pair at +-2.5 leaves the middle",
         {Object(Kind::TallGate, "L", -2.5f, 10, "+10"), Object(Kind::TallGate, "R", 2.5f, 10, "/2")},
         {{-0.5f, 0.5f}}},
        {"a lone gate leaves both sides", {Object(Kind::Scaler, "S", 0, 10, "+10", "+10")}, {{-4, -2}, {2, 4}}},
        {"a pair off the centre leaves a lane beside it and one between",
         {Object(Kind::WeightGate, "L", -1.5f, 10, "*2"), Object(Kind::TallGate, "R", 3.5f, 10, "-20")},
         {{-4, -3.5f}, {0.5f, 1.5f}}},
        {"a gem or a kicker does not close the middle",
         {Object(Kind::TallGate, "L", -2.5f, 10, "+10"), Object(Kind::Gem, "gem", 0, 10),
          wide(Object(Kind::Kicker, "kick", 0, 10.5f), 1.5f), Object(Kind::TallGate, "R", 2.5f, 10, "/2")},
         {{-0.5f, 0.5f}}},
        {"gates meeting edge to edge close the road",
         {Object(Kind::TallGate, "L", -2, 10, "+10"), Object(Kind::TallGate, "R", 2, 10, "/2")},
         {}},
        {"a bomb between the gates closes the middle",
         {Object(Kind::TallGate, "L", -2.5f, 10, "+10"), wide(Object(Kind::Bomb, "B", 0, 10, "-20"), 0.75f),
          Object(Kind::TallGate, "R", 2.5f, 10, "/2")},
         {}},
        {"a row of hazards and gems without a gate chooses nothing",
         {Object(Kind::Barrier, "W", 2, 10, "-10"), Object(Kind::Gem, "gem", -2.5f, 10)},
         {}},
    };
    for (const Case& c : cases) {
        Lanes found;
        for (const ChoiceSearch::Lane& lane : ChoiceSearch::FreeLanes(c.row, HALF_ROAD, REACH))
            found.emplace_back(lane.from, lane.to);
        EXPECT_EQ(found, c.free) << c.what;
    }
}

// The line held without steering takes what lies on it, both gates where a pair overlaps there (in
// either order); the way around the gates takes only what lies beside them, and does not exist once a
// row of gates closes the road.
TEST(ChoiceSearchTest, TheHeldLineAndTheWayAroundTheGatesTakeOnlyWhatTheyCross) {
    ChoiceSearch::Row pair = {Object(Kind::TallGate, "A/plus", -2, 10, "+30"),
                              Object(Kind::TallGate, "A/half", 2, 10, "/2")};
    for (ChoiceSearch::TrackObject& gate : pair) gate.halfWidth = 1.7f;
    const std::vector<ChoiceSearch::Row> rows = {
        pair,
        {Object(Kind::Scaler, "B/scaler", 0, 20, "*2", "*2"), Object(Kind::Gem, "B/gem", 3, 20)},
    };
    const ChoiceSearch::Result middle = ChoiceSearch::Follow(rows, {0, 0}, REACH);
    ASSERT_TRUE(middle.winnable);
    // "+30" then "/2" gives 25, the other order kills; the scaler doubles both values.
    EXPECT_EQ(middle.best, (ChoiceSearch::Body{50, 40}));
    EXPECT_EQ(middle.bestWay, (std::vector<std::string>{"A/plus", "A/half", "B/scaler"}));
    EXPECT_EQ(middle.losingChoices, 1);
    EXPECT_EQ(middle.gems, 0);
    // Held at the right edge: "/2" kills at once.
    const ChoiceSearch::Result right = ChoiceSearch::Follow(rows, {HALF_ROAD, HALF_ROAD}, REACH);
    EXPECT_FALSE(right.winnable);
    EXPECT_EQ(right.lossWay, std::vector<std::string>{"A/half"});

    // The pair closes the road: no way around the gates.
    EXPECT_FALSE(ChoiceSearch::SearchAvoidingGates(rows, HALF_ROAD, REACH).has_value());
    // With the pair at +-2.5 the middle is open, and the way around takes the gem beside the scaler.
    std::vector<ChoiceSearch::Row> open = rows;
    open[0] = {Object(Kind::TallGate, "A/plus", -2.5f, 10, "+30"), Object(Kind::TallGate, "A/half", 2.5f, 10, "/2")};
    open[1].push_back(Object(Kind::Bomb, "B/bomb", -3, 20, "-5"));
    const std::optional<ChoiceSearch::Result> around = ChoiceSearch::SearchAvoidingGates(open, HALF_ROAD, REACH);
    ASSERT_TRUE(around.has_value());
    EXPECT_TRUE(around->winnable);
    EXPECT_EQ(around->best, ChoiceSearch::Body{});
    EXPECT_EQ(around->gems, 5);
    EXPECT_TRUE(around->bestWay.empty());
}

TEST(ChoiceSearchTest, ACapOnBodiesKeepsTheStrongestAndSaysSo) {
    std::vector<ChoiceSearch::TrackObject> objects;
    for (int i = 0; i < 6; ++i) {
        const float z = 10.0f * static_cast<float>(i + 1);
        // Every gate adds to the height, so the strongest way sweeps through both gates of each
        // row. The first row alone gives four outcomes, +0, +1, +10 and +11, and the second
        // multiplies them, which is more than the cap of 4 used below can hold.
        objects.push_back(Object(Kind::TallGate, "L", -2.5f, z, "+" + std::to_string(i + 1)));
        objects.push_back(Object(Kind::TallGate, "R", 2.5f, z, "+" + std::to_string(10 * (i + 1))));
    }
    const auto rows = ChoiceSearch::Rows(objects);
    const ChoiceSearch::Result whole = ChoiceSearch::Search(rows, HALF_ROAD, REACH);
    const ChoiceSearch::Result cut = ChoiceSearch::Search(rows, HALF_ROAD, REACH, ChoiceSearch::Body{}, 4);
    EXPECT_FALSE(whole.truncated);
    EXPECT_TRUE(cut.truncated);
    // This holds because the formulas only add: a body that is ahead after one row stays ahead in
    // the next, so dropping the weaker ones cannot lose the best finish. With formulas that favour
    // a weaker body the cap could change the result.
    EXPECT_EQ(cut.best, whole.best) << "the strongest bodies survive the cap";
}

}  // namespace
