#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "player/Formula.h"

namespace {

struct ValueCase {
    int32_t current;
    std::string calculation;
    int32_t expected;
};

struct ErrorCase {
    std::string expression;
    std::string reason;  // a fragment the error text must contain
};

void ExpectValue(const Formula::Result& result, int32_t expected, const std::string& what) {
    ASSERT_TRUE(result.ok) << what << ": " << result.error;
    EXPECT_EQ(result.value, expected) << what;
    EXPECT_TRUE(result.error.empty()) << what;
}

void ExpectError(const Formula::Result& result, const std::string& reason, const std::string& what) {
    EXPECT_FALSE(result.ok) << what << " gave " << result.value;
    EXPECT_EQ(result.value, 0) << what;
    EXPECT_EQ(result.error.rfind("cannot evaluate \"", 0), 0u) << what << ": " << result.error;
    EXPECT_NE(result.error.find(reason), std::string::npos) << what << ": " << result.error;
}

TEST(FormulaTest, HeightPutsTheCurrentValueInParentheses) {
    EXPECT_EQ(Formula::TallExpression(20, "*2"), "(20)*2");
    EXPECT_EQ(Formula::TallExpression(-5, "*2"), "(-5)*2");

    const std::vector<ValueCase> cases = {
        {20, "*2", 40},     // Tall 0.2 doubled: 0.4, stretch target -0.2 + 1.2 * 0.4 = 0.28
        {25, "/2", 12},     // 12.5: the half goes to the even 12
        {35, "/2", 18},     // 17.5: the half goes to the even 18
        {20, "-10", 10},    // Tall 0.1, which kills
        {20, "-9", 11},     // Tall 0.11, which does not
        {20, "+10", 30},
        {20, "*0.5", 10},
        {-5, "*2", -10},    // a negative value keeps its sign inside the parentheses
        {-5, "-5", -10},
        {20, "*-2", -40},
        {20, "--5", 25},
        {20, "+-+5", 15},
        {20, "+10*2", 40},  // * before +
        {20, "*(1+2)", 60},
        {20, "-5-5", 10},   // from the left: (20-5)-5, not 20-(5-5)
        {20, "/2/2", 5},    // from the left: (20/2)/2, not 20/(2/2)
        {20, " * 2 ", 40},  // spaces between tokens
        {20, "\t*\n2\r", 40},
        {20, "", 20},       // evaluation alone is harmless; the body skips empty formulas before it
    };
    for (const ValueCase& c : cases)
        ExpectValue(Formula::EvaluateTall(c.current, c.calculation), c.expected,
                    std::to_string(c.current) + " with \"" + c.calculation + "\"");
}

TEST(FormulaTest, GirthPutsTheCurrentValueInFrontWithoutParentheses) {
    EXPECT_EQ(Formula::WeightExpression(20, "+10"), "20+10");
    EXPECT_EQ(Formula::WeightExpression(-5, "+10"), "-5+10");

    const std::vector<ValueCase> cases = {
        {20, "+10", 30},  // Weight 0.3, girth target -20 + 120 * 0.3 = 16
        {20, "5", 205},   // a leading digit extends the number: Weight 2.05
        {20, ".5", 20},   // ... and so does a point: 20.5, the half to the even 20
        {20, "*2", 40},
        {20, "/2", 10},
        {20, "-20", 0},   // Weight 0, which kills
        {20, "-19", 1},   // Weight 0.01, which does not
        {-5, "+10", 5},
        {-5, "*2", -10},  // the sign binds tighter than *
    };
    for (const ValueCase& c : cases)
        ExpectValue(Formula::EvaluateWeight(c.current, c.calculation), c.expected,
                    std::to_string(c.current) + " with \"" + c.calculation + "\"");
}

TEST(FormulaTest, RoundsExactResultsToTheNearestIntegerWithHalvesToEven) {
    const std::vector<std::pair<std::string, int32_t>> cases = {
        {"25/2", 12}, {"27/2", 14}, {"-5/2", -2}, {"-7/2", -4}, {"1/2", 0},   {"3/2", 2},
        {"5/4", 1},   {"7/4", 2},   {"-7/4", -2}, {"1/3", 0},   {"2/3", 1},   {"-2/3", -1},
        {"0.5", 0},   {"1.5", 2},   {"-0.5", 0},  {"-1.5", -2}, {"2.5000", 2}, {"2.51", 3},
        {"20/3", 7},
        // Quotients stay exact: 12.5 * 2 is 25, with no truncation or drift on the way.
        {"25/2*2", 25}, {"10/4*2", 5}, {"1/3*3", 1}, {"1/3+1/3+1/3", 1},
        // Decimal formulas give the decimal answer. In binary floating point both products land just
        // above the half (104.50000000000001, 214.50000000000003) and would round up.
        {"190*0.55", 104}, {"195*1.1", 214},
        {"007", 7}, {"0.000", 0},
        {"2147483647", 2147483647}, {"-2147483648", -2147483648}, {"-2147483647-1", -2147483648},
        {"4294967293/2", 2147483646},  // 2147483646.5: the half to the even neighbour
        // Past 64-bit fractions the value goes on approximately rather than failing.
        {"1/3037000500/3037000500", 0}, {"(20)*0.0000000000000000001", 0},
        {"3037000500*3037000500/3037000500/3037000500", 1}, {"99999999999999999999/99999999999999999999", 1},
        {"(20)*1.00000000000000000000000000000000000000001", 20},
        {"0.1234567890123456789*100", 12}, {"-0.9876543210987654321*100", -99},
    };
    for (const auto& [expression, expected] : cases) ExpectValue(Formula::Evaluate(expression), expected, expression);
}

TEST(FormulaTest, TextOutsideTheGrammarIsAnError) {
    const std::vector<ErrorCase> cases = {
        {"(20)5", "unexpected '5' at character 5, expected an operator"},  // the height "5" case
        {"(20)x2", "unexpected 'x' at character 5, expected an operator (multiplication is written *)"},
        {"20x2", "(multiplication is written *)"},
        {"20X2", "(multiplication is written *)"},
        {"20:2", "unexpected ':' at character 3, expected an operator (division is written /)"},
        {"", "the expression is empty"},
        {"  \t ", "the expression is empty"},
    };
    for (const ErrorCase& c : cases) {
        ExpectError(Formula::Evaluate(c.expression), c.reason, c.expression);
    }

    const std::vector<ErrorCase> syntax = {
        {"(20)*", "it ends where a number or '(' is expected"},
        {"(20)+-", "it ends where a number or '(' is expected"},
        {"*2", "unexpected '*' at character 1, expected a number or '('"},
        {"(20)**2", "unexpected '*' at character 6, expected a number or '('"},
        {"(20)//2", "unexpected '/' at character 6"},
        {"(20", "the '(' at character 1 is never closed"},
        {"((20)*2", "the '(' at character 1 is never closed"},
        {"(20))", "unexpected ')' at character 5, expected an operator"},
        {"()", "unexpected ')' at character 2, expected a number or '('"},
        {"(20 5)", "unexpected '5' at character 5, expected an operator or ')'"},
        {"2 0", "unexpected '0' at character 3"},  // no spaces inside a number
        {"(20)*2.", "unexpected '.' at character 7"},
        {"(20)*.5", "unexpected '.' at character 6"},
        {"(20)*1.2.3", "unexpected '.' at character 9"},
        {"(20)*1e5", "unexpected 'e' at character 7"},
        {"(20)*2%", "unexpected '%' at character 7"},
        {"(20)*(2)(3)", "unexpected '(' at character 9, expected an operator"},  // no implicit product
        {std::string("(20)*2\0", 7), "unexpected '\\x00' at character 7"},
        {"(20)\xC3\x97" "2", "unexpected '\\xC3' at character 5"},  // a typographic multiplication sign
    };
    for (const ErrorCase& c : syntax) ExpectError(Formula::Evaluate(c.expression), c.reason, c.expression);

    ExpectError(Formula::EvaluateWeight(20, "x2"), "unexpected 'x' at character 3", "girth x2");
}

TEST(FormulaTest, ArithmeticFaultsAreErrors) {
    const std::vector<ErrorCase> cases = {
        {"(20)/0", "division by zero at character 5"},
        {"(20)/(5-5)", "division by zero at character 5"},
        {"(20)/0.00", "division by zero at character 5"},
        {"0/0", "division by zero at character 2"},
        {"1/(1/0)", "division by zero at character 5"},
        {"2147483648", "the result 2147483648 does not fit a 32-bit integer"},
        {"-2147483649", "the result -2147483649 does not fit a 32-bit integer"},
        {"2147483647+1", "does not fit a 32-bit integer"},
        {"4294967295/2", "the result 2147483648 does not fit"},  // 2147483647.5 rounds up, to the even
        {"9223372036854775807", "does not fit a 32-bit integer"},
        {"9223372036854775807+1", "the result 9223372036854775808 does not fit"},
        {"99999999999999999999999999999999999999999", "the result 1e+41 does not fit"},
        // Beyond the double range.
        {"1" + std::string(400, '0'), "the number at character 1 is out of range"},
        {"1" + std::string(300, '0') + "*1" + std::string(300, '0'),
         "the result of the '*' at character 302 is out of range"},
        {"0." + std::string(400, '0') + "1", "the number at character 1 is out of range"},
    };
    for (const ErrorCase& c : cases) ExpectError(Formula::Evaluate(c.expression), c.reason, c.expression);
}

TEST(FormulaTest, LimitsOfLengthAndDepth) {
    // Nesting: MAX_DEPTH levels are fine, one more is an error (and far more cannot exhaust the stack).
    auto nested = [](int depth) { return std::string(depth, '(') + "7" + std::string(depth, ')'); };
    ExpectValue(Formula::Evaluate(nested(Formula::MAX_DEPTH)), 7, "64 levels");
    ExpectError(Formula::Evaluate(nested(Formula::MAX_DEPTH + 1)),
                "parentheses nested deeper than 64 at character 65", "65 levels");
    ExpectError(Formula::Evaluate(std::string(1'000'000, '(')), "parentheses nested deeper than 64", "1M '('");
    ExpectError(Formula::Evaluate("(20)" + std::string(1'000'000, ')')), "unexpected ')'", "1M ')'");

    // Long runs of signs and operators are loops, not recursion.
    ExpectValue(Formula::Evaluate(std::string(1'000'000, '-') + "5"), 5, "1M signs");
    ExpectValue(Formula::Evaluate(std::string(999'999, '-') + "5"), -5, "999999 signs");
    std::string sum = "20";
    for (int i = 0; i < 500'000; ++i) sum += "+1";
    ExpectValue(Formula::Evaluate(sum), 500'020, "500k additions");
    std::string mixed = "(20)";
    for (int i = 0; i < 100'000; ++i) mixed += "*3/3+1/7-1/7";
    ExpectValue(Formula::Evaluate(mixed), 20, "100k fractional steps");

    // Long numbers: zeros in front and behind cost nothing, a million significant digits are too many.
    ExpectValue(Formula::Evaluate(std::string(1'000'000, '0') + "5"), 5, "leading zeros");
    ExpectValue(Formula::Evaluate("5." + std::string(1'000'000, '0')), 5, "trailing zeros");
    ExpectError(Formula::Evaluate(std::string(1'000'000, '9')), "the number at character 1 is out of range", "1M 9s");

    // The error text quotes a bounded excerpt of a long expression.
    const Formula::Result junk = Formula::Evaluate("(20)" + std::string(1'000'000, 'x'));
    ExpectError(junk, "unexpected 'x' at character 5", "1M x");
    EXPECT_LT(junk.error.size(), 300u);
    EXPECT_NE(junk.error.find("...\""), std::string::npos) << junk.error;
}

}  // namespace
