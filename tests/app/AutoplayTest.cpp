#include "app/Autoplay.h"

#include <gtest/gtest.h>

#include <vector>

using app::Autoplay;
using Kind = Autoplay::Sighting::Kind;

namespace {

Autoplay::Sighting At(Kind kind, float x, std::string formula = "", float halfWidth = 1.5f) {
    return {kind, x, 10, halfWidth, std::move(formula), ""};
}

struct LaneCase {
    const char* what;
    std::vector<Autoplay::Sighting> row;
    float from;
    /// The chosen spot must lie in [low, high].
    float low, high;
};

TEST(AutoplayTest, ChoosesTheSpotThatHelpsMostAndKeepsClearOfWhatHarms) {
    constexpr float HALF_ROAD = 4;
    const LaneCase cases[] = {
        {"growing gate over a halving one", {At(Kind::TallGate, -2.5f, "+30"), At(Kind::TallGate, 2.5f, "/2")}, 0,
         -3.4f, -1.6f},
        {"the larger growth", {At(Kind::WeightGate, -2.5f, "+10"), At(Kind::WeightGate, 2.5f, "*3")}, 0, 1.6f, 3.4f},
        // Two losses side by side across the whole road: a body of 0.2 girth dies of "-30", so it takes the
        // small loss, far enough from the deadly one.
        {"a loss over death", {At(Kind::WeightGate, -2, "-30", 2), At(Kind::WeightGate, 2, "-10", 2)}, -2, 0.8f,
         HALF_ROAD},
        {"between two losses when there is room", {At(Kind::WeightGate, -2.5f, "-30"), At(Kind::WeightGate, 2.5f, "-10")},
         -2.5f, -0.25f, 0.25f},
        {"around a bomb", {At(Kind::Hazard, 0, "", 0.75f)}, 0, -HALF_ROAD, -1.5f},
        {"a gem beside a cutter", {At(Kind::Hazard, -2, "", 1.25f), At(Kind::Gem, 2, "", 0.5f)}, -2, 1.7f, 2.3f},
        {"nothing to gain: stay", {At(Kind::Scaler, 3, "")}, -1, -1.05f, -0.95f},
    };
    for (const LaneCase& c : cases) {
        const float lane = Autoplay::ChooseLane(c.row, 0, HALF_ROAD, c.from, 20, 20);
        EXPECT_GE(lane, c.low) << c.what;
        EXPECT_LE(lane, c.high) << c.what;
    }
    // Where the road has moved 1.5 to the right the range moves with it: a gem at 5 is within reach.
    EXPECT_NEAR(Autoplay::ChooseLane({At(Kind::Gem, 5, "", 0.5f)}, 1.5f, HALF_ROAD, 1.5f, 20, 20), 5, 0.3f);
}

TEST(AutoplayTest, ValuesAFormulaByWhatItDoesToTheBodyAndDeathWorstOfAll) {
    EXPECT_FLOAT_EQ(Autoplay::Value(At(Kind::TallGate, 0, "*2"), 50, 20), 0.5f);
    EXPECT_LT(Autoplay::Value(At(Kind::TallGate, 0, "/2"), 20, 20), Autoplay::Value(At(Kind::Hazard, 0), 20, 20));
    EXPECT_LT(Autoplay::Value(At(Kind::WeightGate, 0, "-20"), 20, 20), -100);
    // A scaler that kills through either value is deadly, whatever the other one adds.
    Autoplay::Sighting scaler = At(Kind::Scaler, 0, "+100");
    scaler.formulaWeight = "-50";
    EXPECT_LT(Autoplay::Value(scaler, 20, 20), -100);
    // A formula that does not evaluate is neither good nor bad.
    EXPECT_EQ(Autoplay::Value(At(Kind::TallGate, 0, "*x"), 20, 20), 0);
}

}  // namespace
