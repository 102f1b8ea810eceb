/*
 * Uploads pictures through GlTexture and compares the mipmap levels the GL texture then holds,
 * byte for byte, with a reference. In three tests the reference is a second texture filled by
 * glTexImage2D and glGenerateMipmap; in the test of left-out levels it is a full upload of the
 * same picture. Readback goes through GL_TEXTURE_2D, so whichever texture is bound at that moment
 * is the one measured, and the order of binds matters throughout. Pictures come from a generated
 * pattern, shipped PNG files and the default font's atlas.
 */
#include "engine/render/gl/GlTexture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/render/Font.h"
#include "engine/render/Png.h"
#include "engine/render/Texture2D.h"
#include "support/OffscreenGlTest.h"
#include "support/TestWorld.h"

namespace {

using namespace engine;

class GlTextureTest : public testsupport::OffscreenGlTest<16, 16> {
protected:
    /// Level `level` of the bound texture, RGBA bytes (empty past the last level).
    static std::vector<uint8_t> ReadLevel(int level, int& width, int& height) {
        // Past the last level GL reports a size of 0 × 0, which leaves the vector empty and skips
        // the read. Callers use that zero width to see where a chain ends.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        std::vector<uint8_t> bytes(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // RGBA rows are multiples of four bytes anyway, but this setting stays in the context, and
        // the font test's one-channel read depends on it: with GL's default of 4, a row of a
        // 2-texel-wide level would be padded to 4 bytes.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (!bytes.empty()) glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }

    /// Every level of our upload against the driver's own glGenerateMipmap of the same picture: the
    /// same sizes down to 1 × 1 and the same texels, to the bit (a screenshot then cannot tell them apart).
    static void ExpectLevelsLikeTheDrivers(const Texture2D& picture, const std::string& what) {
        GlTexture ours;
        ours.Upload(picture);
        GLuint theirs = 0;
        glGenTextures(1, &theirs);
        glBindTexture(GL_TEXTURE_2D, theirs);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.Width(), picture.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.Data());
        glGenerateMipmap(GL_TEXTURE_2D);
        int levels = 0;
        // Walks both chains together until the 1 × 1 level. If our chain is shorter, the size
        // check fails at the first level it lacks, because ours reads 0 there. An ASSERT leaves
        // this helper but not the calling test, so a caller's loop goes on to its next picture.
        for (int level = 0;; ++level) {
            int w = 0, h = 0, ourW = 0, ourH = 0;
            glBindTexture(GL_TEXTURE_2D, theirs);
            const std::vector<uint8_t> expected = ReadLevel(level, w, h);
            glBindTexture(GL_TEXTURE_2D, ours.Id());
            const std::vector<uint8_t> got = ReadLevel(level, ourW, ourH);
            ASSERT_EQ(ourW, w) << what << " level " << level;
            ASSERT_EQ(ourH, h) << what << " level " << level;
            // Also keeps got[at] below in range: from here on the level has at least one texel,
            // even when no byte differs and `at` stays 0.
            if (w == 0) break;
            int worst = 0;
            size_t at = 0;
            for (size_t i = 0; i < got.size(); ++i) {
                // Both bytes are promoted to int before the subtraction, so 10 against 12 gives -2
                // and a step of 2 instead of wrapping. The first byte with the largest step is the
                // one reported.
                const int step = std::abs(got[i] - expected[i]);
                if (step > worst) worst = step, at = i;
            }
            EXPECT_EQ(worst, 0) << what << " level " << level << " (" << w << "×" << h << "), byte " << at << ": "
                                << int(got[at]) << " where the driver has " << int(expected[at]);
            levels = level + 1;
            if (w == 1 && h == 1) break;
        }
        EXPECT_GT(levels, 0) << what;
        glDeleteTextures(1, &theirs);
    }
};

TEST_F(GlTextureTest, MipmapsMatchTheDriversForEvenOddAndThinSizes) {
    // A hard pattern (noise and sharp edges), where any wrong tap or weight shows.
    struct Case {
        int width, height;
    };
    // Odd sizes round down when halved: 5 × 3 goes to 2 × 1 and then 1 × 1. 1 × 6 and 7 × 1 shrink
    // along one axis while the other stays at 1, 64 × 20 meets an odd height at 16 × 5, and 1 × 1
    // has no level to compute.
    for (const Case& c : {Case{8, 8}, Case{5, 3}, Case{1, 6}, Case{7, 1}, Case{64, 20}, Case{1, 1}}) {
        Texture2D picture(c.width, c.height);
        uint32_t state = 12345;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Unsigned overflow wraps by definition, and the state restarts for each size, so
                // a failing picture is the same on every run. The top byte is taken because the
                // low bits of such a generator repeat after short periods.
                state = state * 1664525u + 1013904223u;
                const uint8_t noise = static_cast<uint8_t>(state >> 24);
                // Each channel gets its own pattern: a checkerboard in red, noise in green, a ramp
                // in blue that wraps past 255 (x = 7 gives 259, stored as 3), and the inverse of
                // the noise in alpha. Swapped channels would therefore show.
                picture.SetPixel(x, y, Color32((x + y) % 2 ? 255 : 0, noise, static_cast<uint8_t>(x * 37), 255 - noise));
            }
        ExpectLevelsLikeTheDrivers(picture, std::to_string(c.width) + "×" + std::to_string(c.height));
    }
}

