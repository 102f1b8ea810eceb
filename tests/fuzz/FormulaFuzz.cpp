// Fuzz target for the formula evaluator: any bytes as a height formula, a girth formula and a whole
// expression. tests/fuzz/run runs it under libFuzzer; fuzz_replay feeds it its corpus in the tests.
//
// Beyond "no crash, no hang, no undefined behaviour" it checks the evaluator's contract and two
// properties that hold for every valid expression: the same value in parentheses (unless that one
// more level is too deep) and with spaces around it.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "player/Formula.h"

namespace {

void Require(bool condition, const char* what, std::string_view text) {
    if (condition) return;
    std::fprintf(stderr, "formula_fuzz: %s for %zu bytes of input\n", what, text.size());
    __builtin_trap();
}

void CheckContract(const Formula::Result& result, std::string_view text) {
    if (result.ok) {
        Require(result.error.empty(), "a value with an error text", text);
    } else {
        Require(result.value == 0, "an error with a value", text);
        Require(result.error.rfind("cannot evaluate \"", 0) == 0, "an error text of another form", text);
        Require(result.error.size() < 4 * Formula::MAX_QUOTED + 200, "an unbounded error text", text);
    }
}

void CheckExpression(std::string_view text) {
    const Formula::Result result = Formula::Evaluate(text);
    CheckContract(result, text);
    const Formula::Result again = Formula::Evaluate(text);
    Require(again.ok == result.ok && again.value == result.value && again.error == result.error,
            "two evaluations differ", text);
    if (!result.ok) return;

    const std::string spaced = " \t" + std::string(text) + "\n ";
    const Formula::Result withSpaces = Formula::Evaluate(spaced);
    Require(withSpaces.ok && withSpaces.value == result.value, "spaces around change the value", text);

    const Formula::Result wrapped = Formula::Evaluate("(" + std::string(text) + ")");
    if (wrapped.ok) {
        Require(wrapped.value == result.value, "parentheses change the value", text);
    } else {
        Require(wrapped.error.find("nested deeper than") != std::string::npos, "parentheses make an error", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view formula(reinterpret_cast<const char*>(data), size);
    CheckExpression(formula);
    for (int32_t current : {20, -5, INT32_MIN, INT32_MAX}) {
        CheckExpression(Formula::TallExpression(current, formula));
        CheckExpression(Formula::WeightExpression(current, formula));
    }
    return 0;
}
