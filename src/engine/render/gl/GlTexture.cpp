#include "engine/render/gl/GlTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/Texture2D.h"
#include "engine/render/gl/GlDialect.h"

namespace engine {

namespace {

/// Where each texel of a level `half` texels long reads the level above (`size` long): the two
/// texels either side of its centre, and the weight of the second in 256ths, as a linear half-size
/// blit reads them (an even size gives the mean of each pair).
struct Tap {
    int first, second;
    int weight;
};

std::vector<Tap> Taps(int size, int half) {
    std::vector<Tap> taps(static_cast<size_t>(half));
    for (int i = 0; i < half; ++i) {
        const float at = (static_cast<float>(i) + 0.5f) * static_cast<float>(size) / static_cast<float>(half) - 0.5f;
        const float below = std::floor(at);
        const int first = std::clamp(static_cast<int>(below), 0, size - 1);
        taps[static_cast<size_t>(i)] = {first, std::min(first + 1, size - 1), static_cast<int>(std::lround((at - below) * 256))};
    }
    return taps;
}

/// Between two 8-bit values, rounded half up, as the GPU's filter does it: across, then down, each
/// step back to 8 bits (the pictures then match the driver's own mipmaps to the bit).
int Lerp(int a, int b, int weight) { return a + (((b - a) * weight + 128) >> 8); }

/// The level below `level` (width × height texels of `channels` bytes). Built on the CPU because
/// glGenerateMipmap is a blit on llvmpipe, whose shaders LLVM compiles on the first frame: far dearer
/// than the filtering.
std::vector<uint8_t> HalfLevel(const uint8_t* level, int width, int height, size_t channels, int& halfWidth,
                               int& halfHeight) {
    halfWidth = std::max(1, width / 2);
    halfHeight = std::max(1, height / 2);
    const std::vector<Tap> columns = Taps(width, halfWidth), rows = Taps(height, halfHeight);
    std::vector<uint8_t> half(static_cast<size_t>(halfWidth) * static_cast<size_t>(halfHeight) * channels);
    const size_t stride = static_cast<size_t>(width) * channels;
    uint8_t* out = half.data();
    for (const Tap& row : rows) {
        const uint8_t* row0 = level + static_cast<size_t>(row.first) * stride;
        const uint8_t* row1 = level + static_cast<size_t>(row.second) * stride;
        for (const Tap& column : columns) {
            const size_t left = static_cast<size_t>(column.first) * channels;
            const size_t right = static_cast<size_t>(column.second) * channels;
            for (size_t c = 0; c < channels; ++c) {
                const int top = Lerp(row0[left + c], row0[right + c], column.weight);
                const int bottom = Lerp(row1[left + c], row1[right + c], column.weight);
                *out++ = static_cast<uint8_t>(Lerp(top, bottom, row.weight));
            }
        }
    }
    return half;
}

/// Where the driver cannot read one channel as white with that alpha, an alpha-only level goes up as
/// RGBA (white, its alpha), level by level, so only one level's copy exists at a time.
void UploadLevel(int level, int width, int height, const uint8_t* texels, bool alphaOnly) {
    if (!alphaOnly) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    } else if (GlTextureSwizzle()) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
    } else {
        std::vector<Color32> white(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (size_t i = 0; i < white.size(); ++i) white[i] = Color32(255, 255, 255, texels[i]);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    }
}

}  // namespace

GlTexture::~GlTexture() {
    if (id_) glDeleteTextures(1, &id_);
}

void GlTexture::Upload(const Texture2D& picture, int leaveOut) {
    if (!id_) glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool alphaOnly = picture.GetFormat() == Texture2D::Format::Alpha8;
    const auto channels = static_cast<size_t>(picture.BytesPerPixel());
    int width = picture.Width(), height = picture.Height();
    // At most down to the 1 × 1 level, which every texture keeps.
    int halvings = 0;
    for (int w = width, h = height; w > 0 && h > 0 && (w > 1 || h > 1); w = std::max(1, w / 2), h = std::max(1, h / 2))
        ++halvings;
    leaveOut = std::clamp(leaveOut, 0, halvings);
    // The levels left out are still made, each from the one above, so what is uploaded is the chain
    // the whole picture would have from there down; only one of them is held at a time.
    int level = 0, levels = 0;
    auto upload = [&](const uint8_t* texels) {
        if (level++ >= leaveOut) UploadLevel(levels++, width, height, texels, alphaOnly);
    };
    upload(picture.Data());
    if (width > 0 && height > 0) {
        std::vector<uint8_t> below;
        const uint8_t* above = picture.Data();
        while (width > 1 || height > 1) {
            int halfWidth = 0, halfHeight = 0;
            below = HalfLevel(above, width, height, channels, halfWidth, halfHeight);
            width = halfWidth;
            height = halfHeight;
            upload(below.data());
            above = below.data();
        }
    }
    // An alpha-only picture reads as the RGBA picture it stands for: white, its coverage as alpha. The
    // identity is set again for an RGBA one, should the texture have held such a picture before.
    if (GlTextureSwizzle()) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, alphaOnly ? GL_ONE : GL_RED);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, alphaOnly ? GL_ONE : GL_GREEN);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, alphaOnly ? GL_ONE : GL_BLUE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, alphaOnly ? GL_RED : GL_ALPHA);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace engine
