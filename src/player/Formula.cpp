#include "player/Formula.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

namespace {

// Values are exact fractions while numerator and denominator fit 64 bits, which covers every formula
// content writes; 128-bit intermediates hold any sum or product of two such parts exactly, so an
// operation is computed first and its range checked after. A value that outgrows 64-bit parts goes on
// as a double (the precision of a floating-point evaluator) instead of failing, and only a value
// beyond the double range is an error.
using Wide = __int128;
using UWide = unsigned __int128;

// Numerators stay within +-INT64_MAX (never INT64_MIN), so negation is always safe.
constexpr int64_t PART_MAX = std::numeric_limits<int64_t>::max();

struct Value {
    bool exact = true;
    int64_t num = 0;  // exact: num/den in lowest terms, den > 0
    int64_t den = 1;
    double approx = 0;  // not exact: always finite

    bool IsZero() const { return exact ? num == 0 : approx == 0; }
    double ToDouble() const { return exact ? static_cast<double>(num) / static_cast<double>(den) : approx; }
    void Negate() {
        num = -num;
        approx = -approx;
    }
    static Value Approximate(double x) {
        Value v;
        v.exact = false;
        v.approx = x;
        return v;
    }
};

UWide Gcd(UWide a, UWide b) {
    while (b != 0) {
        UWide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

/// n/d (d != 0, both below 2^127 in size) in lowest terms, or its double when a part outgrows 64 bits.
Value Ratio(Wide n, Wide d) {
    if (d < 0) {
        n = -n;
        d = -d;
    }
    if (n == 0) return {};
    const UWide g = Gcd(n < 0 ? static_cast<UWide>(-n) : static_cast<UWide>(n), static_cast<UWide>(d));
    n /= static_cast<Wide>(g);
    d /= static_cast<Wide>(g);
    if (n > PART_MAX || n < -PART_MAX || d > PART_MAX)
        return Value::Approximate(static_cast<double>(n) / static_cast<double>(d));
    Value v;
    v.num = static_cast<int64_t>(n);
    v.den = static_cast<int64_t>(d);
    return v;
}

/// Nearest integer to num/den, exact halves to the even neighbour.
int64_t RoundHalfEven(int64_t num, int64_t den) {
    int64_t floor = num / den;
    int64_t rest = num % den;
    if (rest < 0) {  // C++ division truncates towards zero; step down to the floor
        floor -= 1;
        rest += den;
    }
    // 0 <= rest < den <= INT64_MAX, so twice the rest fits unsigned 64 bits.
    const uint64_t twice = static_cast<uint64_t>(rest) * 2;
    if (twice > static_cast<uint64_t>(den) || (twice == static_cast<uint64_t>(den) && floor % 2 != 0))
        floor += 1;  // den >= 2 here, so floor <= INT64_MAX / 2
    return floor;
}

/// The same for a finite double; independent of the floating-point rounding mode.
double RoundHalfEven(double x) {
    const double floor = std::floor(x);
    const double rest = x - floor;  // exact: the fraction of a double is a double
    if (rest > 0.5 || (rest == 0.5 && std::fmod(floor, 2.0) != 0)) return floor + 1;
    return floor;
}

std::string ToText(double x) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// The character as an error text shows it: 'x', or '\xC3' for bytes that are not printable ASCII.
std::string Describe(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte > 0x20 && byte < 0x7f) return std::string("'") + c + "'";
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "'\\x%02X'", byte);
    return buffer;
}

/// The expression as error texts quote it: bounded in length, non-printable bytes escaped.
std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    const bool cut = text.size() > Formula::MAX_QUOTED;
    for (char c : text.substr(0, cut ? Formula::MAX_QUOTED - 3 : text.size())) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            quoted += c;
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
            quoted += buffer;
        }
    }
    if (cut) quoted += "...";
    return quoted + "\"";
}

