#pragma once
// A TrueType font baked into a glyph atlas, and the layout of a line of text in it: what both 3D text
// (TextMesh) and screen labels draw with. Fonts are content: a name below the content folder without
// the ".ttf" (Font::DEFAULT_NAME is the bundled DejaVu Sans Bold), so a run needs no system font.
//
// The atlas is baked once at load, at ATLAS_PIXEL_HEIGHT pixels a line, so large text stays sharp; it
// holds printable ASCII, Latin-1 and a few symbols (− × ÷ – — ‘ ’ “ ” • … € ★ ✓ and arrows) as far as the
// font has them. A character outside the atlas is drawn as '?' (a warning, once per font and character).
//
// Layout units: the line's height is the `height` asked for, from the font's descent (below the
// baseline, negative) to its ascent; x runs along the line from the pen's start, y up from the baseline.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/render/TextAnchor.h"
#include "engine/render/Texture2D.h"

namespace engine {

/// One drawn glyph: its box in layout units (min is the bottom-left corner) and the same box in the
/// atlas, in texture coordinates (v up, as Texture2D counts rows).
struct TextQuad {
    Vector2 min, max;
    Vector2 uvMin, uvMax;
};

/// A laid-out line. Reused from call to call, its quads keep their room.
struct TextLayout {
    /// Visible glyphs in reading order (spaces have none).
    std::vector<TextQuad> quads;
    /// Pen advance over the whole line, kerning included.
    float width = 0;
    /// The line's box is [0, width] × [descent, ascent]; ascent − descent is the height asked for.
    float ascent = 0;
    float descent = 0;

    /// The point of the box that `anchor` names (subtract it from every quad to put that point at the origin).
    Vector2 AnchorPoint(TextAnchor anchor) const;
};

class Font {
public:
    /// The font that ships with the game.
    static constexpr const char* DEFAULT_NAME = "Fonts/DejaVuSans-Bold";
    /// Pixels from descent to ascent in the atlas.
    static constexpr int ATLAS_PIXEL_HEIGHT = 64;

    /// The font of that resource name, loaded and baked on first use and cached by file. Never null: a
    /// font that cannot be loaded logs one error and comes back unusable (IsLoaded false, lays out nothing).
    static std::shared_ptr<const Font> Load(std::string_view name);
    /// A font from a TTF file's bytes, not cached; `label` names it in log lines, with `file` when
    /// given. Unusable (after one error line) when the bytes are no font stb_truetype can read safely
    /// (FontFile::Check) or no atlas fits them.
    static std::shared_ptr<const Font> FromBytes(std::string label, std::vector<uint8_t> bytes,
                                                 const std::string& file = {});
    /// Forgets every cached font (tests; content reloads). Fonts still held elsewhere stay valid.
    static void ClearCache();

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool IsLoaded() const { return atlas_ != nullptr; }
    const std::string& GetName() const { return name_; }
    /// White pixels whose alpha is the glyphs' coverage; null when not loaded. Never changes once made,
    /// so a renderer may upload it once.
    const std::shared_ptr<const Texture2D>& GetAtlas() const { return atlas_; }
    /// Ascent (above the baseline) and descent (below it, negative) of a line 1 unit high.
    float GetAscent() const { return ascent_; }
    float GetDescent() const { return descent_; }
    /// Whether the atlas holds a glyph for this Unicode code point.
    bool HasGlyph(uint32_t codepoint) const;

    /// Lays out one line of UTF-8 text `height` units high into `out` (replacing what it held); empty
    /// for an unusable font. Control characters and broken UTF-8 count as characters the font lacks.
    void Layout(std::string_view text, float height, TextLayout& out) const;

private:
    struct Glyph {
        uint32_t codepoint = 0;
        /// The font's own glyph number, for kerning.
        int index = 0;
        /// Box relative to the pen on the baseline, and advance, in atlas pixels (y up).
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0, advance = 0;
        Vector2 uvMin, uvMax;
        bool visible = false;
    };
    struct Data;

    explicit Font(std::string name);
    bool Bake(std::vector<uint8_t> bytes, std::string& why);
    const Glyph* FindGlyph(uint32_t codepoint) const;
    /// The glyph drawn for a code point: its own, else '?' (warned once per code point).
    const Glyph* GlyphFor(uint32_t codepoint) const;

    std::string name_;
    std::unique_ptr<Data> data_;  // the file and stb_truetype's view of it, kept for kerning
    std::shared_ptr<const Texture2D> atlas_;
    /// By code point, for binary search.
    std::vector<Glyph> glyphs_;
    const Glyph* fallback_ = nullptr;
    float ascent_ = 0, descent_ = 0;
    mutable std::vector<uint32_t> warnedMissing_;
};

}  // namespace engine
