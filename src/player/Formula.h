#pragma once
// The body's formula evaluator. Gates, scalers and hazards carry formulas such as "+10", "*2" or "/2":
// the rest of an arithmetic expression whose left operand is the body's current value in hundredths.
// The body joins the two into one expression text and evaluates it here:
//
//   height: "(" + current + ")" + formula    (20, "*2") -> "(20)*2" -> 40
//   girth:  current + formula                (20, "+10") -> "20+10" -> 30; (20, "5") -> "205" -> 205
//
// Grammar (spaces, tabs and line breaks between tokens are ignored):
//   expression := term { ("+" | "-") term }
//   term       := factor { ("*" | "/") factor }
//   factor     := "-" factor | "+" factor | number | "(" expression ")"
//   number     := digits [ "." digits ]
// Operators of equal precedence group from the left. Whole numbers stay whole and a division yields
// its fraction (25/2 is 12.5, not 12). Values are exact fractions as long as numerator and denominator
// fit 64 bits, which covers any formula content writes, so a decimal formula gives the decimal answer
// (190*0.55 is 104.5, not a binary floating-point neighbour that rounds the other way); past that a
// value goes on as a double. The final value is rounded to the nearest integer, exact halves to the
// even neighbour (12.5 -> 12, 17.5 -> 18, -2.5 -> -2), and must fit a 32-bit integer.
//
// Formulas are content, so any text is safe input: text outside the grammar ("x2", "(20)5"), nesting
// deeper than MAX_DEPTH, division by zero, and numbers or results beyond the double range give an
// error result, never an exception, in time linear in the text's length (NaN cannot arise: every
// step's result is finite or an error).
// No state: every call stands alone.

#include <cstdint>
#include <string>
#include <string_view>

class Formula {
public:
    /// Outcome of one evaluation: a value, or the reason there is none.
    struct Result {
        bool ok = false;
        /// The result in hundredths; meaningful only when ok.
        int32_t value = 0;
        /// What went wrong, quoting the expression text ("cannot evaluate \"(20)x2\": ..."); empty when ok.
        /// Meant to be logged as it is.
        std::string error;

        explicit operator bool() const { return ok; }
    };

    /// Deepest nesting of parentheses accepted; the height formula's own "(current)" counts as one.
    static constexpr int MAX_DEPTH = 64;
    /// Longest excerpt of the expression quoted in an error text (longer ones are cut with "...").
    static constexpr size_t MAX_QUOTED = 64;

    /// Evaluates a whole expression (e.g. "(20)*2") and converts it to a 32-bit integer, halves to even.
    static Result Evaluate(std::string_view expression);

    /// The height expression "(" + current + ")" + calculation, e.g. (20, "*2") -> "(20)*2".
    static std::string TallExpression(int32_t currentHundredths, std::string_view calculation);
    /// The girth expression current + calculation, e.g. (20, "+10") -> "20+10", (20, "5") -> "205".
    static std::string WeightExpression(int32_t currentHundredths, std::string_view calculation);

    /// Evaluate(TallExpression(...)). An empty calculation gives the current value back: the body
    /// ignores empty formulas before calling this.
    static Result EvaluateTall(int32_t currentHundredths, std::string_view calculation) {
        return Evaluate(TallExpression(currentHundredths, calculation));
    }
    /// Evaluate(WeightExpression(...)); see EvaluateTall about empty calculations.
    static Result EvaluateWeight(int32_t currentHundredths, std::string_view calculation) {
        return Evaluate(WeightExpression(currentHundredths, calculation));
    }
};
