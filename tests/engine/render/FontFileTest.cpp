// The check fonts pass before stb_truetype reads them: the shipped font passes, and copies of it with
// one offset or count pointing outside the file (or at a format stb asserts on) are refused with the
// reason, by the check and by the game's font loader alike.

#include "engine/render/FontFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Font.h"

using namespace engine;

namespace {

using Bytes = std::vector<uint8_t>;

// A file that can't be opened gives an empty vector, not an error, which lets a caller treat a
// font as optional.
Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads a big-endian number of up to 4 bytes, the byte order of TrueType files: 01 02 gives
// 0x0102. There is no bounds check, so the offset must lie inside the buffer.
uint32_t Get(const Bytes& b, size_t at, int size) {
    uint32_t v = 0;
    for (int i = 0; i < size; ++i) v = (v << 8) | b[at + i];
    return v;
}

// The reverse of Get: fills from the last byte back, so the lowest byte lands last and bits that
// don't fit in size bytes are dropped.
void Put(Bytes& b, size_t at, int size, uint32_t v) {
    for (int i = size - 1; i >= 0; --i, v >>= 8) b[at + i] = static_cast<uint8_t>(v);
}

/// Where the table directory's entry for `tag` is.
size_t Entry(const Bytes& b, const char* tag) {
    // The table count is at byte 4 and the 16-byte records start at byte 12, each opening with its
    // tag, so the third record is at 44.
    for (size_t i = 0; i < Get(b, 4, 2); ++i)
        if (std::string(reinterpret_cast<const char*>(&b[12 + 16 * i]), 4) == tag) return 12 + 16 * i;
    throw std::runtime_error(std::string("the shipped font has no ") + tag);
}
// A directory record keeps its table's file offset 8 bytes in, after the tag and checksum.
size_t Table(const Bytes& b, const char* tag) { return Get(b, Entry(b, tag) + 8, 4); }

/// Where glyph g's outline starts in the file, and how long it is.
std::pair<size_t, size_t> Glyph(const Bytes& b, uint32_t g) {
    // A 1 here means 4-byte loca entries; otherwise they are 2 bytes and store half the offset, so
    // 0x0100 stands for 512. A glyph's length is the gap to the next entry, which is why loca has
    // one entry more than there are glyphs.
    const bool longOffsets = Get(b, Table(b, "head") + 50, 2) == 1;
    const size_t loca = Table(b, "loca");
    const auto at = [&](uint32_t i) { return longOffsets ? Get(b, loca + 4 * i, 4) : Get(b, loca + 2 * i, 2) * 2; };
    return {Table(b, "glyf") + at(g), at(g + 1) - at(g)};
}

/// The first glyph with an outline of `contours` sign (1: simple, -1: composite) and at least 16 bytes.
uint32_t FirstGlyph(const Bytes& b, int sign) {
    for (uint32_t g = 0; g < Get(b, Table(b, "maxp") + 4, 2); ++g) {
        const auto [at, length] = Glyph(b, g);
        // The contour count is signed: 0xFFFF has to read as -1, the mark of a composite.
        const int contours = static_cast<int16_t>(Get(b, at, 2));
        // Sixteen bytes hold the 10-byte glyph header and the smallest composite record (flags,
        // glyph index, two one-byte arguments), so the damages below can write one without
        // spilling into the next glyph.
        if (length >= 16 && (sign > 0 ? contours > 0 : contours < 0)) return g;
    }
    throw std::runtime_error("the shipped font has no such glyph");
}

/// The cmap encoding record stb picks (the last Unicode one).
size_t UnicodeMap(const Bytes& b) {
    const size_t cmap = Table(b, "cmap");
    size_t chosen = 0;
    for (size_t i = 0; i < Get(b, cmap + 2, 2); ++i) {
        // Records follow cmap's 4-byte header, 8 bytes each: platform, encoding, then the map's
        // offset counted from the start of cmap.
        const size_t record = cmap + 4 + 8 * i;
        const uint32_t platform = Get(b, record, 2), encoding = Get(b, record + 2, 2);
        // A later match overwrites an earlier one, so the last one wins. Platform 0 is Unicode
        // with any encoding; platform 3 is Windows, where 1 and 10 are its Unicode encodings.
        if (platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10))) chosen = record;
    }
    return chosen;
}

