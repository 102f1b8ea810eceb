#include "engine/render/Png.h"

#include <gtest/gtest.h>
#include <unistd.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/log/Log.h"

// Declarations only: the engine compiles the codec (Png.cpp).
#include <stb/stb_image.h>

namespace fs = std::filesystem;
using engine::Color32;
using engine::Png;
using engine::Texture2D;

namespace {

TEST(PngTest, EncodeThenDecodeKeepsEveryPixelAndWhichRowIsAtTheBottom) {
    // Odd sizes and a distinct colour per pixel, so a swapped row, column or channel would show.
    Texture2D picture(3, 5);
    // Every channel stays within a byte: the far corner, x = 2 and y = 4, is (160, 200, 194, 95).
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            picture.SetPixel(x, y, Color32(static_cast<uint8_t>(x * 80), static_cast<uint8_t>(y * 50),
                                           static_cast<uint8_t>(200 - x - y), static_cast<uint8_t>(255 - y * 40)));
    std::vector<uint8_t> bytes = Png::Encode(picture);
    ASSERT_GT(bytes.size(), 8u);
    // A PNG begins with the byte 0x89 followed by the letters PNG.
    EXPECT_EQ(bytes[1], 'P');
    std::optional<Texture2D> back = Png::Decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 3);
    EXPECT_EQ(back->Height(), 5);
    EXPECT_EQ(back->GetPixels(), picture.GetPixels());
}

TEST(PngTest, AnAlphaOnlyPictureIsWrittenAsAGreyPictureOfItsCoverageRowsInPlace) {
    // One byte a pixel: a stride of four would read past the rows or interleave them.
    std::vector<uint8_t> coverage(3 * 5);
    for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = static_cast<uint8_t>(i * 17);
    const Texture2D atlas = Texture2D::Alpha8(3, 5, coverage);
    std::optional<Texture2D> back = Png::Decode(Png::Encode(atlas));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->Width(), 3);
    ASSERT_EQ(back->Height(), 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x) {
            const uint8_t v = coverage[static_cast<size_t>(y * 3 + x)];
            EXPECT_EQ(back->GetPixel(x, y), Color32(v, v, v, 255)) << x << "," << y;
        }
}

TEST(PngTest, FilesHoldTheTopRowFirst) {
    // What other programs see: read back with stb_image itself, which keeps the file's row order.
    Texture2D picture(1, 2);
    picture.SetPixel(0, 0, {0, 0, 255, 255});  // bottom: blue
    picture.SetPixel(0, 1, {255, 0, 0, 255});  // top: red
    std::vector<uint8_t> bytes = Png::Encode(picture);
    int width = 0, height = 0, channels = 0;
    stbi_uc* raw = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 2);
    // Four bytes a pixel were asked for, so 0 to 2 are the first row's colour and 4 to 6 the
    // second's; the alphas at 3 and 7 are skipped.
    EXPECT_EQ((std::vector<int>{raw[0], raw[1], raw[2], raw[4], raw[5], raw[6]}), (std::vector<int>{255, 0, 0, 0, 0, 255}));
    stbi_image_free(raw);
}

TEST(PngTest, BadInputFailsWithAReason) {
    std::string why;
    const uint8_t garbage[] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(Png::Decode(garbage, &why));
    EXPECT_NE(why.find("not a picture"), std::string::npos) << why;

    std::string pattern = (fs::temp_directory_path() / "fr-png-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the path is only usable after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    EXPECT_FALSE(Png::Read(folder / "missing.png", &why));
    EXPECT_EQ(why, "cannot open the file");

    engine::LogCapture capture;
    // Write does not create the missing parent folder; it fails and logs.
    EXPECT_FALSE(Png::Write(folder / "no" / "such.png", Texture2D(2, 2)));
    EXPECT_FALSE(Png::Write(folder / "empty.png", Texture2D()));
    EXPECT_EQ(capture.CountLevel(engine::LogLevel::Error), 2u);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "such.png"));
    EXPECT_FALSE(fs::exists(folder / "empty.png"));
    fs::remove_all(folder);
}

TEST(PngTest, APictureLargerThanTheCapIsRefusedFromItsHeaderBeforeItIsDecoded) {
    // A small PNG whose header is made to claim a larger size: decoding it would first allocate
    // width × height × 4 bytes (a gigabyte at 16000 × 16000).
    const std::vector<uint8_t> small = Png::Encode(Texture2D(3, 2));
    const auto claiming = [&](uint32_t width, uint32_t height) {
        std::vector<uint8_t> bytes = small;
        for (int i = 0; i < 4; ++i) {
            bytes[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
            bytes[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
        }
        return bytes;
    };
    const uint32_t cap = Png::MAX_SIDE;
    for (const auto& [width, height] : {std::pair{16000u, 16000u}, {cap + 1, 1u}, {1u, cap + 1}}) {
        std::string why;
        EXPECT_FALSE(Png::Decode(claiming(width, height), &why));
        EXPECT_EQ(why, "a picture of " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
                           " pixels, more than 4096 on a side, the most a picture may be");
    }
    EXPECT_TRUE(Png::Decode(claiming(3, 2)));
}

}  // namespace
