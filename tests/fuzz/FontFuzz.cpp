// Fuzz target for fonts: any bytes as a TTF file, through the check and, when it passes, the game's
// whole font path (stb_truetype's set-up, the atlas bake over every character the game draws, and a
// layout with kerning). A font the check lets through must never make stb read outside the bytes;
// one it refuses must say why.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "engine/log/Log.h"
#include "engine/render/Font.h"
#include "engine/render/FontFile.h"

namespace {

constexpr const char* kTarget = "font_fuzz";

void Check(bool condition, const char* what) { fuzz::Require(condition, kTarget, what); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Its own heap block of exactly the input's size, so that a read one byte past it is caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::string why;
    if (!engine::FontFile::Check(bytes, why)) {
        Check(!why.empty(), "a refused font without a reason");
        return 0;
    }
    engine::LogCapture log;
    const std::shared_ptr<const engine::Font> font = engine::Font::FromBytes("Fuzz/Font", std::move(bytes));
    Check(font != nullptr, "no font object");
    engine::TextLayout layout;
    font->Layout("AVAWAY To +20 \xC3\x97" "2 \xE2\x88\x92" "5 fi Wa", 1, layout);
    return 0;
}
