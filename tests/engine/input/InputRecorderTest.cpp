/*
 * Checks that recorded input can be played back exactly. RunWorld drives a world from an input
 * source, optionally with a recorder, and returns what the input system reported in each frame. A
 * manual source produces the first recording, its text is parsed into a scripted source, and the
 * second run must match in state and in text.
 */
#include "engine/input/InputRecorder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/input/ScriptedInputSource.h"

using engine::InputRecorder;
using engine::InputState;
using engine::InputSystem;
using engine::Key;
using engine::ManualInputSource;

namespace {

/// What the input system reported in one frame.
struct FrameState {
    InputState state;
    bool pressed, released;
    // Compares every member, so a replay must also match in the press and release flags and not
    // just in the state.
    bool operator==(const FrameState&) const = default;
};

/// Runs `frames` frames in a fresh world with `source`, calling `drive(frame)` before each; records
/// into `record` when given.
std::vector<FrameState> RunWorld(std::unique_ptr<engine::InputSource> source, int frames,
                            const std::function<void(int)>& drive, std::ostream* record) {
    // A new world starts again at frame 0, which makes the frame numbers of a recording fit its
    // replay.
    engine::World world;
    InputSystem& input = world.GetOrAddSubsystem<InputSystem>();
    input.SetSource(std::move(source));
    if (record) input.SetRecorder(std::make_unique<InputRecorder>(*record));
    std::vector<FrameState> seen;
    for (int frame = 0; frame < frames; ++frame) {
        // Comes before Frame so that a change made for frame n is seen and recorded in frame n.
        if (drive) drive(frame);
        world.Frame(1.0 / 60.0);
        seen.push_back({input.GetState(), input.PointerPressed(), input.PointerReleased()});
    }
    return seen;
}

TEST(InputRecorderTest, WritesOneLinePerChangeInTheScriptFormat) {
    auto owned = std::make_unique<ManualInputSource>();
    // The source itself is moved into the input system, so this reference is valid only until the
    // world in RunWorld ends.
    ManualInputSource& manual = *owned;
    std::ostringstream record;
    RunWorld(std::move(owned), 6,
        [&](int frame) {
            if (frame == 1) manual.pointerDown = true, manual.pointerPosition = {270, 480};
            // F1 is pressed before Space but written after it: the lines of one frame do not
            // follow the order of pressing.
            if (frame == 3) manual.pointerPosition = {271.25f, 0.1f}, manual.PressKey(Key::F1), manual.PressKey(Key::Space);
            // The position changes as well, yet the release line carries no coordinates. Frames 0,
            // 2 and 5 change nothing and write nothing.
            if (frame == 4) manual.pointerDown = false, manual.pointerPosition = {0, 0};
        },
        &record);
    EXPECT_EQ(record.str(),
              "{\"frame\": 1, \"down\": true, \"x\": 270, \"y\": 480}\n"
              "{\"frame\": 3, \"down\": true, \"x\": 271.25, \"y\": 0.1}\n"
              "{\"frame\": 3, \"key\": \"space\"}\n"
              "{\"frame\": 3, \"key\": \"f1\"}\n"
              "{\"frame\": 4, \"down\": false}\n");
}

TEST(InputRecorderTest, ReplayingARecordingGivesTheSameStateInEveryFrame) {
    // A press, a drag over positions that are not whole pixels, taps, and key presses in a row.
    auto owned = std::make_unique<ManualInputSource>();
    ManualInputSource& manual = *owned;
    auto drive = [&](int frame) {
        // Held in frames 3 to 39, for the single frame 45, and from 58 on, so the recording ends
        // with the pointer still down.
        manual.pointerDown = (frame >= 3 && frame < 40) || (frame >= 45 && frame < 46) || frame >= 58;
        // Thirds and steps of 0.7 give floats without a short decimal form. They are compared
        // exactly later, so the text must keep their full precision.
        manual.pointerPosition = {100.0f + frame / 3.0f, 960.0f - frame * 0.7f};
        if (frame % 7 == 0) manual.PressKey(Key::Space);
        // Together with Space in frame 7 this gives key presses in three successive frames.
        if (frame == 8 || frame == 9) manual.PressKey(Key::Escape);
    };
    std::ostringstream record;
    std::vector<FrameState> original = RunWorld(std::move(owned), 60, drive, &record);

    std::string error;
    auto script = engine::ScriptedInputSource::Parse(record.str(), error);
    ASSERT_TRUE(script) << error;
    std::ostringstream again;
    // No drive function is passed, so all input comes from the script.
    std::vector<FrameState> replayed = RunWorld(std::move(script), 60, nullptr, &again);
    ASSERT_EQ(replayed.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) EXPECT_TRUE(replayed[i] == original[i]) << "frame " << i;
    EXPECT_EQ(again.str(), record.str()) << "recording a replay gives the same file";
}

TEST(InputRecorderTest, ARecordingBegunWhileThePointerIsHeldOpensWithTheHold) {
    engine::World world;
    InputSystem& input = world.GetOrAddSubsystem<InputSystem>();
    auto owned = std::make_unique<ManualInputSource>();
    owned->pointerDown = true;
    owned->pointerPosition = {12, 34};
    input.SetSource(std::move(owned));
    world.Frame(1.0 / 60.0);
    std::ostringstream record;
    input.SetRecorder(std::make_unique<InputRecorder>(record));
    world.Frame(1.0 / 60.0);
    world.Frame(1.0 / 60.0);
    // Frame 0 ran before the recorder was set, so the hold is written for frame 1: numbers count
    // the world's frames, not those recorded. Frame 2 brings no change and no line.
    EXPECT_EQ(record.str(), "{\"frame\": 1, \"down\": true, \"x\": 12, \"y\": 34}\n");
    EXPECT_TRUE(input.GetRecorder()->Flush());
}

}  // namespace