TEST_F(GlTextureTest, TheShippedPicturesMipmapsMatchTheDrivers) {
    // Every size the content holds: the square sprites, the 512 × 640 skin previews (which go through
    // an odd 4 × 5 level), the thin stripes.
    test::TestWorld world;
    for (const char* name : {"UI/Gem", "Skins/Preview/Berry", "Skins/Textures/BeeStripes"}) {
        std::filesystem::path path;
        std::string why;
        ASSERT_TRUE(Resources::Locate(name, ".png", path, why)) << why;
        std::optional<Texture2D> picture = Png::Read(path, &why);
        ASSERT_TRUE(picture) << name << ": " << why;
        ExpectLevelsLikeTheDrivers(*picture, name);
    }
}

TEST_F(GlTextureTest, LeavingOutTopLevelsKeepsTheChainBelowThemToTheBit) {
    // The shipped skin preview's chain from level n down, against the whole chain's own levels n and
    // below; past its last halving only the 1 × 1 level is left.
    Resources::SetRoot(FR_TEST_SOURCE_DIR "/../content");
    std::filesystem::path path;
    std::string why;
    ASSERT_TRUE(Resources::Locate("Skins/Preview/Bee", ".png", path, why)) << why;
    std::optional<Texture2D> picture = Png::Read(path, &why);
    ASSERT_TRUE(picture) << why;
    GlTexture whole;
    whole.Upload(*picture);
    for (int leaveOut : {1, 2, 9, 40}) {
        SCOPED_TRACE(leaveOut);
        GlTexture part;
        part.Upload(*picture, leaveOut);
        // Starts at -1 so that a query that writes nothing cannot pass for the 0 expected when
        // nine levels are left out. The query reads the bound texture, so it relies on Upload
        // leaving its own texture bound.
        GLint maxLevel = -1;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        // Leaving out 2 gives a top level of 128 × 160, a last level of 7, and level 0 matching
        // the whole chain's level 2. Leaving out 40 is clamped to 9, so a single 1 × 1 level
        // remains.
        const int kept = std::min(leaveOut, 9);  // 512 × 640 halves nine times, to 1 × 1
        EXPECT_EQ(maxLevel, 9 - kept);
        for (int level = 0; level <= 9 - kept; ++level) {
            int w = 0, h = 0, wholeW = 0, wholeH = 0;
            glBindTexture(GL_TEXTURE_2D, part.Id());
            const std::vector<uint8_t> got = ReadLevel(level, w, h);
            glBindTexture(GL_TEXTURE_2D, whole.Id());
            const std::vector<uint8_t> expected = ReadLevel(level + kept, wholeW, wholeH);
            ASSERT_EQ(w, wholeW) << "level " << level;
            ASSERT_EQ(h, wholeH) << "level " << level;
            EXPECT_TRUE(got == expected) << "level " << level << " (" << w << "×" << h << ")";
        }
    }
    Resources::SetRoot("content");
}

