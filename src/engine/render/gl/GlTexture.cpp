#include "engine/render/gl/GlTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render/Texture2D.h"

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

/// The level below `level` (width × height RGBA texels). Built on the CPU because glGenerateMipmap is
/// a blit on llvmpipe, whose shaders LLVM compiles on the first frame: far dearer than the filtering.
std::vector<uint8_t> HalfLevel(const uint8_t* level, int width, int height, int& halfWidth, int& halfHeight) {
    halfWidth = std::max(1, width / 2);
    halfHeight = std::max(1, height / 2);
    const std::vector<Tap> columns = Taps(width, halfWidth), rows = Taps(height, halfHeight);
    std::vector<uint8_t> half(static_cast<size_t>(halfWidth) * static_cast<size_t>(halfHeight) * 4);
    const size_t stride = static_cast<size_t>(width) * 4;
    uint8_t* out = half.data();
    for (const Tap& row : rows) {
        const uint8_t* row0 = level + static_cast<size_t>(row.first) * stride;
        const uint8_t* row1 = level + static_cast<size_t>(row.second) * stride;
        for (const Tap& column : columns) {
            const size_t left = static_cast<size_t>(column.first) * 4, right = static_cast<size_t>(column.second) * 4;
            for (size_t c = 0; c < 4; ++c) {
                const int top = Lerp(row0[left + c], row0[right + c], column.weight);
                const int bottom = Lerp(row1[left + c], row1[right + c], column.weight);
                *out++ = static_cast<uint8_t>(Lerp(top, bottom, row.weight));
            }
        }
    }
    return half;
}

}  // namespace

GlTexture::~GlTexture() {
    if (id_) glDeleteTextures(1, &id_);
}

void GlTexture::Upload(const Texture2D& picture) {
    if (!id_) glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    int width = picture.Width(), height = picture.Height();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.Data());
    int levels = 1;
    if (width > 0 && height > 0) {
        std::vector<uint8_t> level;
        const uint8_t* above = picture.Data();
        while (width > 1 || height > 1) {
            int halfWidth = 0, halfHeight = 0;
            level = HalfLevel(above, width, height, halfWidth, halfHeight);
            glTexImage2D(GL_TEXTURE_2D, levels++, GL_RGBA8, halfWidth, halfHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         level.data());
            above = level.data();
            width = halfWidth;
            height = halfHeight;
        }
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace engine
