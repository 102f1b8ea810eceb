#pragma once
// Moves the character every frame under one-finger control, on the character's root object (beside
// its CharacterController, tagged with GameConst's player tag). While the primary pointer is held the
// character runs forward (+z of its parent's space) and follows the finger's sideways drag, relative
// to where the finger went down, inside the road's width; releasing stops it. A jump (a kicker, or the
// space key for desktop testing) carries it forward on a ballistic arc whether or not a finger is down.
// The heading turns smoothly towards the motion. Three hooks tell the skin to run, idle and jump.
//
// The parent's space must coincide with world space: positions are read locally for x and z but the
// target is compared with the world position. The track is laid along +z; the sideways limits are
// centred on the road's centre line at the character's depth (x = 0 without a road).

#include "engine/state/WorldLocal.h"
#include "engine/content/EventHook.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "services/SoundKeys.h"

class Road;

class PlayerController : public engine::Component {
public:
    /// Depth in front of the camera of the plane the drag is measured on, in world units.
    static constexpr float TOUCH_DEPTH = 5.5f;
    /// World units the target moves per world unit the finger moves on that plane.
    static constexpr float DRAG_GAIN = 2.2f;
    /// Lateral smoothing rate, per second of smoothed frame time (0.75 of the way per frame at 60 fps).
    static constexpr float LATERAL_RATE = 45;
    /// Seconds the heading takes to settle.
    static constexpr float TURN_SMOOTH_TIME = 0.3f;
    static constexpr float DEGREES_PER_RADIAN = 57.29578f;
    /// Horizontal move in world units below which the heading is kept; one frame of running at 60 fps
    /// and speed 5 moves over eighty times as far.
    static constexpr float HEADING_MIN_MOVE = 0.001f;
    static constexpr const char* JUMP_SOUND = SoundKeys::JUMP;
    static constexpr float JUMP_SOUND_VOLUME = 0.6f;
    /// Tweens made room for as the run begins (the body's changes, hits, the finish sequence): no
    /// shipped level's autoplayed run, its result screen included, makes more.
    static constexpr size_t RUN_TWEEN_ROOM = 64;

    /// Whether pointer input steers and runs any character. True at program start and on every
    /// controller's first frame; the body's death sets it false.
    static inline engine::WorldLocal<bool> CanSwipe{true};

    // --- Set in content ------------------------------------------------------------------------
    /// The capsule mover on the same object, found at creation.
    engine::Handle<engine::CharacterController> character;
    /// Distance from the road's centre line to its edge.
    float roadWidth = 5;
    /// Margin kept between the character's centre and the road's edge.
    float radius = 1;
    /// Forward speed while running, units per second.
    float speed = 5;
    /// Initial upward speed of a jump, units per second.
    float jumpVelocity = 20;
    /// Downward acceleration of a jump, units per second squared.
    float jumpGravity = 9.8f;
    /// Forward speed while jumping, units per second.
    float jumpSpeed = 10;
    /// Raised when running starts (the pointer goes down, or a jump lands with it held).
    engine::EventHook startRunEvent;
    /// Raised when the character comes to a stand (the pointer goes up, or a jump lands without it).
    engine::EventHook startIdleEvent;
    /// Raised when a jump starts.
    engine::EventHook startJumpEvent;
    /// Whether the jump clock is pinned to the jump's end when a jump lands (so the height returns to 0).
    bool CanJump = true;

    // --- State of the frame steps (read by tests and the developer overlay) ----------------------
    /// A drag is in progress and its origin has been captured.
    bool isTouchDown = false;
    /// Steering and running are active this frame (pointer held and CanSwipe).
    bool flag = false;
    bool jumping = false;
    /// Lateral target coordinate (parent space).
    float xPosition = 0;
    /// Current jump height from the ballistic formula.
    float yPosition = 0;
    /// Forward coordinate computed this frame.
    float zPosition = 0;
    /// Seconds since the jump started.
    float jumpTime = 0;
    /// Duration of the current jump, seconds.
    float jumpTotalTime = 0;
    /// State of the heading smoothing, degrees per second.
    float turnVelocity = 0;
    /// Heading towards the target point, degrees (0 = +z, positive towards +x); kept while the move
    /// to the target is shorter than HEADING_MIN_MOVE.
    float targetAngle = 0;
    /// Smoothed heading applied this frame, degrees.
    float angle = 0;
    /// Clamped lateral target before smoothing.
    float num = 0;
    /// Pointer position in pixels (x, y) and depth (z).
    engine::Vector3 touchPosition;
    /// Scaled world point under the pointer when the drag began (x already times DRAG_GAIN).
    engine::Vector3 touchPositionOrigin;
    /// The character's parent-space position when the drag began.
    engine::Vector3 playerPositionOrigin;
    /// Target point computed this frame.
    engine::Vector3 target;
    /// Target point minus the character's world position.
    engine::Vector3 direction;

    /// Forward speed while running.
    float Speed() const { return speed; }

    void Awake() override;
    /// A new level re-enables input: CanSwipe := true. Finds the road of the character's level.
    void Start() override;
    void Update() override { DoControl(); }

    /// One frame of control: pointer, hooks, steering, forward motion, the capsule move, heading, jump.
    void DoControl();
    /// Starts a jump unless one is in progress (then: no hook, no sound, the clock runs on).
    void Jump();

    static void Reflect(engine::TypeInfo<PlayerController>& t);

private:
    /// The main camera, looked up again only when the kept one is gone.
    engine::Camera* MainCamera();
    /// Steering of step 4 for a frame with the pointer held and CanSwipe.
    void Steer();

    engine::Handle<engine::Camera> mainCamera_;
    /// The road whose centre line the steering limits follow; empty in a level without one.
    engine::Handle<Road> road_;
    bool warnedNoCamera_ = false;
    bool warnedNoCharacter_ = false;
    /// The finger has driven the character in this level (its start is reported).
    bool runStarted_ = false;
};
