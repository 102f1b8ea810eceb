#pragma once
// A label: text in a TrueType font (the bundled DejaVu Sans Bold unless `font` names another font
// resource), `fontSize` canvas pixels from the font's descent to its ascent, placed in its rectangle
// as `alignment` says (UpperLeft: the first line's top at the rectangle's top-left; MiddleCenter: the
// block of lines centred). Lines break at "\n" only; text wider than the rectangle runs past it.
// A drop shadow (a `shadowColor` with some alpha) draws the glyphs once more under the text,
// `shadowOffset` canvas pixels away, in the same batch; it fades with the text's own alpha.
//
//   {"type": "Text", "fields": {"text": "Level 7", "fontSize": 64, "alignment": "MiddleCenter",
//                               "color": "#FFFFFF", "raycastTarget": false,
//                               "shadowColor": "#00000080", "shadowOffset": [0, -6]}}

#include <memory>
#include <string>
#include <vector>

#include "engine/content/TypeInfo.h"
#include "engine/render/Font.h"
#include "engine/render/TextAnchor.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text final : public Graphic {
public:
    ~Text() override;

    std::string text;
    /// Font resource name (a .ttf below the content folder, named without the extension).
    std::string font = Font::DEFAULT_NAME;
    /// Line height in canvas pixels.
    float fontSize = 40;
    TextAnchor alignment = TextAnchor::UpperLeft;
    /// Colour of the drop shadow; alpha 0 (the default) draws none. A button tints only the text.
    Color shadowColor = Color::Clear();
    /// Where the shadow sits from the text, canvas pixels (y up: the default is just below).
    Vector2 shadowOffset{0, -6};

    /// Width and height of the laid-out text in canvas pixels (widest line × lines × fontSize).
    Vector2 GetPreferredSize() const;

    void Draw(UiDrawList& list, float alpha) const override;

    static void Reflect(TypeInfo<Text>& t) {
        t.Inherit<Graphic>()
            .Field("text", &Text::text)
            .Field("font", &Text::font)
            .Field("fontSize", &Text::fontSize)
            .Field("alignment", &Text::alignment)
            .Field("shadowColor", &Text::shadowColor)
            .Field("shadowOffset", &Text::shadowOffset);
    }

private:
    /// Lays the text out again if the text, font or size changed since the last time.
    void Refresh() const;
    /// Adds the glyph quads of every line, moved by `offset` canvas pixels, in `drawColor`.
    void AddGlyphs(UiDrawList& list, const UiRect& rect, Vector2 offset, Color drawColor) const;

    // The layout, kept while the text stays the same (a steady label allocates nothing).
    mutable std::shared_ptr<const Font> loadedFont_;
    mutable std::string laidText_;
    mutable std::string laidFont_;
    mutable float laidSize_ = -1;
    mutable std::vector<TextLayout> lines_;
    mutable size_t lineCount_ = 0;
};

}  // namespace engine
