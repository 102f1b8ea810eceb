#pragma once
// A bot that plays the level the way a player would: it holds the pointer down for the whole run and
// drags it sideways to line the character up with the best spot of the next row of track objects.
//
// It uses only what the screen shows: where the track objects ahead are and how wide, what kind they
// are and the formula written on them, the character's place on the road and the body's size. It
// does not reach into the game's components beyond those. The choice is deliberately simple: for each
// lateral spot on the road it adds up what passing there would do — a formula's growth (what it kills
// counts as very bad), a gem's value, a hazard's harm — and keeps the best spot, the nearest to where
// the character is among equals.
//
// A modal prompt in the way of the run (the rate prompt, whose backdrop takes every press) is
// answered first, as a player would: the bot lets go, taps the prompt's RATE button where it is on
// the screen, and begins its drag once the prompt is gone.
//
// Told to play on through the screens (SetPlaysOn), it also taps the result screen's collect button
// once it has popped in, and the reward-skin screen's claim button, so one process can play run after
// run (--soak).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/DepthWindow.h"

class Player;
class PlayerController;
class Rate;
class ResultScene;
class RewardSkinScene;
class Road;

namespace engine {
class Button;
class Camera;
class Component;
class InputSystem;
class ManualInputSource;
class Transform;
class World;
}  // namespace engine

namespace app {

class Autoplay {
public:
    /// Something on the track as the bot sees it, in the character's parent space.
    struct Sighting {
        enum class Kind { TallGate, WeightGate, Scaler, Gem, Hazard, Other };
        Kind kind = Kind::Other;
        float x = 0;
        float z = 0;
        float halfWidth = 0;
        /// The formula shown (a Scaler's height formula); empty when it has none.
        std::string formula;
        /// A Scaler's girth formula.
        std::string formulaWeight;
        /// Index of the Tracked entry it was seen from; -1 for one not from the bot's list.
        int32_t tracked = -1;
    };

    /// A track object the bot keeps an eye on, and how to read its formulas.
    struct Tracked {
        Sighting::Kind kind = Sighting::Kind::Other;
        engine::Handle<engine::Component> object;
        std::string (*formula)(const engine::Component&) = nullptr;
        std::string (*formulaWeight)(const engine::Component&) = nullptr;
        /// Value of passing it with the body of `valuedTall` × `valuedWeight` (hundredths), kept
        /// because the body changes only at gates while the bot looks every frame.
        int32_t valuedTall = -1;
        int32_t valuedWeight = -1;
        float value = 0;
    };

    /// Score of passing through one object with a body of this size (hundredths), for ChooseLane.
    static float Value(const Sighting& object, int32_t tall, int32_t weight);
    /// The best lateral spot in [centre − halfRoad, centre + halfRoad] for passing the row `row`,
    /// starting from x = `from`; `centre` is the road's centre line at the row.
    static float ChooseLane(const std::vector<Sighting>& row, float centre, float halfRoad, float from,
                            int32_t tall, int32_t weight);
    /// ChooseLane with each object's Value given (`values[i]` for `row[i]`), so no formula is read
    /// again for every spot tried.
    static float ChooseLane(const std::vector<Sighting>& row, const std::vector<float>& values, float centre,
                            float halfRoad, float from);

    /// Takes over the input: the bot's own pointer becomes the input system's source.
    explicit Autoplay(engine::InputSystem& input);

    /// Looks at the track and sets the pointer for the next frame. Call before each frame.
    void Steer(engine::World& world);

    /// The lateral spot aimed at last (parent space), if any.
    std::optional<float> Target() const { return target_; }

    /// Whether the bot taps collect on the result screen and claim on the reward-skin screen (off at
    /// first: a run then stays on the result screen).
    void SetPlaysOn(bool playsOn) { playsOn_ = playsOn; }

    /// Name of the rate prompt's confirming button, below the prompt's content.
    static constexpr const char* RATE_BUTTON = "RateButton";

private:
    /// The pointer's screen x that puts the controller's lateral target at `x`; empty without a camera.
    std::optional<float> PointerFor(float x, const engine::Camera& camera) const;
    /// Finds the character, the camera and the track objects again when objects were made or went
    /// (and, with nothing to steer, every few frames): a search of the whole scene every frame would
    /// cost more than the game's own frame once a level has its scenery.
    void Rescan(engine::World& world);
    /// Taps the rate prompt's button while the prompt shows; true while the bot is busy with it.
    bool AnswerPrompt();
    /// With SetPlaysOn, taps the button that leaves the result or reward-skin screen while one can be
    /// pressed; true while the bot is busy with it.
    bool LeaveScreen();
    /// One frame of a tap on `button` (let go, press twice, let go, then again), counted in `frames`.
    void Tap(const engine::Button& button, int& frames);

    engine::ManualInputSource* pointer_;
    /// The drag as it began: where the pointer went down on the screen and in the world, and where
    /// the character stood then.
    bool pressed_ = false;
    float pressScreenX_ = 0;
    float pressWorldX_ = 0;
    float pressCharacterX_ = 0;
    float screenY_ = 0;
    std::optional<float> target_;

    std::vector<Tracked> tracked_;
    /// tracked_ by depth in the character's parent space as the scan found them, so a frame looks
    /// only at the objects around the character however long the level is.
    engine::DepthWindow byDepth_;
    std::vector<float> depths_;
    std::vector<uint32_t> inView_;
    /// Steer's scratch lists (what is in sight, the next row of it), kept so a frame reuses their room.
    std::vector<Sighting> seen_;
    std::vector<Sighting> row_;
    std::vector<float> rowValues_;
    engine::Handle<PlayerController> controller_;
    engine::Handle<Player> body_;
    /// The level's road, whose centre line the steering range follows.
    engine::Handle<Road> road_;
    engine::Handle<engine::Camera> camera_;
    engine::Handle<Rate> rate_;
    engine::Handle<ResultScene> result_;
    engine::Handle<RewardSkinScene> rewardSkin_;
    bool playsOn_ = false;
    /// Frames spent on the current tap of the prompt's button, and of a screen's.
    int promptFrames_ = 0;
    int screenFrames_ = 0;
    uint64_t scannedWorld_ = 0;
    uint32_t scannedLiveCount_ = 0;
    uint64_t scannedCreatedCount_ = 0;
    int framesSinceScan_ = 0;
};

}  // namespace app
