/*
 * Converts colours between float channels, bytes and hex text. Both hex directions go through
 * Color32, so text and bytes share the same rounding and the same 255 scale.
 */
#include "engine/math/Color.h"

#include <cmath>

namespace engine {

namespace {
uint8_t ToByte(float v) {
    // `!(v > 0)` also catches NaN. Rounding (not truncation) keeps byte → float → byte lossless:
    // k / 255 · 255 can land just below k.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return 255;
    // lround takes halves away from zero: 0.5 gives 127.5 and so 128.
    return static_cast<uint8_t>(std::lround(v * 255.0f));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

Color32 Color::ToColor32() const { return {ToByte(r), ToByte(g), ToByte(b), ToByte(a)}; }

Color Color::FromColor32(Color32 c) { return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f}; }

std::optional<Color> Color::FromHex(std::string_view hex) {
    if (hex.empty() || hex[0] != '#') return std::nullopt;
    hex.remove_prefix(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Alpha starts opaque and is overwritten only by an eight-digit value: "#FF8000" gives 255,
    // 128, 0 and keeps 255.
    uint8_t bytes[4] = {0, 0, 0, 255};
    // The length check above leaves an even number of digits, so hex[i + 1] stays in range.
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return FromColor32({bytes[0], bytes[1], bytes[2], bytes[3]});
}

std::string Color::ToHex(bool includeAlpha) const {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    Color32 c = ToColor32();
    uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    std::string out = "#";
    for (int i = 0; i < (includeAlpha ? 4 : 3); ++i) {
        // High digit first: 128 is 8 and 0, written "80".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

}  // namespace engine
