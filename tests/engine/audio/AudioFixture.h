#pragma once
// Shared by the audio tests: WAV files built byte by byte (so malformed ones can be made too), a
// content folder of their own, and SDL_AUDIODRIVER set for the length of a test.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "support/TempFolder.h"
#include "support/TestWorld.h"

namespace audiotest {

/// A RIFF/WAVE file assembled chunk by chunk; the RIFF size is filled in by Bytes().
class WavBytes {
public:
    WavBytes& Chunk(const std::string& tag, const std::vector<uint8_t>& body) {
        chunks_.insert(chunks_.end(), tag.begin(), tag.begin() + 4);
        U32(chunks_, static_cast<uint32_t>(body.size()));
        chunks_.insert(chunks_.end(), body.begin(), body.end());
        if (body.size() % 2) chunks_.push_back(0);
        return *this;
    }
    /// A 16-byte "fmt " chunk; block align and byte rate follow from the rest unless given.
    WavBytes& Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, int blockAlign = -1) {
        const auto align = static_cast<uint16_t>(blockAlign >= 0 ? blockAlign : channels * bits / 8);
        std::vector<uint8_t> body;
        U16(body, tag);
        U16(body, channels);
        U32(body, rate);
        U32(body, rate * align);
        U16(body, align);
        U16(body, bits);
        return Chunk("fmt ", body);
    }
    WavBytes& Data16(const std::vector<int16_t>& samples) {
        std::vector<uint8_t> body;
        for (int16_t s : samples) U16(body, static_cast<uint16_t>(s));
        return Chunk("data", body);
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
        U32(out, static_cast<uint32_t>(4 + chunks_.size()));
        out.insert(out.end(), {'W', 'A', 'V', 'E'});
        out.insert(out.end(), chunks_.begin(), chunks_.end());
        return out;
    }

    static void U16(std::vector<uint8_t>& out, uint32_t v) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    static void U32(std::vector<uint8_t>& out, uint32_t v) {
        U16(out, v & 0xFFFF);
        U16(out, v >> 16);
    }

private:
    std::vector<uint8_t> chunks_;
};

/// A content folder of its own for each test, in a world of its own.
class AudioContentTest : public testing::Test {
protected:
    void SetUp() override { std::filesystem::create_directories(root); }

    /// Writes a file at `path` (below `base`), making its folders.
    void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) const {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    /// Writes <content>/<name>.wav.
    void WriteClip(const std::string& name, const std::vector<uint8_t>& bytes) const {
        WriteFile(root / (name + ".wav"), bytes);
    }

    testsupport::TempFolder base{"formula-runner-audio"};
    std::filesystem::path root = base / "content";
    test::TestWorld world{root};
};

/// Sets SDL_AUDIODRIVER while alive and puts back what was there before.
class AudioDriverScope {
public:
    explicit AudioDriverScope(const char* driver) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) previous_ = old;
        ::setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverScope() {
        if (previous_)
            ::setenv("SDL_AUDIODRIVER", previous_->c_str(), 1);
        else
            ::unsetenv("SDL_AUDIODRIVER");
    }
    AudioDriverScope(const AudioDriverScope&) = delete;
    AudioDriverScope& operator=(const AudioDriverScope&) = delete;

private:
    std::optional<std::string> previous_;
};

}  // namespace audiotest