/// Recursive descent over the text; recursion only goes one level deeper per "(" (bounded by
/// MAX_DEPTH) while runs of operators and signs are loops, so no input can exhaust the stack.
class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    bool Run(Value& out) {
        SkipSpaces();
        if (AtEnd()) return Fail("the expression is empty");
        if (!Expression(out, 0)) return false;
        SkipSpaces();
        if (!AtEnd()) return Unexpected("an operator");
        return true;
    }

    /// Why Run failed, without the expression.
    const std::string& Reason() const { return reason_; }

private:
    bool Expression(Value& out, int depth) {
        if (!Term(out, depth)) return false;
        for (;;) {
            SkipSpaces();
            if (AtEnd() || (text_[pos_] != '+' && text_[pos_] != '-')) return true;
            const size_t operatorPos = pos_++;
            Value rhs;
            if (!Term(rhs, depth) || !Combine(out, operatorPos, rhs)) return false;
        }
    }

    bool Term(Value& out, int depth) {
        if (!Factor(out, depth)) return false;
        for (;;) {
            SkipSpaces();
            if (AtEnd() || (text_[pos_] != '*' && text_[pos_] != '/')) return true;
            const size_t operatorPos = pos_++;
            Value rhs;
            if (!Factor(rhs, depth) || !Combine(out, operatorPos, rhs)) return false;
        }
    }

    bool Factor(Value& out, int depth) {
        bool negate = false;
        for (;;) {
            SkipSpaces();
            if (AtEnd()) return Fail("it ends where a number or '(' is expected");
            if (text_[pos_] == '-') {
                negate = !negate;
            } else if (text_[pos_] != '+') {
                break;
            }
            ++pos_;
        }
        const char c = text_[pos_];
        if (c == '(') {
            if (depth >= Formula::MAX_DEPTH)
                return Fail("parentheses nested deeper than " + std::to_string(Formula::MAX_DEPTH) +
                            " at character " + std::to_string(pos_ + 1));
            const size_t open = pos_++;
            if (!Expression(out, depth + 1)) return false;
            SkipSpaces();
            if (AtEnd()) return Fail("the '(' at character " + std::to_string(open + 1) + " is never closed");
            if (text_[pos_] != ')') return Unexpected("an operator or ')'");
            ++pos_;
        } else if (IsDigit(c)) {
            if (!Number(out)) return false;
        } else {
            return Unexpected("a number or '('");
        }
        if (negate) out.Negate();
        return true;
    }

    bool Number(Value& out) {
        const size_t start = pos_;
        constexpr UWide LIMIT = ~static_cast<UWide>(0);
        UWide mantissa = 0;
        bool fits = true;
        auto push = [&](char digit) {
            const unsigned d = static_cast<unsigned>(digit - '0');
            if (mantissa > (LIMIT - d) / 10) fits = false;
            if (fits) mantissa = mantissa * 10 + d;
        };
        for (; !AtEnd() && IsDigit(text_[pos_]); ++pos_) push(text_[pos_]);  // leading zeros add nothing
        int scale = 0;  // digits after the point that count (trailing zeros do not)
        if (pos_ + 1 < text_.size() && text_[pos_] == '.' && IsDigit(text_[pos_ + 1])) {
            const size_t first = ++pos_;
            size_t last = pos_;  // one past the last non-zero digit
            for (; !AtEnd() && IsDigit(text_[pos_]); ++pos_)
                if (text_[pos_] != '0') last = pos_ + 1;
            for (size_t i = first; i < last && fits; ++i, ++scale) push(text_[i]);
        }
        // 10^38 is the largest power of ten a signed 128-bit value holds.
        if (fits && scale <= 38 && mantissa <= static_cast<UWide>(std::numeric_limits<Wide>::max())) {
            Wide den = 1;
            for (int i = 0; i < scale; ++i) den *= 10;
            out = Ratio(static_cast<Wide>(mantissa), den);
            return true;
        }
        // Too many digits for an exact fraction: read the nearest double, if there is one.
        double x = 0;
        const char* first = text_.data() + start;
        const char* end = text_.data() + pos_;
        const auto [stop, ec] = std::from_chars(first, end, x, std::chars_format::fixed);
        if (ec != std::errc() || stop != end || !std::isfinite(x))
            return Fail("the number at character " + std::to_string(start + 1) + " is out of range");
        out = Value::Approximate(x);
        return true;
    }

    /// out := out op rhs, for the operator at `operatorPos`.
    bool Combine(Value& out, size_t operatorPos, const Value& rhs) {
        const char op = text_[operatorPos];
        if (op == '/' && rhs.IsZero()) return Fail("division by zero at character " + std::to_string(operatorPos + 1));
        if (out.exact && rhs.exact) {
            // Parts are at most INT64_MAX in size: each product is below 2^126, a sum of two below 2^127.
            const Wide a = out.num, b = out.den, c = rhs.num, d = rhs.den;
            switch (op) {
                case '+': out = Ratio(a * d + c * b, b * d); break;
                case '-': out = Ratio(a * d - c * b, b * d); break;
                case '*': out = Ratio(a * c, b * d); break;
                default: out = Ratio(a * d, b * c); break;
            }
            return true;
        }
        const double a = out.ToDouble(), b = rhs.ToDouble();
        const double x = op == '+' ? a + b : op == '-' ? a - b : op == '*' ? a * b : a / b;
        if (!std::isfinite(x))
            return Fail("the result of the " + Describe(op) + " at character " + std::to_string(operatorPos + 1) +
                        " is out of range");
        out = Value::Approximate(x);
        return true;
    }

    bool Unexpected(const char* expected) {
        std::string reason = "unexpected " + Describe(text_[pos_]) + " at character " + std::to_string(pos_ + 1) +
                             ", expected " + expected;
        if (text_[pos_] == 'x' || text_[pos_] == 'X') reason += " (multiplication is written *)";
        if (text_[pos_] == ':') reason += " (division is written /)";
        return Fail(std::move(reason));
    }

    bool Fail(std::string reason) {
        reason_ = std::move(reason);
        return false;
    }

    void SkipSpaces() {
        while (!AtEnd() && IsSpace(text_[pos_])) ++pos_;
    }
    bool AtEnd() const { return pos_ >= text_.size(); }

    std::string_view text_;
    size_t pos_ = 0;
    std::string reason_;
};

}  // namespace

