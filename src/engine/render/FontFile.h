#pragma once
// The check a TrueType file passes before stb_truetype (ours, or the copy inside Dear ImGui) is given
// it. stb trusts the file: it reads wherever the table directory, the loca entries, the cmap segments,
// the glyph outlines and the kerning tables point, and asserts on formats it lacks. So every offset
// and count it will follow is checked here against the file, and anything it cannot read safely is
// refused with the reason.

#include <cstdint>
#include <span>
#include <string>

namespace engine {

class FontFile {
public:
    /// Deepest chain of composite glyphs (a glyph made of glyphs made of glyphs …): stb recurses
    /// through them, real fonts go two or three deep.
    static constexpr int MAX_COMPOSITE_DEPTH = 8;

    /// Whether stb_truetype can read the font at offset 0 of `bytes` without reading outside them or
    /// asserting: a single TrueType font (glyf outlines) whose table directory, head, hhea, maxp, hmtx,
    /// loca, glyf, cmap and, when present, kern and GPOS tables stay inside the file, and whose every
    /// glyph the cmap can give is a glyph of the font. False with the reason in `why` ("its 'loca'
    /// table points past the end of 'glyf'").
    static bool Check(std::span<const uint8_t> bytes, std::string& why);
};

}  // namespace engine
