/*
 * Runs an engine World frame by frame with input fed from a scripted or a manual source, and
 * checks what the static Input queries then report. The fixture owns the world and its input
 * system; a test installs a source with SetSource, runs frames of 1/60 s, and reads Input either
 * from a probe component during Update or directly after the frame. Input takes no world argument,
 * so its answers depend on which input system is current, if there is one. The last two tests
 * leave the fixture out: one runs with no input system, the other checks the key names.
 */
#include "engine/input/InputSystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ManualInputSource.h"
#include "engine/input/ScriptedInputSource.h"

using engine::Input;
using engine::InputSystem;
using engine::Key;
using engine::ManualInputSource;
using engine::ScriptedInputSource;
using engine::Vector3;

namespace {

/// What game code saw through Input in one frame's Update.
struct Seen {
    // The member order matters: the probe and the expected table both fill this struct by position
    // as held, down, up, position.
    bool held = false, down = false, up = false;
    Vector3 position;
    // Compares the floats exactly, which works here because the scripted coordinates (270, 300.5
    // and so on) have exact float values.
    bool operator==(const Seen&) const = default;
};

// Lets a failed vector comparison print readable frames; it sits in the same namespace as Seen so
// that gtest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << "{held " << s.held << ", down " << s.down << ", up " << s.up << ", at " << s.position.x << ","
               << s.position.y << "," << s.position.z << "}";
}

struct PointerProbe : engine::Component {
    std::vector<Seen> frames;
    // Latches: once another button has been seen in some frame it stays true, so one check after
    // the run covers each frame.
    bool otherButtons = false;
    void Update() override {
        // One entry per Update, so for a probe created before the first frame, the index in
        // `frames` is the frame number used by the script.
        frames.push_back({Input::GetMouseButton(0), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0),
                          Input::MousePosition()});
        otherButtons = otherButtons || Input::GetMouseButton(1) || Input::GetMouseButtonDown(2);
    }
};

class InputSystemTest : public testing::Test {
protected:
    std::unique_ptr<ScriptedInputSource> Script(const std::string& text) {
        std::string error;
        auto script = ScriptedInputSource::Parse(text, error);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns
        // void. On a parse failure the empty pointer is still returned.
        EXPECT_TRUE(script) << error;
        return script;
    }
    void RunFrames(int count) {
        for (int i = 0; i < count; ++i) world.Frame(1.0 / 60.0);
    }

    engine::World world;
    // Must stay declared after `world`: members are initialised in declaration order, and this
    // reference is obtained from the world.
    InputSystem& input = world.GetOrAddSubsystem<InputSystem>();
};

TEST_F(InputSystemTest, ScriptedPointerIsPressedHeldDraggedAndReleasedInItsFrames) {
    // The second line repeats "down": true while the pointer is already held, so it must act as a
    // drag and not as a second press.
    input.SetSource(Script(R"({"frame": 2, "down": true, "x": 270, "y": 480}
{"frame": 4, "down": true, "x": 300.5, "y": 20}
{"frame": 6, "down": false}
)"));
    auto* probe = world.CreateGameObject("Probe")->AddComponent<PointerProbe>();
    RunFrames(8);

    const Vector3 origin(0, 0, 0), pressedAt(270, 480, 0), draggedTo(300.5f, 20, 0);
    // Frame 2 has both held and down set, frame 3 only held; frame 4 moves without a new down, and
    // frame 6 has up set with held already false.
    const std::vector<Seen> expected = {
        {false, false, false, origin},    {false, false, false, origin},
        {true, true, false, pressedAt},   {true, false, false, pressedAt},
        {true, false, false, draggedTo},  {true, false, false, draggedTo},
        // Released: the position stays where the pointer was last held.
        {false, false, true, draggedTo},  {false, false, false, draggedTo},
    };
    EXPECT_EQ(probe->frames, expected);
    EXPECT_FALSE(probe->otherButtons) << "only button 0 is the pointer";
}

TEST_F(InputSystemTest, ScriptedKeysArePressedOnlyInTheirFrame) {
    input.SetSource(Script(R"({"frame": 1, "key": "space"}
{"frame": 1, "key": "f12"}
{"frame": 2, "key": "space"}
)"));
    std::vector<std::string> seen;
    for (int frame = 0; frame < 4; ++frame) {
        // Frames run one at a time because Input is read from outside the world here; what a frame
        // set stays readable after Frame returns.
        RunFrames(1);
        std::string keys;
        // The fixed key order makes the string predictable. A "!" would mark a key that reports
        // down without being held, and the expected strings contain none.
        for (Key key : {Key::Space, Key::F12, Key::Escape})
            if (Input::GetKeyDown(key)) keys += std::string(engine::KeyName(key)) + (Input::GetKey(key) ? "" : "!") + " ";
        seen.push_back(keys);
    }
    // Two presses in a row are two presses, not one long hold.
    EXPECT_EQ(seen, (std::vector<std::string>{"", "space f12 ", "space ", ""}));
}

TEST_F(InputSystemTest, ASourceSetLateTakesThePointerButNotThePastKeys) {
    // Uses up frames 0 to 4, so the source installed next is first read in frame 5. The pointer
    // state from frame 2 still applies and shows up as a fresh press, the escape of frame 3 is
    // dropped, and the return of frame 5 is just in time.
    RunFrames(5);
    input.SetSource(Script(R"({"frame": 2, "down": true, "x": 10, "y": 20}
{"frame": 3, "key": "escape"}
{"frame": 5, "key": "return"}
)"));
    RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(10, 20, 0));
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyDown(Key::Return));

    // Taking the source away releases the pointer.
    input.SetSource(nullptr);
    RunFrames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::GetMouseButton(0));
}