Formula::Result Formula::Evaluate(std::string_view expression) {
    Parser parser(expression);
    Value value;
    if (!parser.Run(value)) return {false, 0, "cannot evaluate " + Quote(expression) + ": " + parser.Reason()};
    auto doesNotFit = [&](const std::string& rounded) {
        return Result{false, 0,
                      "cannot evaluate " + Quote(expression) + ": the result " + rounded +
                          " does not fit a 32-bit integer"};
    };
    constexpr int32_t LOWEST = std::numeric_limits<int32_t>::min();
    constexpr int32_t HIGHEST = std::numeric_limits<int32_t>::max();
    if (value.exact) {
        const int64_t rounded = RoundHalfEven(value.num, value.den);
        if (rounded < LOWEST || rounded > HIGHEST) return doesNotFit(std::to_string(rounded));
        return {true, static_cast<int32_t>(rounded), {}};
    }
    const double rounded = RoundHalfEven(value.approx);
    if (rounded < LOWEST || rounded > HIGHEST) return doesNotFit(ToText(rounded));
    return {true, static_cast<int32_t>(rounded), {}};
}

std::string Formula::TallExpression(int32_t currentHundredths, std::string_view calculation) {
    // Appended piecewise: GCC 12 gives a false -Wrestrict warning on "(" + std::string at -O2.
    std::string text = "(";
    text += std::to_string(currentHundredths);
    text += ')';
    text += calculation;
    return text;
}

std::string Formula::WeightExpression(int32_t currentHundredths, std::string_view calculation) {
    std::string text = std::to_string(currentHundredths);
    text += calculation;
    return text;
}
