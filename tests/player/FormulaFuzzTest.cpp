// Random-input tests of the formula evaluator, deterministic (fixed seeds): whatever the text, an
// evaluation returns either a value or an error text, never crashes, hangs or overflows, and valid
// expressions agree with an independent floating-point evaluation. tests/fuzz/ holds the libFuzzer
// target for longer, coverage-guided runs.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>

#include "player/Formula.h"

namespace {

class Rng {
public:
    explicit Rng(uint64_t seed) : engine_(seed) {}
    /// Uniform in [0, n) (n small: the modulo bias does not matter here).
    size_t Below(size_t n) { return static_cast<size_t>(engine_() % n); }
    bool OneIn(size_t n) { return Below(n) == 0; }
    char Pick(std::string_view from) { return from[Below(from.size())]; }

private:
    std::mt19937_64 engine_;
};

/// The evaluator's contract for any input.
void CheckContract(const std::string& text, const Formula::Result& result) {
    if (result.ok) {
        ASSERT_TRUE(result.error.empty()) << text;
    } else {
        ASSERT_EQ(result.value, 0) << text;
        ASSERT_EQ(result.error.rfind("cannot evaluate \"", 0), 0u) << text << " -> " << result.error;
        ASSERT_LT(result.error.size(), 4 * Formula::MAX_QUOTED + 200) << text;
    }
}

TEST(FormulaFuzzTest, RandomTextGivesAValueOrAnError) {
    // The grammar's characters, the look-alikes content might hold, and now and then any byte.
    constexpr std::string_view alphabet = "0123456789+-*/().  \txX:eE%,";
    Rng rng(0x5EED0001);
    int values = 0;
    for (int i = 0; i < 200'000; ++i) {
        const size_t length = rng.OneIn(1000) ? rng.Below(5000) : rng.Below(40);
        std::string text;
        for (size_t k = 0; k < length; ++k)
            text += rng.OneIn(20) ? static_cast<char>(rng.Below(256)) : rng.Pick(alphabet);
        const Formula::Result result = Formula::Evaluate(text);
        ASSERT_NO_FATAL_FAILURE(CheckContract(text, result));
        values += result.ok;
    }
    EXPECT_GT(values, 1000);  // the alphabet does reach the valid paths, not only the errors
}

TEST(FormulaFuzzTest, MutatedFormulasGiveAValueOrAnError) {
    const std::string_view seeds[] = {"+10", "*2", "/2", "-5", "5", "*0.5", "+(3*4)", "/(1+1)", "-2.25*(4-1)"};
    constexpr std::string_view inserts = "0123456789+-*/(). x:";
    const int32_t currents[] = {20, 0, -20, 1, 2147483647, -2147483647 - 1};
    Rng rng(0x5EED0002);
    for (int i = 0; i < 100'000; ++i) {
        std::string formula(seeds[rng.Below(std::size(seeds))]);
        for (size_t edits = 1 + rng.Below(4); edits > 0; --edits) {
            const size_t at = rng.Below(formula.size() + 1);
            switch (rng.Below(4)) {
                case 0: formula.insert(at, 1, rng.Pick(inserts)); break;
                case 1: if (at < formula.size()) formula.erase(at, 1); break;
                case 2: if (at < formula.size()) formula[at] = rng.Pick(inserts); break;
                default: formula += formula; break;  // repeats grow the text and the values
            }
        }
        const int32_t current = currents[rng.Below(std::size(currents))];
        const std::string tall = Formula::TallExpression(current, formula);
        const std::string weight = Formula::WeightExpression(current, formula);
        ASSERT_NO_FATAL_FAILURE(CheckContract(tall, Formula::EvaluateTall(current, formula)));
        ASSERT_NO_FATAL_FAILURE(CheckContract(weight, Formula::EvaluateWeight(current, formula)));
    }
}

/// Random expressions from the grammar, with their value computed independently in long double.
class ExpressionMaker {
public:
    explicit ExpressionMaker(Rng& rng) : rng_(rng) {}

