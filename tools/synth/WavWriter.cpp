/*
 * Turns float samples into a mono 16-bit WAV and puts it on disk. Write has Encode build the whole
 * file in memory, then sends it out in one go. Encode appends header fields and samples through
 * the small helpers, so the order of its calls is the file's layout.
 */
#include "synth/WavWriter.h"

#include <cmath>
#include <fstream>

namespace synth {

namespace {

void Tag(std::vector<uint8_t>& out, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}
void U16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}
void U32(std::vector<uint8_t>& out, uint32_t value) {
    // Low half first: 44100 (0xAC44) goes out as 44 AC 00 00.
    U16(out, value & 0xFFFF);
    U16(out, value >> 16);
}

}  // namespace

int16_t WavWriter::ToPcm(float sample) {
    // NaN fails both comparisons below, so it would reach lround unclipped.
    if (std::isnan(sample)) return 0;
    const float clipped = sample < -1.0f ? -1.0f : (sample > 1.0f ? 1.0f : sample);
    return static_cast<int16_t>(std::lround(clipped * 32767.0f));
}

std::vector<uint8_t> WavWriter::Encode(const std::vector<float>& samples, int sampleRate) {
    constexpr uint32_t channels = 1;
    constexpr uint32_t blockAlign = channels * BITS_PER_SAMPLE / 8;
    const auto dataBytes = static_cast<uint32_t>(samples.size() * blockAlign);
    std::vector<uint8_t> out;
    out.reserve(HEADER_BYTES + dataBytes);
    Tag(out, "RIFF");
    // Leaves out the tag and this field, 8 bytes: 100 samples give 36 + 200 = 236.
    U32(out, HEADER_BYTES - 8 + dataBytes);
    Tag(out, "WAVE");
    Tag(out, "fmt ");
    U32(out, 16);
    U16(out, 1);  // PCM
    U16(out, channels);
    U32(out, static_cast<uint32_t>(sampleRate));
    U32(out, static_cast<uint32_t>(sampleRate) * blockAlign);
    U16(out, blockAlign);
    U16(out, BITS_PER_SAMPLE);
    Tag(out, "data");
    U32(out, dataBytes);
    for (float s : samples) U16(out, static_cast<uint16_t>(ToPcm(s)));
    return out;
}

bool WavWriter::Write(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate,
                      std::string& error) {
    const std::vector<uint8_t> bytes = Encode(samples, sampleRate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so the state is tested only afterwards; a failed
    // open ends up there too.
    out.close();
    if (!out) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace synth
