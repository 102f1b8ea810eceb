#include "engine/render/Font.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "engine/content/Resources.h"
#include "engine/state/WorldLocal.h"
#include "engine/log/Log.h"
#include "engine/render/FontFile.h"

// The one place stb_truetype (and the rectangle packer it bakes atlases with) is compiled. Static, so
// another copy linked in (Dear ImGui carries its own) cannot clash with ours.
#define STB_RECT_PACK_IMPLEMENTATION
#define STBRP_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

/// Blank atlas pixels between glyphs: each quad reaches one pixel past its glyph so bilinear edges are
/// not cut off, and the rest keeps the smaller mipmap levels from bleeding neighbours into each other.
constexpr int ATLAS_PADDING = 4;
constexpr int QUAD_MARGIN = 1;
constexpr uint32_t FALLBACK = '?';
constexpr uint32_t INVALID = 0xFFFD;

/// What the atlas holds, as far as the font has it: the formula signs and other marks a game's labels
/// reach for besides ASCII and Latin-1.
constexpr uint32_t EXTRA_CODEPOINTS[] = {
    0x2212,  // − minus
    0x2013, 0x2014,  // – — dashes
    0x2018, 0x2019, 0x201C, 0x201D,  // ‘ ’ “ ”
    0x2022, 0x2026,  // • …
    0x20AC,  // €
    0x2190, 0x2191, 0x2192, 0x2193,  // ← ↑ → ↓
    0x2605, 0x2713, 0x2714, 0x2715, 0x2716, 0x2764,  // ★ ✓ ✔ ✕ ✖ ❤
};

/// Atlas sizes tried in turn until every glyph fits.
constexpr int ATLAS_SIZES[][2] = {{512, 512}, {1024, 512}, {1024, 1024}, {2048, 1024}, {2048, 2048}};

/// The code point starting at `text[at]`, advancing `at` past it; U+FFFD for a broken sequence (one
/// byte is skipped, so decoding always moves on).
uint32_t NextCodepoint(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    int length = 0;
    uint32_t cp = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07;
    } else {
        ++at;
        return INVALID;
    }
    if (at + static_cast<size_t>(length) > text.size()) {
        ++at;
        return INVALID;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + static_cast<size_t>(i));
        if ((next & 0xC0) != 0x80) {
            ++at;
            return INVALID;
        }
        cp = (cp << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr uint32_t MINIMUM[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < MINIMUM[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++at;
        return INVALID;
    }
    at += static_cast<size_t>(length);
    return cp;
}

std::string CodepointName(uint32_t cp) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

std::unordered_map<std::string, std::shared_ptr<const Font>>& Cache() {
    static WorldLocal<std::unordered_map<std::string, std::shared_ptr<const Font>>> cache;
    return *cache;
}

}  // namespace

struct Font::Data {
    std::vector<uint8_t> bytes;
    stbtt_fontinfo info{};
    /// Font units to atlas pixels.
    float pixelScale = 0;
};

Vector2 TextLayout::AnchorPoint(TextAnchor anchor) const {
    const int column = static_cast<int>(anchor) % 3;
    const int row = static_cast<int>(anchor) / 3;
    const float x = column == 0 ? 0 : column == 1 ? width * 0.5f : width;
    const float y = row == 0 ? ascent : row == 1 ? (ascent + descent) * 0.5f : descent;
    return {x, y};
}

Font::Font(std::string name) : name_(std::move(name)) {}
Font::~Font() = default;

std::shared_ptr<const Font> Font::Load(std::string_view name) {
    std::filesystem::path path;
    std::string why;
    // Keyed by file, so a changed content folder finds its own fonts; a rejected name by itself.
    const std::string key = Resources::Locate(name, ".ttf", path, why) ? path.string() : std::string("?").append(name);
    auto& cache = Cache();
    if (auto found = cache.find(key); found != cache.end()) return found->second;
    std::vector<uint8_t> bytes;
    std::shared_ptr<const Font> font;
    if (!Resources::LoadBytes(name, ".ttf", bytes, why)) {
        Log::Error("font '" + std::string(name) + "': " + why + "; text in it draws nothing");
        font = std::shared_ptr<const Font>(new Font(std::string(name)));
    } else {
        font = FromBytes(std::string(name), std::move(bytes), path.string());
    }
    cache.emplace(key, font);
    return font;
}

std::shared_ptr<const Font> Font::FromBytes(std::string label, std::vector<uint8_t> bytes, const std::string& file) {
    std::shared_ptr<Font> font(new Font(std::move(label)));
    std::string why;
    if (!font->Bake(std::move(bytes), why)) {
        Log::Error("font '" + font->name_ + "'" + (file.empty() ? "" : " (" + file + ")") + ": " + why +
                   "; text in it draws nothing");
        return std::shared_ptr<const Font>(new Font(font->name_));
    }
    return font;
}

void Font::ClearCache() { Cache().clear(); }

