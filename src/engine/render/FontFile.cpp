#include "engine/render/FontFile.h"

#include <algorithm>
#include <string_view>
#include <vector>

// Index
// [SECTION] Reading bounded big-endian values
// [SECTION] Glyph outlines (glyf, loca)
// [SECTION] Character map (cmap)
// [SECTION] Kerning (kern, GPOS)
// [SECTION] The whole file

namespace engine {

namespace {

// [SECTION] Reading bounded big-endian values ---------------------------------------------------

/// A range of the file: a table, or a part of one. Every read is checked against it, and every
/// offset is taken as 64 bits so that no sum a hostile file sets up can wrap.
struct Range {
    std::span<const uint8_t> file;
    uint64_t begin = 0;
    uint64_t end = 0;

    bool Has(uint64_t at, uint64_t size) const { return at <= end - begin && size <= end - begin - at; }
    uint16_t U16(uint64_t at) const {
        const uint8_t* p = file.data() + begin + at;
        return static_cast<uint16_t>((p[0] << 8) | p[1]);
    }
    int16_t S16(uint64_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(uint64_t at) const { return (uint32_t{U16(at)} << 16) | U16(at + 2); }
    /// The part from `at`, `size` long; only after Has(at, size).
    Range Sub(uint64_t at, uint64_t size) const { return {file, begin + at, begin + at + size}; }
    /// The part from `at` to the end.
    Range From(uint64_t at) const { return {file, begin + at, end}; }
};

/// A table of the directory, as stb finds it: the first entry with the tag.
struct Tables {
    Range head, hhea, maxp, hmtx, loca, glyf, cmap, kern, gpos;
    bool hasKern = false, hasGpos = false;
};

/// Fails the check: `why` gets the reason, the caller returns false.
bool Refuse(std::string& why, std::string reason) {
    why = std::move(reason);
    return false;
}

// [SECTION] Glyph outlines (glyf, loca) -----------------------------------------------------------

/// Where each glyph's outline lies in glyf, from loca; empty glyphs have begin == end.
struct GlyphSpans {
    std::vector<uint64_t> begin, end;
};

bool ReadLoca(const Tables& t, uint32_t glyphs, bool longOffsets, GlyphSpans& spans, std::string& why) {
    const uint64_t entry = longOffsets ? 4 : 2;
    if (!t.loca.Has(0, (uint64_t{glyphs} + 1) * entry))
        return Refuse(why, "its 'loca' table is shorter than the " + std::to_string(glyphs) + " glyphs of 'maxp'");
    const auto at = [&](uint32_t g) { return longOffsets ? uint64_t{t.loca.U32(g * 4)} : uint64_t{t.loca.U16(g * 2)} * 2; };
    spans.begin.resize(glyphs);
    spans.end.resize(glyphs);
    for (uint32_t g = 0; g < glyphs; ++g) {
        spans.begin[g] = at(g);
        spans.end[g] = at(g + 1);
        if (spans.begin[g] > spans.end[g] || !t.glyf.Has(spans.begin[g], spans.end[g] - spans.begin[g]))
            return Refuse(why, "its 'loca' table points glyph " + std::to_string(g) + " past the end of 'glyf'");
    }
    return true;
}

/// A simple outline (contours > 0) as stb walks it: end points, instructions, flags with their
/// repeats, then the x and y coordinates whose sizes the flags give, all inside the glyph.
bool SimpleOutlineFits(const Range& glyph, int contours) {
    const uint64_t ends = 10;
    if (!glyph.Has(ends, uint64_t(contours) * 2 + 2)) return false;
    uint32_t previous = 0;
    for (int c = 0; c < contours; ++c) {
        const uint32_t last = glyph.U16(ends + uint64_t(c) * 2);
        // Increasing, as stb's walk from contour to contour takes them.
        if (c > 0 && last <= previous) return false;
        previous = last;
    }
    const uint64_t points = uint64_t{previous} + 1;
    uint64_t at = ends + uint64_t(contours) * 2;
    at += 2 + glyph.U16(at);
    std::vector<uint8_t> flags(points);
    for (uint64_t i = 0; i < points;) {
        if (!glyph.Has(at, 1)) return false;
        const uint8_t flag = glyph.file[glyph.begin + at++];
        uint64_t repeat = 1;
        if (flag & 8) {
            if (!glyph.Has(at, 1)) return false;
            repeat += glyph.file[glyph.begin + at++];
        }
        for (; repeat > 0 && i < points; --repeat) flags[i++] = flag;
    }
    uint64_t coordinates = 0;
    for (uint8_t flag : flags) {
        coordinates += (flag & 2) ? 1 : (flag & 16) ? 0 : 2;
        coordinates += (flag & 4) ? 1 : (flag & 32) ? 0 : 2;
    }
    return glyph.Has(at, coordinates);
}

/// A composite outline (contours < 0): its component records inside the glyph, each naming a glyph
/// of the font, which go into `parts`.
bool CompositeFits(const Range& glyph, uint32_t glyphs, std::vector<uint32_t>& parts) {
    uint64_t at = 10;
    for (bool more = true; more;) {
        if (!glyph.Has(at, 4)) return false;
        const uint16_t flags = glyph.U16(at);
        const uint16_t part = glyph.U16(at + 2);
        if (part >= glyphs) return false;
        parts.push_back(part);
        at += 4;
        at += (flags & 1) ? 4 : 2;  // the offsets, as words or bytes
        if (flags & 8) at += 2;  // one scale
        else if (flags & 64) at += 4;  // x and y scales
        else if (flags & 128) at += 8;  // a 2 × 2 matrix
        if (!glyph.Has(0, at)) return false;
        more = flags & 32;
    }
    return true;
}

/// Every outline inside its glyph, and composites neither circular nor deeper than the bound.
bool OutlinesFit(const Tables& t, const GlyphSpans& spans, std::string& why) {
    const uint32_t glyphs = static_cast<uint32_t>(spans.begin.size());
    std::vector<std::vector<uint32_t>> parts(glyphs);
    for (uint32_t g = 0; g < glyphs; ++g) {
        if (spans.begin[g] == spans.end[g]) continue;
        const Range glyph = t.glyf.Sub(spans.begin[g], spans.end[g] - spans.begin[g]);
        const std::string outline = "the outline of glyph " + std::to_string(g);
        if (!glyph.Has(0, 10)) return Refuse(why, outline + " is shorter than its header");
        const int contours = glyph.S16(0);
        const bool fits = contours > 0 ? SimpleOutlineFits(glyph, contours)
                          : contours < 0 ? CompositeFits(glyph, glyphs, parts[g])
                                         : true;
        if (!fits) return Refuse(why, outline + " reaches past its end or names a glyph the font lacks");
    }
    // Depth of each composite, from the parts up; a part still being measured is a cycle.
    enum : uint8_t { Unmeasured, Measuring, Measured };
    std::vector<uint8_t> state(glyphs, Unmeasured);
    std::vector<int> depth(glyphs, 0);
    for (uint32_t top = 0; top < glyphs; ++top) {
        if (state[top] != Unmeasured) continue;
        // (glyph, next part to visit); the stack is bounded by the depth limit.
        std::vector<std::pair<uint32_t, size_t>> stack{{top, 0}};
        state[top] = Measuring;
        while (!stack.empty()) {
            auto& [g, next] = stack.back();
            if (next < parts[g].size()) {
                const uint32_t part = parts[g][next++];
                if (state[part] == Measuring) return Refuse(why, "glyph " + std::to_string(part) + " is made of itself");
                if (state[part] == Unmeasured) {
                    if (stack.size() >= FontFile::MAX_COMPOSITE_DEPTH)
                        return Refuse(why, "glyph " + std::to_string(top) + " nests composite glyphs more than " +
                                               std::to_string(FontFile::MAX_COMPOSITE_DEPTH) + " deep");
                    state[part] = Measuring;
                    stack.push_back({part, 0});
                }
                continue;
            }
            for (uint32_t part : parts[g]) depth[g] = std::max(depth[g], depth[part] + 1);
            if (depth[g] >= FontFile::MAX_COMPOSITE_DEPTH)
                return Refuse(why, "glyph " + std::to_string(g) + " nests composite glyphs more than " +
                                       std::to_string(FontFile::MAX_COMPOSITE_DEPTH) + " deep");
            state[g] = Measured;
            stack.pop_back();
        }
    }
    return true;
}

// [SECTION] Character map (cmap) ------------------------------------------------------------------

/// Format 4, segments of code points: stb's binary search reads where searchRange, entrySelector and
/// rangeShift lead, so they must be the values the segment count gives; each segment's glyphs are
/// computed as stb computes them and must be glyphs of the font.
bool Format4Fits(const Range& map, uint32_t glyphs) {
    if (!map.Has(0, 14)) return false;
    const uint32_t segments = map.U16(6) >> 1;
    if (segments == 0 || !map.Has(0, 16 + uint64_t{segments} * 8)) return false;
    uint32_t range = 1, selector = 0;
    while (range * 2 <= segments) range *= 2, ++selector;
    if ((map.U16(8) >> 1) != range || map.U16(10) != selector || (map.U16(12) >> 1) != segments - range) return false;
    const uint64_t ends = 14, starts = 16 + uint64_t{segments} * 2, deltas = starts + uint64_t{segments} * 2,
                   offsets = deltas + uint64_t{segments} * 2;
    int64_t previousEnd = -1;
    for (uint32_t s = 0; s < segments; ++s) {
        const uint32_t end = map.U16(ends + s * 2), start = map.U16(starts + s * 2);
        // Sorted and apart, which also bounds the walk below to 65 536 code points in all.
        if (int64_t{start} <= previousEnd || start > end) return false;
        previousEnd = end;
        const uint16_t delta = map.U16(deltas + s * 2), offset = map.U16(offsets + s * 2);
        for (uint32_t cp = start; cp <= end; ++cp) {
            uint32_t glyph = 0;
            if (offset == 0) {
                glyph = static_cast<uint16_t>(cp + delta);
            } else {
                const uint64_t at = offsets + s * 2 + offset + uint64_t{cp - start} * 2;
                if (!map.Has(at, 2)) return false;
                glyph = map.U16(at);
            }
            if (glyph >= glyphs) return false;
        }
    }
    return true;
}

/// Formats 12 and 13, groups of code points; the glyphs of each group must be glyphs of the font.
bool Format12Fits(const Range& map, uint32_t glyphs, bool manyToOne) {
    if (!map.Has(0, 16)) return false;
    const uint64_t groups = map.U32(12);
    if (!map.Has(16, groups * 12)) return false;
    for (uint64_t i = 0; i < groups; ++i) {
        const uint64_t first = map.U32(16 + i * 12), last = map.U32(20 + i * 12), glyph = map.U32(24 + i * 12);
        if (first > last) return false;
        if ((manyToOne ? glyph : glyph + (last - first)) >= glyphs) return false;
    }
    return true;
}

bool CmapFits(const Tables& t, uint32_t glyphs, std::string& why) {
    const Range& cmap = t.cmap;
    if (!cmap.Has(0, 4) || !cmap.Has(4, uint64_t{cmap.U16(2)} * 8))
        return Refuse(why, "its 'cmap' table is shorter than its list of encodings");
    // stb takes the last Unicode encoding of the list.
    uint64_t chosen = 0;
    bool found = false;
    for (uint32_t i = 0; i < cmap.U16(2); ++i) {
        const uint64_t record = 4 + uint64_t{i} * 8;
        const uint16_t platform = cmap.U16(record), encoding = cmap.U16(record + 2);
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) {
            chosen = cmap.U32(record + 4);
            found = true;
        }
    }
    if (!found) return Refuse(why, "its 'cmap' table has no Unicode encoding");
    if (!cmap.Has(chosen, 2)) return Refuse(why, "its Unicode character map lies outside the 'cmap' table");
    const Range map = cmap.From(chosen);
    const uint16_t format = map.U16(0);
    bool fits = false;
    switch (format) {
        case 0: fits = map.Has(0, 6) && map.U16(2) >= 6 && map.Has(0, map.U16(2)) &&
                       std::all_of(map.file.begin() + int64_t(map.begin + 6), map.file.begin() + int64_t(map.begin + map.U16(2)),
                                   [&](uint8_t glyph) { return glyph < glyphs; });
            break;
        case 4: fits = Format4Fits(map, glyphs); break;
        case 6:
            fits = map.Has(0, 10) && map.Has(10, uint64_t{map.U16(8)} * 2);
            for (uint32_t i = 0; fits && i < map.U16(8); ++i) fits = map.U16(10 + uint64_t{i} * 2) < glyphs;
            break;
        case 12:
        case 13: fits = Format12Fits(map, glyphs, format == 13); break;
        default: return Refuse(why, "its Unicode character map is of format " + std::to_string(format) +
                                        ", which stb_truetype does not read");
    }
    if (!fits)
        return Refuse(why, "its Unicode character map (format " + std::to_string(format) +
                               ") reaches outside the 'cmap' table or names glyphs the font lacks");
    return true;
}

// [SECTION] Kerning (kern, GPOS) ------------------------------------------------------------------

/// The first kern subtable's pairs, as stb's search reads them.
bool KernFits(const Range& kern) {
    if (!kern.Has(0, 4)) return false;
    if (kern.U16(2) < 1) return true;
    if (!kern.Has(0, 10)) return false;
    if (kern.U16(8) != 1) return true;
    return kern.Has(0, 12) && kern.Has(18, uint64_t{kern.U16(10)} * 6);
}

/// A coverage table as stb reads it; `highest` gets the largest coverage index it can give (-1: none).
bool CoverageFits(const Range& coverage, int64_t& highest) {
    highest = -1;
    if (!coverage.Has(0, 2)) return false;
    const uint16_t format = coverage.U16(0);
    if (format != 1 && format != 2) return true;
    if (!coverage.Has(0, 4)) return false;
    const uint16_t count = coverage.U16(2);
    if (format == 1) {
        highest = int64_t{count} - 1;
        return coverage.Has(4, uint64_t{count} * 2);
    }
    if (!coverage.Has(4, uint64_t{count} * 6)) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint16_t first = coverage.U16(4 + i * 6), last = coverage.U16(6 + i * 6);
        if (first <= last) highest = std::max<int64_t>(highest, int64_t{coverage.U16(8 + i * 6)} + (last - first));
    }
    return true;
}

/// A class definition table as stb reads it.
bool ClassesFit(const Range& classes) {
    if (!classes.Has(0, 2)) return false;
    switch (classes.U16(0)) {
        case 1: return classes.Has(0, 6) && classes.Has(6, uint64_t{classes.U16(4)} * 2);
        case 2: return classes.Has(0, 4) && classes.Has(4, uint64_t{classes.U16(2)} * 6);
        default: return true;
    }
}

/// One pair-adjustment subtable, every offset stb follows from it for any pair of glyphs.
bool PairSubtableFits(const Range& table) {
    if (!table.Has(0, 4) || !table.Has(table.U16(2), 0)) return false;
    int64_t highest = -1;
    if (!CoverageFits(table.From(table.U16(2)), highest)) return false;
    if (highest < 0) return true;
    const uint16_t format = table.U16(0);
    if (format != 1 && format != 2) return true;
    if (!table.Has(0, 8) || table.U16(4) != 4 || table.U16(6) != 0) return true;
    if (format == 1) {
        // The pair set's offset and count are read before the index is compared with the set count.
        if (!table.Has(0, 10) || !table.Has(10, uint64_t(highest + 1) * 2)) return false;
        const uint16_t sets = table.U16(8);
        for (uint64_t i = 0; i <= uint64_t(highest); ++i) {
            const uint16_t set = table.U16(10 + i * 2);
            if (!table.Has(set, 2)) return false;
            if (i < sets && !table.Has(uint64_t{set} + 2, uint64_t{table.U16(set)} * 4)) return false;
        }
        return true;
    }
    if (!table.Has(0, 16)) return false;
    for (uint64_t classes : {uint64_t{table.U16(8)}, uint64_t{table.U16(10)}})
        if (!table.Has(classes, 0) || !ClassesFit(table.From(classes))) return false;
    return table.Has(16, uint64_t{table.U16(12)} * table.U16(14) * 2);
}

bool GposFits(const Range& gpos) {
    if (!gpos.Has(0, 4)) return false;
    if (gpos.U16(0) != 1 || gpos.U16(2) != 0) return true;
    if (!gpos.Has(0, 10) || !gpos.Has(gpos.U16(8), 2)) return false;
    const Range list = gpos.From(gpos.U16(8));
    if (!list.Has(2, uint64_t{list.U16(0)} * 2)) return false;
    for (uint64_t i = 0; i < list.U16(0); ++i) {
        const uint16_t at = list.U16(2 + i * 2);
        if (!list.Has(at, 6)) return false;
        const Range lookup = list.From(at);
        if (lookup.U16(0) != 2) continue;
        const uint16_t subtables = lookup.U16(4);
        if (!lookup.Has(6, uint64_t{subtables} * 2)) return false;
        for (uint64_t s = 0; s < subtables; ++s) {
            const uint16_t offset = lookup.U16(6 + s * 2);
            if (!lookup.Has(offset, 0) || !PairSubtableFits(lookup.From(offset))) return false;
        }
    }
    return true;
}

// [SECTION] The whole file ------------------------------------------------------------------------

bool ReadDirectory(std::span<const uint8_t> bytes, Tables& t, std::string& why) {
    const Range file{bytes, 0, bytes.size()};
    if (!file.Has(0, 12)) return Refuse(why, "it is too short to be a font");
    const uint32_t tag = file.U32(0);
    if (tag == 0x4F54544F /* OTTO */) return Refuse(why, "it holds CFF outlines; only TrueType (glyf) fonts are read");
    if (tag != 0x00010000 && tag != 0x74727565 /* true */) return Refuse(why, "it is not a TrueType font");
    const uint32_t count = file.U16(4);
    if (!file.Has(12, uint64_t{count} * 16)) return Refuse(why, "its table directory reaches past the end of the file");
    struct Wanted {
        const char* name;
        Range* range;
        bool* present;
    };
    bool required[7] = {};
    const Wanted wanted[] = {{"head", &t.head, &required[0]}, {"hhea", &t.hhea, &required[1]},
                             {"maxp", &t.maxp, &required[2]}, {"hmtx", &t.hmtx, &required[3]},
                             {"loca", &t.loca, &required[4]}, {"glyf", &t.glyf, &required[5]},
                             {"cmap", &t.cmap, &required[6]}, {"kern", &t.kern, &t.hasKern},
                             {"GPOS", &t.gpos, &t.hasGpos}};
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t entry = 12 + uint64_t{i} * 16;
        const std::string_view name(reinterpret_cast<const char*>(bytes.data() + entry), 4);
        const uint64_t offset = file.U32(entry + 8), length = file.U32(entry + 12);
        for (const Wanted& w : wanted) {
            if (name != w.name || *w.present) continue;
            if (!file.Has(offset, length))
                return Refuse(why, "its '" + std::string(name) + "' table reaches past the end of the file");
            *w.range = file.Sub(offset, length);
            *w.present = true;
        }
    }
    for (size_t i = 0; i < std::size(required); ++i)
        if (!required[i]) return Refuse(why, "it has no '" + std::string(wanted[i].name) + "' table");
    return true;
}

}  // namespace

