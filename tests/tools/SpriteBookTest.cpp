// The screen UI's sprites: every name the screens use has a recipe, icons keep clear margins, the
// sliced ones stretch without seams, white ones tint cleanly, and content/UI holds what the recipes
// paint now.

#include "paint/SpriteBook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Png.h"

using paint::Picture;
using paint::SpriteBook;

namespace {

/// The sprite names the screens draw ("UI/<name>").
const std::vector<std::string> SCREEN_SPRITES = {
    "RoundRect", "Pill",  "Circle", "Ring", "Glow",  "Star",  "Gem",     "Lock",   "Check", "Close", "ArrowLeft",
    "ArrowRight", "Gear", "Hand",   "Bag",  "Sound", "Music", "Vibrate", "Replay", "Video", "Shine",
};

constexpr int N = SpriteBook::SIZE;

/// Each recipe painted once for the suite, as the bytes a file would hold (top row first).
const std::map<std::string, std::vector<uint8_t>>& Painted() {
    static const std::map<std::string, std::vector<uint8_t>> sprites = [] {
        std::map<std::string, std::vector<uint8_t>> out;
        for (const SpriteBook::Recipe& recipe : SpriteBook::All()) {
            const Picture picture = recipe.paint();
            EXPECT_EQ(picture.Width(), N) << recipe.name;
            EXPECT_EQ(picture.Height(), N) << recipe.name;
            out[recipe.name] = picture.ToRgba8();
        }
        return out;
    }();
    return sprites;
}

/// Pixel (x, y) of a painted sprite, y down from the top as in the file.
const uint8_t* At(const std::vector<uint8_t>& rgba, int x, int y) {
    return &rgba[(static_cast<size_t>(y) * N + static_cast<size_t>(x)) * 4];
}

TEST(SpriteBookTest, EveryScreenSpriteHasOneRecipe) {
    std::map<std::string, int> names;
    for (const SpriteBook::Recipe& recipe : SpriteBook::All()) ++names[recipe.name];
    for (const std::string& name : SCREEN_SPRITES) {
        EXPECT_EQ(names[name], 1) << name;
        ASSERT_NE(SpriteBook::Find(name), nullptr) << name;
    }
    EXPECT_EQ(names.size(), SCREEN_SPRITES.size());
    EXPECT_EQ(SpriteBook::Find("NoSuchSprite"), nullptr);
    EXPECT_EQ(SpriteBook::Find("RoundRect")->sliceBorder, 40);
    EXPECT_EQ(SpriteBook::Find("Pill")->sliceBorder, 64);
}

TEST(SpriteBookTest, IconsKeepAClearMarginAndShowSomethingInside) {
    for (const SpriteBook::Recipe& recipe : SpriteBook::All()) {
        if (recipe.sliceBorder > 0) continue;
        SCOPED_TRACE(recipe.name);
        const std::vector<uint8_t>& rgba = Painted().at(recipe.name);
        int opaque = 0;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                const uint8_t alpha = At(rgba, x, y)[3];
                const bool margin = std::min({x, y, N - 1 - x, N - 1 - y}) < SpriteBook::MARGIN;
                if (margin) {
                    ASSERT_EQ(alpha, 0) << "pixel " << x << ", " << y << " from the top-left";
                }
                opaque += alpha == 255 ? 1 : 0;
            }
        // Even the soft glow has a solid heart; a bold icon covers a fair share of its square.
        EXPECT_GT(opaque, recipe.name == "Glow" || recipe.name == "Shine" ? 10 : N * N / 16);
    }
}