bool Font::Bake(std::vector<uint8_t> bytes, std::string& why) {
    auto data = std::make_unique<Data>();
    data->bytes = std::move(bytes);
    const unsigned char* file = data->bytes.data();
    // stb_truetype follows the file's offsets wherever they point; they are checked first.
    if (!FontFile::Check(data->bytes, why)) return false;
    if (!stbtt_InitFont(&data->info, file, 0)) {
        why = "not a TrueType font stb_truetype can read";
        return false;
    }
    const stbtt_fontinfo& info = data->info;
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    if (ascent - descent <= 0) {
        why = "its ascent and descent make no line height";
        return false;
    }
    data->pixelScale = stbtt_ScaleForPixelHeight(&info, static_cast<float>(ATLAS_PIXEL_HEIGHT));

    std::vector<int> codepoints;
    const auto add = [&](uint32_t cp) {
        if (stbtt_FindGlyphIndex(&info, static_cast<int>(cp)) != 0) codepoints.push_back(static_cast<int>(cp));
    };
    for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) add(cp);
    for (uint32_t cp = 0xA0; cp <= 0xFF; ++cp) add(cp);
    for (uint32_t cp : EXTRA_CODEPOINTS) add(cp);
    if (codepoints.empty()) {
        why = "it has none of the characters of printable ASCII";
        return false;
    }

    std::vector<stbtt_packedchar> packed(codepoints.size());
    std::vector<unsigned char> coverage;
    int width = 0, height = 0;
    for (const auto& size : ATLAS_SIZES) {
        coverage.assign(static_cast<size_t>(size[0]) * static_cast<size_t>(size[1]), 0);
        stbtt_pack_context context;
        if (!stbtt_PackBegin(&context, coverage.data(), size[0], size[1], 0, ATLAS_PADDING, nullptr)) continue;
        stbtt_PackSetOversampling(&context, 1, 1);
        stbtt_pack_range range{};
        range.font_size = static_cast<float>(ATLAS_PIXEL_HEIGHT);
        range.array_of_unicode_codepoints = codepoints.data();
        range.num_chars = static_cast<int>(codepoints.size());
        range.chardata_for_range = packed.data();
        const bool fits = stbtt_PackFontRanges(&context, file, 0, &range, 1) != 0;
        stbtt_PackEnd(&context);
        if (fits) {
            width = size[0];
            height = size[1];
            break;
        }
    }
    if (width == 0) {
        why = "its glyphs do not fit the largest atlas";
        return false;
    }

    // stb rasterises top row first; Texture2D and texture coordinates count from the bottom. The
    // coverage is the atlas's alpha as it stands: the letters are white, and tinted where drawn.
    coverage.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    auto atlas = std::make_shared<Texture2D>(Texture2D::Alpha8(width, height, std::move(coverage)));
    atlas->FlipVertically();

    const float w = static_cast<float>(width), h = static_cast<float>(height);
    glyphs_.clear();
    glyphs_.reserve(codepoints.size());
    for (size_t i = 0; i < codepoints.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        Glyph g;
        g.codepoint = static_cast<uint32_t>(codepoints[i]);
        g.index = stbtt_FindGlyphIndex(&info, codepoints[i]);
        g.advance = p.xadvance;
        g.visible = p.x1 > p.x0 && p.y1 > p.y0;
        if (g.visible) {
            const float m = QUAD_MARGIN;
            g.x0 = p.xoff - m;
            g.x1 = p.xoff2 + m;
            g.y0 = -p.yoff2 - m;
            g.y1 = -p.yoff + m;
            g.uvMin = {(p.x0 - m) / w, 1 - (p.y1 + m) / h};
            g.uvMax = {(p.x1 + m) / w, 1 - (p.y0 - m) / h};
        }
        glyphs_.push_back(g);
    }
    std::sort(glyphs_.begin(), glyphs_.end(), [](const Glyph& a, const Glyph& b) { return a.codepoint < b.codepoint; });
    fallback_ = FindGlyph(FALLBACK);

    const float unit = 1.0f / static_cast<float>(ascent - descent);
    ascent_ = static_cast<float>(ascent) * unit;
    descent_ = static_cast<float>(descent) * unit;
    data_ = std::move(data);
    atlas_ = std::move(atlas);
    return true;
}

const Font::Glyph* Font::FindGlyph(uint32_t codepoint) const {
    auto found = std::lower_bound(glyphs_.begin(), glyphs_.end(), codepoint,
                                  [](const Glyph& g, uint32_t cp) { return g.codepoint < cp; });
    return found != glyphs_.end() && found->codepoint == codepoint ? &*found : nullptr;
}

bool Font::HasGlyph(uint32_t codepoint) const { return FindGlyph(codepoint) != nullptr; }

const Font::Glyph* Font::GlyphFor(uint32_t codepoint) const {
    // Control characters have entries in no atlas but would otherwise pass as spaces or boxes.
    if (codepoint >= 0x20) {
        if (const Glyph* glyph = FindGlyph(codepoint)) return glyph;
    }
    if (std::find(warnedMissing_.begin(), warnedMissing_.end(), codepoint) == warnedMissing_.end()) {
        warnedMissing_.push_back(codepoint);
        Log::Warning("font '" + name_ + "' has no glyph for " + CodepointName(codepoint) + "; drawing '?' instead");
    }
    return fallback_;
}

void Font::Layout(std::string_view text, float height, TextLayout& out) const {
    out.quads.clear();
    out.width = 0;
    out.ascent = out.descent = 0;
    if (!IsLoaded()) return;
    out.ascent = ascent_ * height;
    out.descent = descent_ * height;
    const float unit = height / static_cast<float>(ATLAS_PIXEL_HEIGHT);
    float pen = 0;  // atlas pixels
    int previous = 0;
    for (size_t at = 0; at < text.size();) {
        const Glyph* glyph = GlyphFor(NextCodepoint(text, at));
        if (!glyph) continue;
        if (previous) pen += static_cast<float>(stbtt_GetGlyphKernAdvance(&data_->info, previous, glyph->index)) *
                             data_->pixelScale;
        if (glyph->visible)
            out.quads.push_back({{(pen + glyph->x0) * unit, glyph->y0 * unit},
                                 {(pen + glyph->x1) * unit, glyph->y1 * unit},
                                 glyph->uvMin,
                                 glyph->uvMax});
        pen += glyph->advance;
        previous = glyph->index;
    }
    out.width = pen * unit;
}

}  // namespace engine
