#include "engine/render/Png.h"

#include <fstream>
#include <limits>

#include "engine/content/Resources.h"
#include "engine/log/Log.h"
#include "engine/log/ReadAll.h"

// The one place the stb picture codecs are compiled.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO  // files are read through ReadAll, which reports errors in our terms
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {

namespace {

// stb may call this several times for one picture, so each chunk is appended; context is the
// vector that Encode passes.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> Png::Encode(const Texture2D& picture) {
    std::vector<uint8_t> out;
    if (picture.Empty()) return out;
    // stb writes top row first; a negative stride walks our bottom-up rows from the top one. An
    // alpha-only picture (a font's atlas) comes out as a grey one of its coverage.
    const int channels = picture.BytesPerPixel();
    const int stride = picture.Width() * channels;
    const unsigned char* topRow =
        picture.Data() + static_cast<size_t>(picture.Height() - 1) * static_cast<size_t>(stride);
    if (!stbi_write_png_to_func(&AppendBytes, &out, picture.Width(), picture.Height(), channels, topRow, -stride))
        out.clear();
    return out;
}

std::optional<Texture2D> Png::Decode(std::span<const uint8_t> bytes, std::string* why) {
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        if (why) *why = "the file is too large";
        return std::nullopt;
    }
    int width = 0, height = 0, channels = 0;
    // From the header alone, before a byte of pixels is allocated: a few bytes of PNG can claim a
    // picture of gigabytes.
    if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) &&
        (width > MAX_SIDE || height > MAX_SIDE)) {
        if (why)
            *why = "a picture of " + std::to_string(width) + " \u00d7 " + std::to_string(height) +
                   " pixels, more than " + std::to_string(MAX_SIDE) + " on a side, the most a picture may be";
        return std::nullopt;
    }
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels) {
        if (why) *why = std::string("not a picture stb_image can read (") + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Texture2D picture(width, height);
    std::copy(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4, picture.Data());
    stbi_image_free(pixels);
    picture.FlipVertically();
    return picture;
}

bool Png::Write(const std::filesystem::path& path, const Texture2D& picture) {
    if (picture.Empty()) {
        Log::Error("cannot write the PNG '" + path.string() + "': the picture is empty");
        return false;
    }
    std::vector<uint8_t> bytes = Encode(picture);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late write error shows in the stream state
    // tested next.
    if (file) file.close();
    if (bytes.empty() || !file) {
        Log::Error("cannot write the PNG '" + path.string() + "' (check that its folder exists and is writable)");
        return false;
    }
    return true;
}

std::optional<Texture2D> Png::Read(const std::filesystem::path& path, std::string* why) {
    std::vector<uint8_t> bytes;
    if (!ReadAll(path, bytes)) {
        if (why) *why = "cannot open the file";
        return std::nullopt;
    }
    return Decode(bytes, why);
}

}  // namespace engine
