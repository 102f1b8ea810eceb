/*
 * Drives a PlayerController through simulated frames and checks its steering, running, heading,
 * jumps and the events it raises. A test sets the pointer or a key by hand, steps the world, then
 * reads the controller's state, the character's position and the recorded hooks. Input is seen
 * when a frame runs, so a press gets a frame of its own before the finger moves; otherwise the
 * drag would have no earlier origin to measure from. The frame-rate tests build their level
 * themselves, while the others start from a character already settled on the road.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "engine/input/Key.h"
#include "engine/log/Log.h"
#include "engine/math/Maths.h"
#include "player/PlayerFixture.h"
#include "services/SoundManager.h"

using engine::GameObject;
using engine::Vector3;
using playertest::FRAME;
using playertest::PlayerFixture;

namespace {

class PlayerControllerTest : public PlayerFixture {
protected:
    // The base SetUp must run first, since it installs the input source that Press and MoveFinger
    // write to. The listeners go on before the settling frames, so a hook raised while merely
    // standing would show up in the exact hook lists the tests compare.
    void SetUp() override {
        PlayerFixture::SetUp();
        MakeRoad();
        camera = MakeCamera();
        MakeCharacter();
        controller->startRunEvent.AddListener([this] { hooks.push_back("run"); });
        controller->startIdleEvent.AddListener([this] { hooks.push_back("idle"); });
        controller->startJumpEvent.AddListener([this] { hooks.push_back("jump"); });
        Frames(3);  // first frame, then standing on the road
    }

    /// World x of the drag plane under pixel x, as the camera converts it.
    float PlaneX(float pixelX) const {
        return camera->ScreenToWorldPoint({pixelX, FINGER_Y, PlayerController::TOUCH_DEPTH}).x;
    }

    engine::Camera* camera = nullptr;
    // Names of the raised events in the order they fired, so one comparison checks order, count
    // and absence together.
    std::vector<std::string> hooks;
};

// --- Steering ----------------------------------------------------------------------------------

struct DragCase {
    // Also becomes the suffix of the generated test name, so it must be unique within its list and
    // hold just letters, digits or underscores.
    const char* name;
    float fromX;
    float toX;
    /// Whether the drag reaches past the edge: the target is then ±(roadWidth − radius) = ±4.
    bool pinned;
};
// GoogleTest finds this overload through the argument's namespace and prints the case by name
// instead of dumping the struct's bytes.
void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class DragTest : public PlayerControllerTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragTest, TargetIsTheOriginPlusTwoPointTwoTimesTheDragClampedToTheRoad) {
    const DragCase drag = GetParam();
    // This frame fixes the drag's origin at fromX. The target stays 0 even for a press at pixel 0
    // or 1080, because no drag has happened yet.
    Press(drag.fromX);
    world.Frame(FRAME);
    ASSERT_TRUE(controller->isTouchDown);
    EXPECT_EQ(controller->num, 0) << "pressing alone never jumps the character to the finger";

    MoveFinger(drag.toX);
    world.Frame(FRAME);
    // Measured on the drag plane rather than in pixels, so the expectation follows the camera's
    // own projection.
    const float unclamped = 2.2f * (PlaneX(drag.toX) - PlaneX(drag.fromX));
    if (drag.pinned) {
        // Asks for clearly more than the limit of 4, so a changed camera can't quietly turn this
        // into an unclamped case.
        EXPECT_GT(std::abs(unclamped), 4.5f) << "the case must really drag past the edge";
        EXPECT_EQ(controller->num, unclamped > 0 ? 4.0f : -4.0f);
    } else {
        EXPECT_NEAR(controller->num, unclamped, 1e-4f);
    }
    // A positive product means both values have the same sign, which lets one check serve left and
    // right drags.
    EXPECT_GT(Position().x * controller->num, 0) << "the character moved towards the target";
    EXPECT_GT(controller->angle * controller->num, 0) << "and turns towards its motion";
    EXPECT_LT(std::abs(controller->angle), std::abs(controller->targetAngle)) << "smoothly";

    // Back to where the finger went down: the target returns there at once, with no overshoot kept.
    MoveFinger(drag.fromX);
    world.Frame(FRAME);
    EXPECT_NEAR(controller->num, 0, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Drags, DragTest,
                         ::testing::Values(DragCase{"SmallDragRight", 540, 640, false},
                                           DragCase{"SmallDragLeft", 540, 400, false},
                                           DragCase{"FarPastTheRightEdge", 0, 1080, true},
                                           DragCase{"FarPastTheLeftEdge", 1080, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerControllerTest, ANewTouchCapturesANewOriginFromTheCharactersPlace) {
    Press(540);
    world.Frame(FRAME);
    MoveFinger(700);
    Frames(30);
    const float reached = Position().x;
    ASSERT_GT(reached, 0.5f);
    Release();
    Frames(5);
    EXPECT_NEAR(Position().x, reached, 1e-3f) << "releasing keeps the lateral position";

    Press(100);  // far left of the first touch
    world.Frame(FRAME);
    // Were the finger's place taken as absolute, pixel 100 would pull the target to the left of
    // the centre; instead it still equals the x reached by the first touch.
    EXPECT_NEAR(controller->num, reached, 1e-3f) << "relative: the new origin is where the character stands";
}

struct FrameRateCase {
    const char* name;
    /// The steady rate before the drag.
    double fps;
    /// Length of the frame that takes the drag.
    double dragFrame;
    // Expected share of the way to the target covered in the drag frame: 1/60 × 45 = 0.75 at 60
    // fps, while 1/30 × 45 = 1.5 is clamped to 1.
    float factor;
};
void PrintTo(const FrameRateCase& c, std::ostream* os) { *os << c.name; }

// Derives from PlayerFixture directly because PlayerControllerTest's SetUp already runs frames at
// 1/60 s. Those would linger in the smoothed frame time and spoil the cases at other rates.
class LateralLerpTest : public PlayerFixture, public ::testing::WithParamInterface<FrameRateCase> {};

TEST_P(LateralLerpTest, FactorIsSmoothedFrameTimeTimesFortyFiveClampedToOne) {
    const FrameRateCase rate = GetParam();
    const double frame = 1.0 / rate.fps;
    MakeRoad();
    MakeCamera();
    MakeCharacter();
    // Runs at the case's own rate, so the smoothed time has settled on it before the drag frame.
    Frames(3, frame);
    Press(540);
    world.Frame(frame);
    MoveFinger(1000);
    world.Frame(rate.dragFrame);
    ASSERT_GT(controller->num, 1);
    // The character starts at x = 0, so after a single interpolation step its x is simply target ×
    // factor. The assertion above keeps this from passing as 0 = 0.
    EXPECT_NEAR(controller->xPosition, controller->num * rate.factor, 1e-5f);
    EXPECT_NEAR(Position().x, controller->xPosition, 1e-3f) << "nothing blocks the sideways move";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, LateralLerpTest,
                         ::testing::Values(FrameRateCase{"Sixty", 60, 1.0 / 60, 0.75f},
                                           FrameRateCase{"FortyFive", 45, 1.0 / 45, 1},
                                           FrameRateCase{"Thirty", 30, 1.0 / 30, 1},
                                           // Smoothed: 1/60 + (1/30 − 1/60) × 0.2 = 0.02 s, not the frame's own 1/30.
                                           FrameRateCase{"OneLongFrameAfterSixty", 60, 1.0 / 30, 0.9f}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Running, standing and the hooks --------------------------------------------------------------

TEST_F(PlayerControllerTest, RunsForwardOnlyWhileHeldAndStopsInTheReleaseFrame) {
    const float startZ = Position().z;
    Press(540);
    Frames(60);
    EXPECT_NEAR(Position().z - startZ, 5.0f, 1e-3f) << "speed 5 for one second";
    EXPECT_NEAR(Position().y, 0, 0.02f) << "gravity keeps the capsule on the road";

    Release();
    world.Frame(FRAME);
    // Taken after the release frame, so comparing with it proves standing still from then on.
    // Motion within the release frame itself shows up just in the later comparison with startZ.
    const Vector3 stopped = Position();
    Frames(30);
    EXPECT_NEAR(Position().z, stopped.z, 1e-4f);
    EXPECT_NEAR(Position().z - startZ, 5.0f, 1e-3f) << "no forward motion in the release frame itself";
    EXPECT_EQ(hooks, (std::vector<std::string>{"run", "idle"}));
}

TEST_F(PlayerControllerTest, WithoutCanSwipeAHeldPointerOnlyRaisesTheHooks) {
    // The flag is static and so shared by all controllers, which is why a controller created later
    // can restore it.
    PlayerController::CanSwipe = false;  // the body died
    const Vector3 start = Position();
    Press(540);
    world.Frame(FRAME);
    MoveFinger(1000);
    Frames(30);
    Release();
    world.Frame(FRAME);
    EXPECT_NEAR(Position().x, start.x, 1e-4f);
    EXPECT_NEAR(Position().z, start.z, 1e-4f);
    EXPECT_EQ(hooks, (std::vector<std::string>{"run", "idle"}));

    // A new level's controller turns input back on at its first frame.
    GameObject* next = GameObject::Create("Next");
    next->AddComponent<engine::CharacterController>();
    next->AddComponent<PlayerController>();
    // Adding the component leaves the flag alone; it is the controller's first frame that sets it.
    EXPECT_FALSE(PlayerController::CanSwipe);
    world.Frame(FRAME);
    EXPECT_TRUE(PlayerController::CanSwipe);
}

// --- Heading -------------------------------------------------------------------------------------

struct StandCase {
    const char* name;
    /// Pixel x the finger drags to before letting go; the centre means the character never ran.
    float dragTo;
    /// Left between the lateral target and the character's x once it stands (a rounding residue).
    float residue;
};
void PrintTo(const StandCase& c, std::ostream* os) { *os << c.name; }

class StandingHeadingTest : public PlayerControllerTest, public ::testing::WithParamInterface<StandCase> {};

TEST_P(StandingHeadingTest, AStandingCharacterKeepsTheHeadingOfItsLastMove) {
    const StandCase stand = GetParam();
    if (stand.dragTo != CENTER_X) {
        Press(CENTER_X);
        world.Frame(FRAME);
        MoveFinger(stand.dragTo);
        Frames(2);  // still turning: the heading has not yet come back round to the road
        ASSERT_GT(controller->targetAngle, 5) << "the run really turned right";
    }
    // Both angles are read before the release, so a change in the very first standing frame is
    // caught too.
    const float heading = controller->targetAngle;
    const float yaw = controller->angle;
    Release();
    // Plants the residue directly. Read as a direction with no forward motion, even −3e-7 would
    // mean a quarter turn to the left, so the heading must not be derived from it while standing.
    controller->xPosition = Position().x + stand.residue;

    for (int frame = 0; frame < 120; ++frame) {
        world.Frame(FRAME);
        // Exact equality is intended: the target heading must be left untouched, while the angle
        // may still ease towards it.
        ASSERT_EQ(controller->targetAngle, heading) << "frame " << frame;
        // From where it stood, the heading only settles towards the last move: never back past it.
        ASSERT_GE(controller->angle, std::min(yaw, heading) - 1e-3f) << "frame " << frame;
        ASSERT_LE(controller->angle, std::max(yaw, heading) + 1e-3f) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Stands, StandingHeadingTest,
                         ::testing::Values(StandCase{"NeverRanResidueToTheLeft", 540, -3e-7f},
                                           StandCase{"NeverRanResidueToTheRight", 540, 3e-7f},
                                           StandCase{"AfterTurningRightResidueToTheLeft", 800, -3e-7f},
                                           StandCase{"AfterTurningRightNoResidue", 800, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Jumps ---------------------------------------------------------------------------------------

TEST_F(PlayerControllerTest, KickerJumpWithoutAFingerCarriesTheCharacterForwardForItsWholeArc) {
    // The sound manager is a shared instance; clearing it lets the final comparison show that this
    // test's two Jump calls played one sound.
    SoundManager::Instance()->ClearPlayed();
    const Vector3 start = Position();
    controller->Jump();  // as a kicker does, from its trigger contact
    EXPECT_EQ(hooks, (std::vector<std::string>{"jump"}));
    EXPECT_NEAR(controller->jumpTotalTime, 20 / 9.8f * 2, 1e-5f);

    int airborneFrames = 0;
    float peak = 0;
    bool retried = false;
    // The arc lasts 2 × 20 / 9.8 ≈ 4.08 s, about 245 frames; the cap of 400 ends the loop if the
    // jump never does.
    while (controller->jumping && airborneFrames < 400) {
        world.Frame(FRAME);
        ++airborneFrames;
        peak = std::max(peak, Position().y);
        if (airborneFrames == 60 && !retried) {
            retried = true;
            const float clock = controller->jumpTime;
            controller->Jump();  // a second kicker mid-air
            EXPECT_EQ(controller->jumpTime, clock) << "the clock is not restarted";
        }
    }
    const double airborne = airborneFrames * FRAME;
    EXPECT_NEAR(airborne, 4.08, 0.02);
    EXPECT_NEAR(Position().z - start.z, 10 * airborne, 0.05) << "forward at jumpSpeed 10 all the way";
    // Each move rises to twice the ballistic height v·t − g·t²/2 of the previous frame; the top is
    // 2 × v² / 2g ≈ 40.8.
    EXPECT_NEAR(peak, 40.8f, 0.2f);
    EXPECT_EQ(hooks, (std::vector<std::string>{"jump", "idle"})) << "one jump hook; landing without a finger idles";
    EXPECT_EQ(SoundManager::Instance()->GetPlayed(),
              (std::vector<SoundManager::PlayedSound>{{"jump-02", 0.6f}}));

    // Landed: gravity presses it back onto the road and, with no finger, it stays.
    Frames(30);
    const Vector3 landed = Position();
    EXPECT_NEAR(landed.y, 0, 0.02f);
    Frames(30);
    EXPECT_NEAR(Position().z, landed.z, 1e-4f);
    EXPECT_NEAR(controller->yPosition, 0, 1e-3f) << "CanJump pins the clock to the jump's end";
}

TEST_F(PlayerControllerTest, NoRunOrIdleHooksDuringAJumpAndLandingWithAFingerRuns) {
    Press(540);
    world.Frame(FRAME);
    // Drops the "run" raised by the press, so the lists below start with the jump.
    hooks.clear();
    controller->Jump();
    // The three stretches add up to 60 frames, one second of a jump of about four, so the release
    // and the second press both fall in mid-air.
    Frames(20);
    Release();
    Frames(20);
    Press(540);
    Frames(20);
    EXPECT_EQ(hooks, (std::vector<std::string>{"jump"})) << "presses and releases in the air raise nothing";

    for (int i = 0; controller->jumping && i < 300; ++i) world.Frame(FRAME);
    EXPECT_EQ(hooks, (std::vector<std::string>{"jump", "run"})) << "the finger is down at landing";
    const float z = Position().z;
    // Twelve frames are 0.2 s, which at speed 5 gives 1 unit; still moving at the jump's speed of
    // 10 would give 2.
    Frames(12);
    EXPECT_NEAR(Position().z - z, 1.0f, 0.01f) << "running on at speed 5";
}

TEST_F(PlayerControllerTest, SpaceKeyJumpsAndCanJumpFalseLeavesTheClockPastTheEnd) {
    // Despite its name, the flag doesn't prevent a jump. It decides whether the clock is pinned to
    // the jump's end on landing.
    controller->CanJump = false;
    input->PressKey(engine::Key::Space);
    world.Frame(FRAME);
    EXPECT_TRUE(controller->jumping);
    EXPECT_EQ(hooks, (std::vector<std::string>{"jump"}));

    for (int i = 0; controller->jumping && i < 300; ++i) world.Frame(FRAME);
    EXPECT_FALSE(controller->jumping) << "the jump ends even with the clock left running";
    EXPECT_GT(controller->jumpTime, controller->jumpTotalTime);
    // Past the end, v·t − g·t²/2 drops below zero: at 245 frames, t ≈ 4.083 s, it gives about
    // −0.03.
    EXPECT_LT(controller->yPosition, 0) << "the small negative height of the landing frame stays";
    const float kept = controller->yPosition;
    Frames(10);
    EXPECT_EQ(controller->yPosition, kept);
}

TEST_F(PlayerControllerTest, SteeringWithoutAMainCameraIsAnErrorOnceAndTheTargetStays) {
    // Deactivating the object leaves no main camera to be found. The log capture starts before the
    // press, so the count covers all eleven frames with the finger down.
    camera->GetGameObject()->SetActive(false);
    engine::LogCapture log;
    Press(540);
    world.Frame(FRAME);
    MoveFinger(1000);
    Frames(10);
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "no main camera"));
    EXPECT_NEAR(Position().x, 0, 1e-4f);
    // Eleven frames at speed 5 come to about 0.92 units, so 0.5 leaves a margin.
    EXPECT_GT(Position().z, 0.5f) << "running still works";
}

}  // namespace
