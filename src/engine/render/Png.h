#pragma once
// PNG files to and from pictures in memory (stb_image and stb_image_write). Files hold the top row
// first; Texture2D holds the bottom row first: the functions here turn the rows over both ways.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/render/Texture2D.h"

namespace engine {

class Png {
public:
    /// The most pixels a picture read may have on a side (a texture every GL 3.3 driver takes, 64 MB
    /// decoded); a larger one is refused from its header, before it is decoded.
    static constexpr int MAX_SIDE = 4096;

    /// The PNG file bytes of a picture (RGBA, 8 bits a channel); empty for an empty picture.
    static std::vector<uint8_t> Encode(const Texture2D& picture);
    /// The picture in PNG (or any other format stb_image reads) bytes, as RGBA; nullopt, with `why`
    /// set when given, for bytes that are not a picture.
    static std::optional<Texture2D> Decode(std::span<const uint8_t> bytes, std::string* why = nullptr);

    /// Writes the picture as a PNG file; false, with an error line naming the file, when the picture
    /// is empty or the file cannot be written.
    static bool Write(const std::filesystem::path& path, const Texture2D& picture);
    /// Reads a picture file; nullopt, with `why` set when given, when it is missing or not a picture.
    static std::optional<Texture2D> Read(const std::filesystem::path& path, std::string* why = nullptr);
};

}  // namespace engine