TEST(SpriteBookTest, SlicedSpritesStretchWithoutSeamsAndRoundTheirCorners) {
    for (const SpriteBook::Recipe& recipe : SpriteBook::All()) {
        if (recipe.sliceBorder == 0) continue;
        SCOPED_TRACE(recipe.name);
        const std::vector<uint8_t>& rgba = Painted().at(recipe.name);
        const int border = recipe.sliceBorder;
        // The middle part's pixels, from the first past the left border to the last before the right
        // one (the pill's middle is the line between its two middle pixels): all columns the same and
        // all rows the same, so the stretched parts repeat them without a seam.
        const int first = std::min(border, N - 1 - border), last = std::max(border, N - 1 - border);
        for (int x = first; x <= last; ++x)
            for (int y = 0; y < N; ++y) ASSERT_EQ(At(rgba, x, y)[3], At(rgba, first, y)[3]) << "column " << x << " row " << y;
        for (int y = first; y <= last; ++y)
            for (int x = 0; x < N; ++x) ASSERT_EQ(At(rgba, x, y)[3], At(rgba, x, first)[3]) << "row " << y << " column " << x;
        // Solid up to the sides at their middles, with an anti-aliased rim; clear in the corners.
        EXPECT_EQ(At(rgba, N / 2, N / 2)[3], 255);
        EXPECT_EQ(At(rgba, 1, N / 2)[3], 255);
        EXPECT_GT(At(rgba, 0, N / 2)[3], 64);
        EXPECT_LT(At(rgba, 0, N / 2)[3], 255);
        EXPECT_EQ(At(rgba, 0, 0)[3], 0);
        EXPECT_EQ(At(rgba, N - 1, N - 1)[3], 0);
        // The rounding fits inside the border: the border's own row and column are solid near the side.
        EXPECT_EQ(At(rgba, border, 2)[3], 255);
        EXPECT_EQ(At(rgba, 2, border)[3], 255);
    }
}

TEST(SpriteBookTest, WhiteSpritesAreWhiteEverywhereAndTheGemIsCyan) {
    for (const SpriteBook::Recipe& recipe : SpriteBook::All()) {
        if (!recipe.white) continue;
        SCOPED_TRACE(recipe.name);
        const std::vector<uint8_t>& rgba = Painted().at(recipe.name);
        for (size_t i = 0; i < rgba.size(); i += 4)
            ASSERT_TRUE(rgba[i] == 255 && rgba[i + 1] == 255 && rgba[i + 2] == 255) << "pixel " << i / 4;
    }
    ASSERT_NE(SpriteBook::Find("Gem"), nullptr);
    EXPECT_FALSE(SpriteBook::Find("Gem")->white);
    const std::vector<uint8_t>& gem = Painted().at("Gem");
    const uint8_t* table = At(gem, 70, 128 - 90);  // the top facet, below the glint
    EXPECT_GT(table[0], 170);
    EXPECT_GT(table[2], 240);
    EXPECT_EQ(table[3], 255);
    const uint8_t* pavilion = At(gem, 64, 128 - 50);
    EXPECT_GT(pavilion[2], pavilion[0] + 120) << "blue well above red";
    EXPECT_GT(pavilion[1], pavilion[0] + 80) << "and green: cyan";
    EXPECT_LT(table[0] + table[1] + table[2], 3 * 255) << "light, not white";
}

TEST(SpriteBookTest, ContentHoldsWhatTheRecipesPaint) {
    const std::filesystem::path folder = std::filesystem::path(FR_DEFAULT_CONTENT_DIR) / "UI";
    for (const auto& [name, rgba] : Painted()) {
        SCOPED_TRACE(name);
        std::string why;
        std::optional<engine::Texture2D> file = engine::Png::Read(folder / (name + ".png"), &why);
        ASSERT_TRUE(file) << "content/UI/" << name << ".png: " << why << "; run tools/make-sprites";
        ASSERT_EQ(file->Width(), N);
        ASSERT_EQ(file->Height(), N);
        file->FlipVertically();  // to the file's top-row-first order
        // A step of leeway for another machine's maths library.
        int worst = 0;
        for (size_t i = 0; i < rgba.size(); ++i) worst = std::max(worst, std::abs(file->Data()[i] - rgba[i]));
        EXPECT_LE(worst, 1) << "out of date: run tools/make-sprites";
    }
}

}  // namespace
