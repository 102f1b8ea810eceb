/*
 * Lays a label's text out line by line and turns the glyphs into quads for the UI draw list.
 * Measuring and drawing share one cached layout, which Refresh rebuilds only when the text, font
 * name or size differs from the last one laid out. Both therefore call Refresh before they read
 * the lines. Drawing then places each line in the rectangle by the alignment, first for the
 * shadow, then for the text.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <string_view>

#include "engine/ui/RectTransform.h"

namespace engine {

Text::~Text() = default;

void Text::Refresh() const {
    if (!loadedFont_ || laidFont_ != font) {
        loadedFont_ = Font::Load(font);
        laidFont_ = font;
        // Glyph quads of the old font are useless with the new atlas, so this makes the size test
        // below fail for a normal font size even when the text is unchanged.
        laidSize_ = -1;
    }
    if (laidSize_ == fontSize && laidText_ == text) return;
    laidText_ = text;
    laidSize_ = fontSize;
    lineCount_ = 0;
    const float size = std::max(fontSize, 0.0f);
    std::string_view rest = text;
    while (true) {
        const size_t end = rest.find('\n');
        // The vector grows but does not shrink: going from three lines to one keeps the spare
        // layouts for reuse, so loops must stop at lineCount_, not lines_.size().
        if (lines_.size() <= lineCount_) lines_.emplace_back();
        loadedFont_->Layout(rest.substr(0, end), size, lines_[lineCount_++]);
        // Testing for the end after the layout gives empty text one empty line, and "a\n" two
        // lines.
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
}

Vector2 Text::GetPreferredSize() const {
    Refresh();
    float width = 0;
    for (size_t i = 0; i < lineCount_; ++i) width = std::max(width, lines_[i].width);
    return {width, static_cast<float>(lineCount_) * std::max(fontSize, 0.0f)};
}

void Text::Draw(UiDrawList& list, float alpha) const {
    const RectTransform* rectTransform = GetRectTransform();
    if (!rectTransform || text.empty() || fontSize <= 0) return;
    Refresh();
    if (!loadedFont_->IsLoaded()) return;
    const UiRect rect = rectTransform->GetRect();
    const Color drawColor = GetDrawColor(alpha);
    if (shadowColor.a > 0) {
        // The shadow fades with the text (its colour's alpha, a button's tint, the groups above), so a
        // label fading out does not leave its shadow behind.
        Color shade = shadowColor;
        shade.a *= drawColor.a;
        AddGlyphs(list, rect, shadowOffset, shade);
    }
    AddGlyphs(list, rect, {0, 0}, drawColor);
}

void Text::AddGlyphs(UiDrawList& list, const UiRect& rect, Vector2 offset, Color drawColor) const {
    // Relies on TextAnchor running row by row from the top, three to a row: value 5 gives column 2
    // and row 1, right-aligned and vertically centred.
    const int column = static_cast<int>(alignment) % 3;
    const int row = static_cast<int>(alignment) / 3;
    const float blockHeight = static_cast<float>(lineCount_) * fontSize;
    // The top of the block of lines.
    const float top = row == 0 ? rect.YMax() : row == 1 ? rect.y + (rect.height + blockHeight) * 0.5f : rect.y + blockHeight;
    UiTexture texture;
    texture.kind = UiTexture::Kind::Memory;
    texture.picture = loadedFont_->GetAtlas();
    for (size_t i = 0; i < lineCount_; ++i) {
        const TextLayout& line = lines_[i];
        const float baseline = top - static_cast<float>(i) * fontSize - line.ascent + offset.y;
        const float left = offset.x + (column == 0   ? rect.x
                                       : column == 1 ? rect.x + (rect.width - line.width) * 0.5f
                                                     : rect.XMax() - line.width);
        for (const TextQuad& q : line.quads) {
            const UiRect local = UiRect::MinMax({left + q.min.x, baseline + q.min.y}, {left + q.max.x, baseline + q.max.y});
            AddLocalQuad(list, local, UiRect::MinMax(q.uvMin, q.uvMax), drawColor, texture);
        }
    }
}

}  // namespace engine