TEST_F(InputSystemTest, ManualSourceHoldsKeysAndMovesThePointerOnlyWhileHeld) {
    auto owned = std::make_unique<ManualInputSource>();
    // Taken before the move, since `owned` is empty afterwards. The object itself does not move,
    // so the reference stays usable while the input system keeps the source.
    ManualInputSource& manual = *owned;
    input.SetSource(std::move(owned));

    manual.HoldKey(Key::A);
    manual.PressKey(Key::Alpha1);
    manual.pointerPosition = {5, 5};  // not held: not taken
    RunFrames(1);
    EXPECT_TRUE(Input::GetKeyDown(Key::A) && Input::GetKey(Key::A));
    EXPECT_TRUE(Input::GetKeyDown(Key::Alpha1));
    EXPECT_EQ(Input::MousePosition(), Vector3(0, 0, 0));

    manual.pointerDown = true;
    manual.pointerPosition = {40, 60};
    RunFrames(1);
    // A held key is down only in its first frame and stays held afterwards, whereas a pressed key
    // such as Alpha1 is gone again by the next frame.
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
    EXPECT_TRUE(Input::GetKey(Key::A));
    EXPECT_FALSE(Input::GetKey(Key::Alpha1));
    EXPECT_EQ(Input::MousePosition(), Vector3(40, 60, 0));

    manual.ReleaseKey(Key::A);
    manual.pointerDown = false;
    // Changed together with the release, so the new position must be ignored and the last held
    // one, (40, 60), kept.
    manual.pointerPosition = {99, 99};
    RunFrames(1);
    EXPECT_FALSE(Input::GetKey(Key::A));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(40, 60, 0));
}

TEST(InputWithoutASystemTest, NothingIsHeldOrPressed) {
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    engine::World world;  // a world that never made an input system
    world.Frame(1.0 / 60.0);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::MousePosition(), Vector3(0, 0, 0));
    // Also requires that input systems of worlds destroyed by earlier tests are no longer current.
    EXPECT_EQ(InputSystem::Current(), nullptr);
}

TEST(KeyNameTest, EveryKeyHasADistinctNameThatReadsBack) {
    // Relies on the Key values running from 0 to KEY_COUNT - 1 without gaps.
    for (size_t i = 0; i < engine::KEY_COUNT; ++i) {
        Key key = static_cast<Key>(i);
        ASSERT_FALSE(engine::KeyName(key).empty()) << i;
        // Reading back also proves the names distinct: if two keys shared a name, it could return
        // only one of them, and the other would fail here.
        EXPECT_EQ(engine::KeyFromName(engine::KeyName(key)), key) << engine::KeyName(key);
    }
    EXPECT_EQ(engine::KeyName(Key::F1), "f1");
    EXPECT_EQ(engine::KeyName(Key::Alpha0), "0");
    EXPECT_EQ(engine::KeyName(Key::UpArrow), "up");
    // Names match case-sensitively, and text that names no key gives an empty result rather than a
    // default key.
    EXPECT_FALSE(engine::KeyFromName("Space"));
    EXPECT_FALSE(engine::KeyFromName(""));
}

}  // namespace
