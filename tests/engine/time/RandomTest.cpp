/*
 * Checks the random generator at two levels. The RandomTest cases draw from the state held by a
 * World: exact output, replay from a seed or a saved state, and the bounds and spread of many
 * draws. The RandomMappingTest cases pass chosen bit patterns straight to BitsToValue and
 * BitsToRange, which need no World, so the extremes are hit on purpose instead of by luck. Seeds
 * are fixed, so the statistical checks give the same result on each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/time/Random.h"

using engine::Random;
using engine::Vector2;
using engine::Vector3;

namespace {

// The generator's state is the world's: what a test draws ends with its world.
class RandomTest : public testing::Test {
protected:
    engine::World world;
};

// Interleaves four kinds of draw, so a replay also fails if one of them consumes a different
// number of bits. Each round adds four floats: 200 rounds give 800. The integers, -5 to 16,
// convert to float exactly, which lets the callers compare with ==.
std::vector<float> MixedDraws(int n) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(Random::Value());
        out.push_back(static_cast<float>(Random::Range(-5, 17)));
        out.push_back(Random::Range(2.0f, -3.0f));
        out.push_back(Random::InsideUnitSphere().x);
    }
    return out;
}

}  // namespace

TEST_F(RandomTest, MatchesTheReferenceGeneratorBitForBit) {
    // The published xoshiro128** output for the state {1, 2, 3, 4}.
    Random::SetState({{1, 2, 3, 4}});
    // The first two can be worked out by hand. The output scrambles the second state word: 2 * 5 =
    // 10, rotated left by 7 is 1280, times 9 is 11520. The step then turns that word into 0, so
    // the next output is 0.
    const uint32_t expected[] = {11520u,      0u,          5927040u,    70819200u,   2031721883u,
                                 1637235492u, 1287239034u, 3734860849u, 3729100597u, 4258142804u};
    for (uint32_t e : expected) EXPECT_EQ(Random::NextBits(), e);

    // Seeding is ours; pinned so a change to it (which would change every seeded run) is noticed.
    Random::InitState(42);
    EXPECT_EQ(Random::GetState(), (Random::State{{0x3805EA2Cu, 0xEB5CD984u, 0x1327AACBu, 0xC5BA443Du}}));
    EXPECT_EQ(Random::NextBits(), 2837322924u);
    EXPECT_EQ(Random::NextBits(), 544945897u);
}

TEST_F(RandomTest, SameSeedGivesTheSameSequence) {
    Random::InitState(7);
    std::vector<float> first = MixedDraws(200);
    Random::InitState(7);
    EXPECT_EQ(MixedDraws(200), first);
    // Guards against a seed that is ignored, which would pass the comparison above.
    Random::InitState(8);
    EXPECT_NE(MixedDraws(200), first);
}

TEST_F(RandomTest, RestoringTheStateReplaysTheSequence) {
    Random::InitState(123);
    MixedDraws(10);
    // A copy taken after some draws, so the replay starts in the middle of a sequence and not at a
    // fresh seed.
    Random::State mark = Random::GetState();
    std::vector<float> after = MixedDraws(50);
    Random::SetState(mark);
    EXPECT_EQ(MixedDraws(50), after);
}

TEST_F(RandomTest, SeedZeroStillProducesAVaryingSequence) {
    Random::InitState(0);
    Random::State st = Random::GetState();
    // An all-zero state is a fixed point of xoshiro and would yield 0 forever, so seeding must set
    // at least one bit.
    EXPECT_NE(st.s[0] | st.s[1] | st.s[2] | st.s[3], 0u);
    uint32_t a = Random::NextBits(), b = Random::NextBits(), c = Random::NextBits();
    EXPECT_FALSE(a == b && b == c);
}

TEST(RandomMappingTest, UnitValueReachesBothEndsExactly) {
    EXPECT_EQ(Random::BitsToValue(0), 0.0f);
    EXPECT_EQ(Random::BitsToValue(0xFFu), 0.0f);  // the low 8 bits are not used
    EXPECT_EQ(Random::BitsToValue(0xFFFFFFFFu), 1.0f);
    EXPECT_LT(Random::BitsToValue(0xFFFFFEFFu), 1.0f);
    EXPECT_GT(Random::BitsToValue(0x100u), 0.0f);
    // The top 24 bits are divided by 2^24 - 1: 0x80000000 >> 8 is 8388608. Dividing by 16777215
    // and not 16777216 is what lets the largest input reach exactly 1, and 24-bit integers fit a
    // float without rounding.
    EXPECT_EQ(Random::BitsToValue(0x80000000u), 8388608.0f / 16777215.0f);
}

TEST(RandomMappingTest, FloatRangeIncludesBothEndsAndStaysInside) {
    struct Case {
        float a, b;
    };
    // Covers reversed ends, an empty range, ends of very different magnitude, and a range so
    // narrow that rounding could step past an end.
    const Case cases[] = {{-1, 1}, {0.1f, 0.7f}, {5, 1}, {3, 3}, {-1e-8f, 1e30f}, {-7.3f, -7.2999f}};
    const uint32_t nearEnds[] = {0u, 0x100u, 0x200u, 0x7FFFFF00u, 0xFFFFFD00u, 0xFFFFFE00u, 0xFFFFFFFFu};
    for (const Case& c : cases) {
        float lo = std::fmin(c.a, c.b), hi = std::fmax(c.a, c.b);
        // Zero bits give the first argument even when it is the larger: for {5, 1} the result runs
        // from 5 down to 1.
        EXPECT_EQ(Random::BitsToRange(0u, c.a, c.b), c.a);
        EXPECT_EQ(Random::BitsToRange(0xFFFFFFFFu, c.a, c.b), c.b);
        for (uint32_t bits : nearEnds) {
            float v = Random::BitsToRange(bits, c.a, c.b);
            EXPECT_GE(v, lo) << c.a << ".." << c.b << " bits " << bits;
            EXPECT_LE(v, hi) << c.a << ".." << c.b << " bits " << bits;
        }
    }
}

TEST(RandomMappingTest, IntRangeNeverReachesTheExclusiveEnd) {
    struct Case {
        int min, maxExclusive;
    };
    // INT_MIN to INT_MAX spans 2^32 - 1 values, more than an int can hold, so the width has to be
    // computed in a wider or unsigned type.
    const Case cases[] = {{0, 1}, {0, 3}, {-5, 5}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}, {-10, -9}};
    for (const Case& c : cases) {
        EXPECT_EQ(Random::BitsToRange(0u, c.min, c.maxExclusive), c.min);
        EXPECT_EQ(Random::BitsToRange(0xFFFFFFFFu, c.min, c.maxExclusive), c.maxExclusive - 1);
    }
    EXPECT_EQ(Random::BitsToRange(0xFFFFFFFFu, 4, 4), 4);
    // Unlike the float version, a reversed integer range is not swapped: it counts as empty and
    // returns min.
    EXPECT_EQ(Random::BitsToRange(0xFFFFFFFFu, 4, -2), 4);
    // The upper half of the bit range maps to the upper half of the values; a plain remainder by 2
    // would give 0 here.
    EXPECT_EQ(Random::BitsToRange(0x80000000u, 0, 2), 1);
}

TEST_F(RandomTest, DrawsStayInTheirRanges) {
    Random::InitState(99);
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 30000; ++i) {
        int k = Random::Range(0, 3);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 3);
        ++counts[k];
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        float r = Random::Range(4.0f, -2.0f);
        ASSERT_GE(r, -2.0f);
        ASSERT_LE(r, 4.0f);
    }
    // For even odds the standard deviation of a count is about 82, so 500 leaves roughly six of
    // them.
    for (int c : counts) EXPECT_NEAR(c, 10000, 500);
    EXPECT_EQ(Random::Range(10, 10), 10);
}

TEST_F(RandomTest, SpherePointsAreInsideOrOnTheUnitSphere) {
    Random::InitState(2024);
    Vector3 insideSum, onSum;
    float longestInside = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        Vector3 in = Random::InsideUnitSphere();
        ASSERT_LE(in.Magnitude(), 1.0f);
        longestInside = std::fmax(longestInside, in.Magnitude());
        insideSum += in;
        Vector3 on = Random::OnUnitSphere();
        // A point on the sphere may miss length 1 by rounding, hence the tolerance, while points
        // inside must never exceed 1.
        ASSERT_NEAR(on.Magnitude(), 1.0f, 1e-6f);
        onSum += on;
        Vector2 disc = Random::InsideUnitCircle();
        ASSERT_LE(disc.Magnitude(), 1.0f);
    }
    // Spread over the whole ball and sphere, not bunched on one side.
    EXPECT_GT(longestInside, 0.99f);
    // An even spread averages out near the centre: with 20000 points the mean is typically about
    // 0.006 long for the ball and 0.007 for the sphere, well under both limits.
    EXPECT_LT((insideSum / n).Magnitude(), 0.02f);
    EXPECT_LT((onSum / n).Magnitude(), 0.03f);
}
