/*
 * Checks how WAV bytes become 16-bit samples and how those are converted to another rate and
 * channel count. Files are built in memory with WavBytes, then written to the content folder and
 * loaded by name, or handed to FromWav directly. The tests keep three kinds of failure apart: a
 * missing file gives null in silence, a refused name or malformed file gives null and one error
 * line, and LoadQuietly puts the reason into a string and logs nothing. The shipped sounds are
 * tested too, so those tests need the program's own content.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "AudioFixture.h"
#include "engine/log/Log.h"
#include "engine/log/ReadAll.h"

using namespace engine;
using audiotest::WavBytes;

namespace {

// Takes `base`, `root` and the write helpers from the shared audio fixture; the conversion and
// shipped-sound tests further down do without it.
class AudioClipTest : public audiotest::AudioContentTest {};

TEST_F(AudioClipTest, Loads16BitMonoByResourceName) {
    // Both ends of the 16-bit range are included, so a clamp, a scale or a sign slip would show.
    const std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768};
    WriteClip("Sounds/beep", WavBytes().Fmt(1, 1, 22050, 16).Data16(samples).Bytes());
    LogCapture log;

    std::shared_ptr<const AudioClip> clip = AudioClip::Load("Sounds/beep");

    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetName(), "Sounds/beep");
    EXPECT_EQ(clip->GetFrequency(), 22050);
    EXPECT_EQ(clip->GetChannels(), 1);
    EXPECT_EQ(clip->GetSampleCount(), 5u);
    // Length is frames over rate: 5 / 22050 is about 0.23 ms.
    EXPECT_FLOAT_EQ(clip->GetLength(), 5.0f / 22050);
    EXPECT_EQ(clip->GetData(), samples);
    EXPECT_TRUE(log.Entries().empty());
}

// An 8-bit value v becomes (v - 128) * 256: 255 gives 127 * 256 = 32512 and 0 gives -32768. The
// reader has to step over chunks by their size, pad byte included, or it would miss "fmt " after
// the 3-byte LIST.
TEST_F(AudioClipTest, Reads8BitStereoPastChunksItDoesNotKnow) {
    // An odd-sized LIST chunk before "fmt " (padded to even) and a "fact" chunk between the two.
    const std::vector<uint8_t> bytes = WavBytes()
                                           .Chunk("LIST", {'a', 'b', 'c'})
                                           .Fmt(1, 2, 8000, 8)
                                           .Chunk("fact", {1, 0, 0, 0})
                                           .Chunk("data", {128, 255, 0, 128, 7})
                                           .Bytes();
    WriteClip("Sounds/stereo", bytes);

    std::shared_ptr<const AudioClip> clip = AudioClip::Load("Sounds/stereo");

    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->GetChannels(), 2);
    // Unsigned 8-bit around 128 becomes signed 16-bit; the last, half frame is dropped.
    EXPECT_EQ(clip->GetData(), (std::vector<int16_t>{0, 32512, -32768, 0}));
    // Counts frames, not single values: 5 bytes at 2 bytes a frame hold 2 whole frames, and the 7
    // is left over.
    EXPECT_EQ(clip->GetSampleCount(), 2u);
}

// Format tag 0xFFFE means that the actual format stands in the extension, so the reader has to
// find the PCM tag there instead of in the first field.
TEST_F(AudioClipTest, ReadsExtensibleFormatWithPcmInside) {
    std::vector<uint8_t> fmt;
    WavBytes::U16(fmt, 0xFFFE);
    WavBytes::U16(fmt, 1);
    WavBytes::U32(fmt, 44100);
    // Bytes a second: 44100 frames of one 16-bit channel, 2 bytes each. The next line is that
    // frame size.
    WavBytes::U32(fmt, 88200);
    WavBytes::U16(fmt, 2);
    WavBytes::U16(fmt, 16);
    WavBytes::U16(fmt, 22);      // extension size
    WavBytes::U16(fmt, 16);      // valid bits
    WavBytes::U32(fmt, 0);       // channel mask
    WavBytes::U16(fmt, 1);       // sub-format GUID, starting with the PCM tag
    // 26 bytes are written so far. The full chunk is 16 basic bytes, 2 for the extension size and
    // the 22 it announces, which makes 40.
    fmt.resize(40, 0);
    std::string error;

    auto clip = AudioClip::FromWav("x", WavBytes().Chunk("fmt ", fmt).Data16({5, -5}).Bytes(), error);

    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->GetData(), (std::vector<int16_t>{5, -5}));
}

TEST_F(AudioClipTest, EmptyDataIsAClipOfNoLength) {
    std::string error;
    // A 'data' chunk with nothing in it is valid, whereas a file without the chunk is refused, as
    // the malformed cases show.
    auto clip = AudioClip::FromWav("x", WavBytes().Fmt(1, 1, 44100, 16).Data16({}).Bytes(), error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->GetSampleCount(), 0u);
    EXPECT_FLOAT_EQ(clip->GetLength(), 0.0f);
}

TEST_F(AudioClipTest, MissingFileIsNullWithoutALine) {
    LogCapture log;
    EXPECT_EQ(AudioClip::Load("Sounds/nothing-here"), nullptr);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AudioClipTest, UnsafeNamesAreRefusedWithoutOpeningAnything) {
    // A real WAV just outside the content folder: a name that climbs out must not reach it.
    WriteFile(base / "outside.wav", WavBytes().Fmt(1, 1, 44100, 16).Data16({1}).Bytes());
    // Climbing out is tried from the start of the name and from inside a folder, since the second
    // would pass a check of the first characters alone.
    const char* names[] = {"", "../outside", "Sounds/../../outside", "/etc/passwd", "Sounds\\punch", "Sounds//punch",
                           "Sounds/punch/"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A new capture for each name, so the single error expected below is for that name and not
        // a running total.
        LogCapture log;
        EXPECT_EQ(AudioClip::Load(name), nullptr);
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains(LogLevel::Error, "rejected the resource name"));
    }
}

TEST_F(AudioClipTest, MalformedFilesAreRefusedWithOneLineNamingFileAndProblem) {
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        const char* fragment;
    };
    std::vector<uint8_t> truncated = WavBytes().Fmt(1, 1, 44100, 16).Data16({1, 2, 3, 4}).Bytes();
    // Four samples are 8 bytes; cutting 3 leaves 5 while the chunk header still says 8.
    truncated.resize(truncated.size() - 3);
    const std::vector<uint8_t> noHeader = {'O', 'g', 'g', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The fragment ties a refusal to the check that made it, which null alone would not show. In
    // the block align case two 16-bit channels need 2 * 2 = 4 bytes a frame, but the header says
    // 2.
    const Case cases[] = {
        {"not RIFF", noHeader, "no RIFF/WAVE header"},
        {"too short", {'R', 'I', 'F', 'F'}, "no RIFF/WAVE header"},
        {"no fmt", WavBytes().Data16({1}).Bytes(), "no 'fmt ' chunk"},
        {"no data", WavBytes().Fmt(1, 1, 44100, 16).Bytes(), "no 'data' chunk"},
        {"float samples", WavBytes().Fmt(3, 1, 44100, 32).Data16({0, 0}).Bytes(), "format tag 3 is not PCM"},
        {"24-bit", WavBytes().Fmt(1, 1, 44100, 24).Data16({0, 0, 0}).Bytes(), "24-bit samples"},
        {"three channels", WavBytes().Fmt(1, 3, 44100, 16).Data16({0, 0, 0}).Bytes(), "3 channels"},
        {"zero channels", WavBytes().Fmt(1, 0, 44100, 16).Data16({0}).Bytes(), "0 channels"},
        {"rate too low", WavBytes().Fmt(1, 1, 100, 16).Data16({0}).Bytes(), "sample rate 100 Hz"},
        {"bad block align", WavBytes().Fmt(1, 2, 44100, 16, 2).Data16({0, 0}).Bytes(), "block align 2"},
        {"short fmt", WavBytes().Chunk("fmt ", {1, 0, 1, 0}).Data16({0}).Bytes(), "fewer than 16"},
        {"truncated data", truncated, "runs past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Overwrites the same file in each round, so Load has to read it afresh: a result kept
        // from an earlier case would not bring the fragment of this one.
        WriteClip("Sounds/bad", c.bytes);
        LogCapture log;

        EXPECT_EQ(AudioClip::Load("Sounds/bad"), nullptr);

        // An ASSERT, because the lines after it read the first entry and must not run on an empty
        // log.
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.Contains(LogLevel::Error, (root / "Sounds/bad.wav").string() + ": "));
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.fragment)) << log.Entries()[0].message;
    }
}

TEST_F(AudioClipTest, LoadingQuietlyGivesTheSameClipOrSaysWhyWithoutALine) {
    const std::vector<int16_t> samples = {5, -5, 300};
    WriteClip("Sounds/beep", WavBytes().Fmt(1, 1, 22050, 16).Data16(samples).Bytes());
    WriteClip("Sounds/bad", WavBytes().Fmt(1, 1, 44100, 24).Data16({0, 0, 0}).Bytes());
    WriteFile(base / "outside.wav", WavBytes().Fmt(1, 1, 44100, 16).Data16({1}).Bytes());
    struct Case {
        const char* name;
        const char* why;  // empty: it loads
    };
    const Case cases[] = {
        {"Sounds/beep", ""},
        {"Sounds/nothing-here", "there is no file"},
        {"Sounds/bad", "24-bit samples"},
        {"../outside", ".."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        std::string why;

        std::shared_ptr<const AudioClip> clip = AudioClip::LoadQuietly(c.name, why);

        // Holds for the failures as much as for the success: the reason goes into `why` alone.
        EXPECT_TRUE(log.Entries().empty());
        if (*c.why == 0) {
            ASSERT_NE(clip, nullptr);
            EXPECT_EQ(clip->GetName(), c.name);
            EXPECT_EQ(clip->GetData(), samples);
        } else {
            EXPECT_EQ(clip, nullptr);
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

// Output frame i lies at position i * from / to in the clip and is blended from the two frames
// around it; beyond the last frame that one is held. The frame count scales the same way: 3 frames
// from 1000 to 2000 Hz become 6.
TEST(AudioClipConvertTest, FramesLieOnStraightLinesBetweenTheClipsOwn) {
    struct Case {
        const char* what;
        int from, channels;
        std::vector<int16_t> samples;
        int to, toChannels;
        std::vector<int16_t> expected;
    };
    // In the extremes case the step from 32767 to -32768 is -65535, too wide for 16 bits; a
    // quarter of it gives 32767 - 16383.75 = 16383.25, stored as 16383, and the midpoint -0.5
    // becomes -1. Averaging stereo needs the wider sum too, as 32767 + 32767 does not fit, and
    // (100 - 99) / 2 = 0.5 becomes 1: halves round away from zero.
    const Case cases[] = {
        {"the same rate and channels are a copy", 22050, 1, {7, -7, 300}, 22050, 1, {7, -7, 300}},
        {"doubled: the midpoints between, the last frame held", 1000, 1, {0, 100, -100}, 2000, 1,
         {0, 50, 100, 0, -100, -100}},
        {"halved, stereo: every other frame, channels kept apart", 2000, 2, {0, 10, 2, 12, 4, 14, 6, 16}, 1000, 2,
         {0, 10, 4, 14}},
        {"the extremes do not wrap", 1000, 1, {32767, -32768}, 4000, 1,
         {32767, 16383, -1, -16384, -32768, -32768, -32768, -32768}},
        {"mono into both channels", 1000, 1, {5, -300}, 1000, 2, {5, 5, -300, -300}},
        {"mono doubled into both channels", 1000, 1, {0, 100}, 2000, 2, {0, 0, 50, 50, 100, 100, 100, 100}},
        {"stereo averaged, the extremes too", 1000, 2, {32767, 32767, -32768, 32767, 100, -99}, 1000, 1,
         {32767, -1, 1}},
        {"nothing stays nothing", 1000, 1, {}, 3000, 2, {}},
    };
    for (const Case& c : cases) {
        // Built straight from samples, so a failure here points to the conversion and not to the
        // WAV parser.
        const AudioClip clip("Sounds/test", c.from, c.channels, c.samples);
        EXPECT_EQ(clip.ConvertedTo(c.to, c.toChannels), c.expected) << c.what;
    }
}

TEST(AudioClipConvertTest, TheShippedMusicKeepsItsLengthAtTheDevicesRate) {
    std::vector<uint8_t> bytes;
    // The macro has to be a string literal, since the compiler joins it to the path that follows.
    ASSERT_TRUE(ReadAll(FR_TEST_SOURCE_DIR "/../content/Sounds/music-loop.wav", bytes));
    std::string error;
    std::shared_ptr<const AudioClip> music = AudioClip::FromWav("Sounds/music-loop", bytes, error);
    ASSERT_NE(music, nullptr) << error;
    // Phones' browsers mix at 48 kHz, desktops mostly at 44.1.
    for (int rate : {44100, 48000}) {
        const std::vector<int16_t> resampled = music->ConvertedTo(rate, 2);
        // Values are divided by 2 for the channels and then by the rate; the cast comes first to
        // keep the division out of integers. The tolerance of one frame below leaves room for
        // rounding the frame count.
        const double seconds = static_cast<double>(resampled.size()) / 2 / rate;
        EXPECT_NEAR(seconds, music->GetLength(), 1.0 / rate) << rate;
        // The loop starts where it did: the first frame is the clip's own.
        EXPECT_EQ(resampled.front(), music->GetData().front());
    }
}

TEST(AudioClipShippedTest, EveryShippedSoundReadWholeHasTheSamplesOfItsBytesReadOneByOne) {
    // The clips are read in one call; the bytes as a stream hands them over, one at a time, are the
    // file as it is, so any sample lost, doubled or shifted by the whole-file read shows here.
    test::TestWorld world;
    size_t clips = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Resources::GetRoot() / "Sounds")) {
        // Other files in the folder are passed over. Load takes a name without its extension,
        // hence the stem in the next line.
        if (entry.path().extension() != ".wav") continue;
        const std::string name = "Sounds/" + entry.path().stem().string();
        SCOPED_TRACE(name);
        // Binary mode matters where text mode translates line ends, which would alter sample
        // bytes.
        std::ifstream in(entry.path(), std::ios::binary);
        // These iterators hand over raw bytes and skip no white space. The parentheses around the
        // first argument keep the line from being parsed as a function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        const std::shared_ptr<const AudioClip> expected = AudioClip::FromWav(name, bytes, error);
        ASSERT_NE(expected, nullptr) << error;
        // Begins after the reference clip is parsed, so it covers the two loads alone.
        LogCapture log;

        const std::shared_ptr<const AudioClip> loaded = AudioClip::Load(name);
        std::string why;
        const std::shared_ptr<const AudioClip> quiet = AudioClip::LoadQuietly(name, why);

        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(quiet, nullptr) << why;
        // Empty clips would compare equal to each other, so the reference must hold samples for
        // the comparison to prove anything.
        EXPECT_GT(expected->GetSampleCount(), 0u);
        for (const AudioClip* clip : {loaded.get(), quiet.get()}) {
            EXPECT_EQ(clip->GetFrequency(), expected->GetFrequency());
            EXPECT_EQ(clip->GetChannels(), expected->GetChannels());
            EXPECT_EQ(clip->GetData(), expected->GetData());
        }
        EXPECT_TRUE(log.Entries().empty());
        ++clips;
    }
    // The music loop is the one file big enough to need several reads of a stream's buffer.
    EXPECT_TRUE(std::filesystem::exists(Resources::GetRoot() / "Sounds/music-loop.wav"));
    // With no .wav in the folder the loop would check nothing and still pass.
    EXPECT_GT(clips, 0u);
}

}  // namespace
