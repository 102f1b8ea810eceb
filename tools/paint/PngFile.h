#pragma once
// Sprites as PNG files: 8-bit RGBA with straight alpha, written by stb_image_write.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "paint/Picture.h"

namespace paint {

class PngFile {
public:
    /// The file's bytes for the picture; empty for an empty picture.
    static std::vector<uint8_t> Encode(const Picture& picture);
    /// Encode written to `path` (its folder must exist), replacing any file there; false, with
    /// `error` naming the file, when it cannot be written.
    static bool Write(const std::filesystem::path& path, const Picture& picture, std::string& error);
};

}  // namespace paint