TEST_F(GlTextureTest, TheShippedFontsAtlasIsOneChannelReadAsWhiteWithItsCoverageAtEveryLevel) {
    // Each level's one channel against the alpha of the white RGBA picture it stands for, mipmapped by
    // the driver, and the remap that makes sampling read it as that picture.
    Resources::SetRoot(FR_TEST_SOURCE_DIR "/../content");
    // Cleared after the root is set and before the load, so that a font cached under another root
    // is not the one tested.
    Font::ClearCache();
    const std::shared_ptr<const Font> font = Font::Load(Font::DEFAULT_NAME);
    ASSERT_TRUE(font && font->IsLoaded());
    const Texture2D& atlas = *font->GetAtlas();
    ASSERT_EQ(atlas.GetFormat(), Texture2D::Format::Alpha8);
    Texture2D white(atlas.Width(), atlas.Height());
    for (int y = 0; y < atlas.Height(); ++y)
        for (int x = 0; x < atlas.Width(); ++x) white.SetPixel(x, y, atlas.GetPixel(x, y));

    GlTexture ours;
    ours.Upload(atlas);
    GLint swizzle[4] = {};
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    // The order is red, green, blue, alpha: a stored coverage of 128 is sampled as (1, 1, 1,
    // 128/255). The swizzle affects sampling but not glGetTexImage, so the levels below still read
    // back as raw coverage through GL_RED.
    EXPECT_EQ(std::vector<GLint>(swizzle, swizzle + 4), (std::vector<GLint>{GL_ONE, GL_ONE, GL_ONE, GL_RED}));
    GLuint theirs = 0;
    glGenTextures(1, &theirs);
    glBindTexture(GL_TEXTURE_2D, theirs);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, white.Width(), white.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, white.Data());
    glGenerateMipmap(GL_TEXTURE_2D);
    for (int level = 0;; ++level) {
        int w = 0, h = 0, ourW = 0, ourH = 0;
        // Expects the driver's texture to be bound: the setup above leaves it so for level 0, and
        // the rebind at the end of each pass does so for the next.
        const std::vector<uint8_t> expected = ReadLevel(level, w, h);
        glBindTexture(GL_TEXTURE_2D, ours.Id());
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &ourW);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &ourH);
        GLint internal = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &internal);
        ASSERT_EQ(ourW, w) << "level " << level;
        ASSERT_EQ(ourH, h) << "level " << level;
        EXPECT_EQ(internal, GL_R8) << "level " << level;
        std::vector<uint8_t> got(static_cast<size_t>(w) * static_cast<size_t>(h));
        glGetTexImage(GL_TEXTURE_2D, level, GL_RED, GL_UNSIGNED_BYTE, got.data());
        size_t wrong = 0;
        // Our texture has one byte per texel and the reference four, with alpha last: texel 5 is
        // compared with byte 23.
        for (size_t i = 0; i < got.size(); ++i) wrong += got[i] != expected[i * 4 + 3];
        EXPECT_EQ(wrong, 0u) << "level " << level << " (" << w << "×" << h << ")";
        glBindTexture(GL_TEXTURE_2D, theirs);
        if (w == 1 && h == 1) break;
    }
    glDeleteTextures(1, &theirs);
    Font::ClearCache();
    Resources::SetRoot("content");
}

}  // namespace