bool FontFile::Check(std::span<const uint8_t> bytes, std::string& why) {
    Tables t;
    if (!ReadDirectory(bytes, t, why)) return false;
    if (!t.head.Has(0, 54)) return Refuse(why, "its 'head' table is too short");
    if (!t.hhea.Has(0, 36)) return Refuse(why, "its 'hhea' table is too short");
    if (!t.maxp.Has(0, 6)) return Refuse(why, "its 'maxp' table is too short");
    const uint32_t glyphs = t.maxp.U16(4);
    const uint32_t metrics = t.hhea.U16(34);
    const uint16_t locaFormat = t.head.U16(50);
    if (glyphs == 0) return Refuse(why, "it has no glyphs");
    if (metrics == 0) return Refuse(why, "its 'hhea' table lists no horizontal metrics");
    if (locaFormat > 1) return Refuse(why, "its 'head' table gives an unknown 'loca' format");
    // Glyphs past the long metrics share the last advance and have a side bearing each.
    if (!t.hmtx.Has(0, uint64_t{metrics} * 4 + (glyphs > metrics ? uint64_t{glyphs - metrics} * 2 : 0)))
        return Refuse(why, "its 'hmtx' table is shorter than its glyphs need");
    GlyphSpans spans;
    if (!ReadLoca(t, glyphs, locaFormat == 1, spans, why) || !OutlinesFit(t, spans, why) || !CmapFits(t, glyphs, why))
        return false;
    if (t.hasKern && !KernFits(t.kern)) return Refuse(why, "its 'kern' table reaches past its end");
    if (t.hasGpos && !GposFits(t.gpos)) return Refuse(why, "its 'GPOS' table points outside itself");
    return true;
}

}  // namespace engine
