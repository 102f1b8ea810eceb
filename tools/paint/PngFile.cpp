/*
 * Turns a painted picture into PNG bytes in memory, then puts them on disk. Encode passes
 * ToRgba8's pixels to stb_image_write, whose output AppendBytes gathers in a vector. Write encodes
 * before it opens the file, so a picture that yields no bytes leaves an existing file untouched.
 */
#include "paint/PngFile.h"

#include <fstream>

// Compiled here with private linkage: the game's engine compiles its own copy, and the tool's tests
// link both.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace paint {

namespace {

// `context` is the address of Encode's vector. Appending keeps the output in order however many
// calls it is delivered in.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

std::vector<uint8_t> PngFile::Encode(const Picture& picture) {
    std::vector<uint8_t> out;
    if (picture.Width() <= 0 || picture.Height() <= 0) return out;
    const std::vector<uint8_t> pixels = picture.ToRgba8();
    // The last argument is the row stride in bytes: 128 pixels of 4 channels make 512. On failure
    // any partial output is dropped, since empty is the only error signal.
    if (!stbi_write_png_to_func(&AppendBytes, &out, picture.Width(), picture.Height(), 4, pixels.data(),
                                picture.Width() * 4))
        out.clear();
    return out;
}

bool PngFile::Write(const std::filesystem::path& path, const Picture& picture, std::string& error) {
    const std::vector<uint8_t> bytes = Encode(picture);
    if (bytes.empty()) {
        error = "cannot encode " + path.string() + ": the picture is empty";
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a full disk may show only here; the next check covers
    // opening, writing and closing together.
    if (file) file.close();
    if (!file) {
        error = "cannot write " + path.string() + " (check that its folder exists and is writable)";
        return false;
    }
    return true;
}

}  // namespace paint