    /// Set when a divisor came out (near) zero: the expression may rightly be a division-by-zero error.
    bool nearZeroDivisor = false;
    /// The largest size of any value on the way, which bounds the floating-point evaluation's error.
    long double largest = 0;

    std::string Expression(int depth, long double& value) {
        std::string text = Term(depth, value);
        for (size_t n = rng_.Below(3); n > 0; --n) {
            long double rhs;
            const bool minus = rng_.OneIn(2);
            text += Spaces() + (minus ? "-" : "+") + Spaces() + Term(depth, rhs);
            value = minus ? value - rhs : value + rhs;
            Track(value);
        }
        return text;
    }

private:
    std::string Term(int depth, long double& value) {
        std::string text = Factor(depth, value);
        for (size_t n = rng_.Below(3); n > 0; --n) {
            long double rhs;
            const bool divide = rng_.OneIn(2);
            text += Spaces() + (divide ? "/" : "*") + Spaces() + Factor(depth, rhs);
            if (divide && std::fabs(rhs) < 1e-9L) nearZeroDivisor = true;
            value = divide ? value / rhs : value * rhs;
            Track(value);
        }
        return text;
    }

    std::string Factor(int depth, long double& value) {
        if (rng_.OneIn(6)) {
            const bool minus = rng_.OneIn(2);
            std::string text = (minus ? "-" : "+") + Spaces() + Factor(depth, value);
            if (minus) value = -value;
            return text;
        }
        if (depth > 0 && rng_.OneIn(3)) return "(" + Spaces() + Expression(depth - 1, value) + Spaces() + ")";
        const unsigned whole = static_cast<unsigned>(rng_.Below(rng_.OneIn(4) ? 100000 : 100));
        value = whole;
        Track(value);
        std::string text = std::to_string(whole);
        if (rng_.OneIn(3)) {  // one or two decimal places
            const bool two = rng_.OneIn(2);
            const unsigned places = static_cast<unsigned>(rng_.Below(two ? 100 : 10));
            text += "." + std::string(two && places < 10 ? "0" : "") + std::to_string(places);
            value += places / (two ? 100.0L : 10.0L);
        }
        return text;
    }

    std::string Spaces() { return rng_.OneIn(8) ? " " : ""; }
    void Track(long double value) { largest = std::fmax(largest, std::fabs(value)); }

    Rng& rng_;
};

TEST(FormulaFuzzTest, GrammarExpressionsAgreeWithAFloatingPointEvaluation) {
    Rng rng(0x5EED0003);
    int compared = 0;
    for (int i = 0; i < 20'000; ++i) {
        ExpressionMaker maker(rng);
        long double expected = 0;
        const std::string text = maker.Expression(3, expected);
        const Formula::Result result = Formula::Evaluate(text);
        ASSERT_NO_FATAL_FAILURE(CheckContract(text, result));
        // Valid text fails only on its values: a result beyond 32 bits, or a division by zero.
        const bool tooLarge = std::fabs(expected) > 2.1475e9L;
        if (!result.ok) {
            const bool range = result.error.find("does not fit a 32-bit integer") != std::string::npos;
            const bool zero = result.error.find("division by zero") != std::string::npos;
            ASSERT_TRUE((range && (tooLarge || maker.nearZeroDivisor)) || (zero && maker.nearZeroDivisor))
                << text << " ~ " << static_cast<double>(expected) << " -> " << result.error;
            continue;
        }
        if (maker.nearZeroDivisor) continue;
        ASSERT_FALSE(tooLarge) << text << " ~ " << static_cast<double>(expected) << " gave " << result.value;
        // Away from a half the nearest integer is clear; near a half the floating-point value may lie
        // on either side of it (the exact rounding of halves is covered by the table tests).
        const long double fraction = expected - std::floor(expected);
        if (std::fabs(fraction - 0.5L) < 1e-6L + maker.largest * 1e-15L) continue;
        ASSERT_EQ(result.value, std::llround(expected)) << text << " ~ " << static_cast<double>(expected);
        ++compared;
    }
    EXPECT_GT(compared, 12'000);  // most generated expressions are compared, not skipped
}

}  // namespace