// One way to spoil the font: the label names it in failure output, and apply edits a private copy
// of the shipped bytes in place.
struct Damage {
    const char* what;
    std::function<void(Bytes&)> apply;
    /// Part of the reason the check gives.
    std::string reason;
};

class FontFileTest : public ::testing::Test {
protected:
    const Bytes shipped = ReadFile(FR_TEST_SOURCE_DIR "/../content/Fonts/DejaVuSans-Bold.ttf");
};

TEST_F(FontFileTest, TheShippedFontAndTheSystemsPass) {
    std::string why;
    EXPECT_TRUE(FontFile::Check(shipped, why)) << why;
    // The developer overlay's last choice, where the machine has it.
    const Bytes system = ReadFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // Empty means this machine lacks the font, and the check is skipped.
    if (!system.empty()) {
        EXPECT_TRUE(FontFile::Check(system, why)) << why;
    }
}

TEST_F(FontFileTest, AnOffsetOrCountPointingOutsideTheFileIsRefusedWithTheReason) {
    const Damage damages[] = {
        {"cut in half", [](Bytes& b) { b.resize(b.size() / 2); }, "table reaches past the end of the file"},
        {"garbage", [](Bytes& b) { b.assign(4096, 0x5A); }, "it is not a TrueType font"},
        {"CFF outlines", [](Bytes& b) { Put(b, 0, 4, 0x4F54544F); }, "only TrueType (glyf) fonts"},
        {"a table directory longer than the file", [](Bytes& b) { Put(b, 4, 2, 0xFFFF); },
         "its table directory reaches past the end of the file"},
        {"a table past the end", [](Bytes& b) { Put(b, Entry(b, "glyf") + 8, 4, static_cast<uint32_t>(b.size())); },
         "its 'glyf' table reaches past the end of the file"},
        {"no cmap", [](Bytes& b) { b[Entry(b, "cmap")] = 'x'; }, "it has no 'cmap' table"},
        {"more glyphs than the tables hold", [](Bytes& b) { Put(b, Table(b, "maxp") + 4, 2, 0xFFFF); },
         "its 'hmtx' table is shorter than its glyphs need"},
        {"more metrics than hmtx holds", [](Bytes& b) { Put(b, Table(b, "hhea") + 34, 2, 0xFFFF); },
         "its 'hmtx' table is shorter than its glyphs need"},
        {"no metrics", [](Bytes& b) { Put(b, Table(b, "hhea") + 34, 2, 0); }, "lists no horizontal metrics"},
        {"an unknown loca format", [](Bytes& b) { Put(b, Table(b, "head") + 50, 2, 7); }, "unknown 'loca' format"},
        {"a loca entry past glyf",
         [](Bytes& b) {
             const bool longOffsets = Get(b, Table(b, "head") + 50, 2) == 1;
             // With n glyphs the entries run from 0 to n, so index n is the closing one, which
             // bounds the last glyph's outline.
             const size_t last = Table(b, "loca") + (longOffsets ? 4 : 2) * Get(b, Table(b, "maxp") + 4, 2);
             longOffsets ? Put(b, last, 4, 0x7FFFFFFF) : Put(b, last, 2, 0xFFFF);
         },
         "past the end of 'glyf'"},
        {"a simple outline with more points than bytes",
         [](Bytes& b) {
             const auto [at, length] = Glyph(b, FirstGlyph(b, 1));
             // After the 10-byte header comes one 2-byte entry per contour giving its last point's
             // index. With 3 contours the last entry is at byte 14, and 0xFFFE there claims 65535
             // points.
             Put(b, at + 10 + 2 * (Get(b, at, 2) - 1), 2, 0xFFFE);
         },
         "reaches past its end or names a glyph the font lacks"},
        {"a composite made of itself",
         [](Bytes& b) {
             // A simple glyph will do, since its header and first bytes are overwritten to turn it
             // into a composite.
             const uint32_t g = FirstGlyph(b, 1);
             const size_t at = Glyph(b, g).first;
             Put(b, at, 2, 0xFFFF);  // one composite record: no flags, no more, glyph g itself
             Put(b, at + 10, 2, 0);
             Put(b, at + 12, 2, g);
         },
         "is made of itself"},
        {"a composite naming a glyph the font lacks",
         [](Bytes& b) { Put(b, Glyph(b, FirstGlyph(b, -1)).first + 12, 2, 0xFFFF); }, "names a glyph the font lacks"},
        {"a character map outside cmap", [](Bytes& b) { Put(b, UnicodeMap(b) + 4, 4, 0x7FFFFFF0); },
         "its Unicode character map lies outside the 'cmap' table"},
        {"a character map format stb asserts on",
         [](Bytes& b) { Put(b, Table(b, "cmap") + Get(b, UnicodeMap(b) + 4, 4), 2, 2); }, "of format 2"},
        {"more groups than the character map holds",
         [](Bytes& b) {
             const size_t map = Table(b, "cmap") + Get(b, UnicodeMap(b) + 4, 4);
             // The group count sits at byte 12 only in format 12, so the edit below would hit
             // something else in another format.
             ASSERT_EQ(Get(b, map, 2), 12u) << "the shipped font's Unicode map has groups";
             // 268,435,456 groups of 12 bytes each come to about 3.2 GB, far beyond the table.
             Put(b, map + 12, 4, 0x10000000);
         },
         "reaches outside the 'cmap' table or names glyphs the font lacks"},
        {"a group mapping to glyphs the font lacks",
         [](Bytes& b) { Put(b, Table(b, "cmap") + Get(b, UnicodeMap(b) + 4, 4) + 24, 4, 0xFFFFFF); },
         "names glyphs the font lacks"},
        {"a segment search that reads past the segments",
         [](Bytes& b) {
             // Pointed at the format-4 map the font carries too (for older systems).
             const size_t cmap = Table(b, "cmap");
             size_t map = 0;
             // Stops at the first format-4 map; a map still at 0 means none was found, which the
             // assertion below catches.
             for (size_t i = 0; i < Get(b, cmap + 2, 2) && !map; ++i)
                 if (Get(b, cmap + Get(b, cmap + 8 + 8 * i, 4), 2) == 4) map = cmap + Get(b, cmap + 8 + 8 * i, 4);
             ASSERT_NE(map, 0u);
             // The record stb picks must lead to this map, or the damage would sit in a map that
             // isn't looked at. Offsets in records count from cmap, hence the subtraction.
             Put(b, UnicodeMap(b) + 4, 4, static_cast<uint32_t>(map - cmap));
             Put(b, map + 12, 2, 0xFFFE);  // rangeShift
         },
         "(format 4) reaches outside the 'cmap' table or names glyphs the font lacks"},
        {"more kerning pairs than kern holds", [](Bytes& b) { Put(b, Table(b, "kern") + 10, 2, 0xFFFF); },
         "its 'kern' table reaches past its end"},
        {"a GPOS lookup list outside GPOS", [](Bytes& b) { Put(b, Table(b, "GPOS") + 8, 2, 0xFFFF); },
         "its 'GPOS' table points outside itself"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        // A fresh copy for each damage, so they never add up and each reason belongs to one fault
        // alone.
        Bytes bytes = shipped;
        damage.apply(bytes);
        std::string why;
        EXPECT_FALSE(FontFile::Check(bytes, why));
        // Only part of the reason is compared, leaving room for details such as table names or
        // glyph numbers around it.
        EXPECT_NE(why.find(damage.reason), std::string::npos) << why;

        // The game's loader turns it away the same way, naming the file.
        LogCapture capture;
        // A refused font still comes back as an object, one that reports itself as not loaded.
        EXPECT_FALSE(Font::FromBytes("Fonts/Damaged", bytes, "content/Fonts/Damaged.ttf")->IsLoaded());
        EXPECT_EQ(capture.CountLevel(LogLevel::Error), 1u);
        // Compares with the whole reason Check gave, so the loader has to pass it on word for word
        // after the font's name and path.
        EXPECT_TRUE(capture.Contains(LogLevel::Error, "font 'Fonts/Damaged' (content/Fonts/Damaged.ttf): " + why));
    }
}

}  // namespace
