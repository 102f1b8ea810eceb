#pragma once
// The character's visible body, on the root of a skin model: owns its height (`Tall`) and girth
// (`Weight`) and their look. Gates, scalers and hazards hand it formulas such as "+10" or "*2"; each is
// evaluated against the current value in hundredths (see Formula.h), the whole-number result stored,
// and the model animated towards it over 0.45 s: height through the stretch handle, girth through
// blend shape 0 of every skinned mesh. When a height animation completes the character's capsule is
// made as tall as the model.
//
// A body whose girth reaches 0 or whose height reaches 0.1 is dead: the formula that kills it stops a
// running finish sequence and plays "fall" at once; when its animation completes the result screen
// opens (once per body), steering is frozen, the head flies off and the body shrinks away and hides.
// There is no way back: later formulas still animate, and every completion runs the death again
// (another push of the head, a shrink from the current girth) without opening the result twice.
//
// A character that drops FALL_DEPTH below the lowest point of the level's road (it missed a gap or ran
// off a bend) dies the same way whatever its values: "fall" at once, the rest one body animation
// later. The camera stops following it down and its controller lets go, so it hangs out of sight.
//
// Values are kept as integer hundredths, so "Tall × 100 as a plain decimal" is exact.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/tween/Tween.h"
#include "player/SplineController.h"

class Road;

class Player : public engine::Component {
public:
    /// Seconds of every body animation.
    static constexpr float tweenTime = 0.45f;
    /// Starting height and girth.
    static constexpr float baseTall = 0.2f;
    static constexpr float baseWeight = 0.2f;
    /// Girth (blend shape 0 weight) the death shrink ends at.
    static constexpr float SHRINK_WEIGHT = -30;
    /// The head's push: a whole number of newtons from MIN (included) to MAX (excluded).
    static constexpr int PUSH_FORCE_MIN = 300;
    static constexpr int PUSH_FORCE_MAX = 650;
    /// How far below the road's lowest running surface the character's feet may drop before the run is
    /// lost: deeper than any step the capsule takes, so only a real fall counts.
    static constexpr float FALL_DEPTH = 5;

    // --- Set in the skin's template ----------------------------------------------------------------
    /// The skin's animation state machine; trigger "fall" on death.
    engine::Handle<engine::Animator> animator;
    /// The stretch handle whose `tall` sets the model's height.
    engine::Handle<SplineController> splineController;
    /// The body's meshes; blend shape 0 of each is the girth.
    std::vector<engine::Handle<engine::SkinnedMeshRenderer>> skinnedMeshes;
    /// The head: kinematic and attached to the body until death.
    engine::Handle<engine::Rigidbody> head;

    /// The character root's capsule, found at creation on the parent or the nearest ancestor with one.
    engine::Handle<engine::CharacterController> capsule;
    /// The running height animation, if any.
    engine::Tween tallTween;
    /// The running girth animation or death shrink, if any.
    engine::Tween weightTween;
    /// The result screen has been opened for this body's death.
    bool lose = false;

    float Weight() const { return static_cast<float>(weight_) / 100.0f; }
    float Tall() const { return static_cast<float>(tall_) / 100.0f; }
    /// The values in whole hundredths, as formulas see them (0.2 is 20).
    int32_t WeightHundredths() const { return weight_; }
    int32_t TallHundredths() const { return tall_; }
    /// (Weight + Tall) × 0.5: how far the boss flies at the finish.
    float Power() const { return (Weight() + Tall()) * 0.5f; }
    /// Weight ≤ 0 or Tall ≤ 0.1, or the character fell off the road.
    bool Dead() const { return weight_ <= 0 || tall_ <= 10 || fell_; }
    /// What killed the body first: "girth", "height" or "fall"; empty while it lives.
    const std::string& DeathCause() const { return deathCause_; }

    void Awake() override;
    /// Finds the level's road, whose lowest surface the fall is measured from.
    void Start() override;
    /// The fall check, once the frame's moves are done.
    void LateUpdate() override;

    /// Applies a height formula ("*2"): evaluates "(" + Tall × 100 + ")" + calculation. Empty: nothing.
    /// An evaluation error is logged at error level and changes nothing.
    void CalculateTall(const std::string& calculation);
    /// Applies a girth formula ("+10"): evaluates Weight × 100 + calculation (no parentheses, so "5"
    /// extends the number: 20 and "5" give 205). Empty: nothing. Errors as for CalculateTall.
    void CalculateWeight(const std::string& calculation);
    /// The death, if the body is dead; run when a height or girth animation completes.
    void CheckDie();
    /// The character left the road: the body dies whatever its values, as a killing formula would
    /// have it (stop, "fall", then CheckDie one body animation later); the camera stays where it is and
    /// the controller stops moving the character. Only the first call counts.
    void Fall();
    /// The first skinned mesh, or nullptr (the cutter copies its girth and material).
    engine::SkinnedMeshRenderer* GetBone() const;

    /// Animates the stretch handle's tall from its current value to newTall, replacing a running height
    /// animation without its completion; completion: UpdateCollider, then CheckDie.
    void UpdateTall(float newTall);
    /// Animates blend shape 0 of every mesh from the first mesh's current weight to newWeight, replacing
    /// a running girth animation without its completion; completion: CheckDie.
    void UpdateWeight(float newWeight);
    /// Capsule height := the head's height in the body's local space, its centre at half of that.
    void UpdateCollider();

    /// What a death tells the level the body runs in, which sits above the body and so is not known
    /// to it: called on every death, before "fall" plays; true when the run is already won (the
    /// level's loss is then not reported). The level sets it when its types are registered; unset, a
    /// death is a loss and stops nothing.
    static inline std::function<bool()> OnDeath;

    static void Reflect(engine::TypeInfo<Player>& t);

private:
    /// Blend shape 0 of the first mesh, or 0 without meshes: where a girth animation starts.
    float CurrentGirth() const;
    void SetGirth(float weight);
    /// A formula or a fall just left the body dead: stop a running finish, play "fall".
    void OnKilled();

    /// The level's loss is reported.
    bool failReported_ = false;
    bool fell_ = false;
    std::string deathCause_;
    /// The level's road, if there is one (a skin shown on its own has none).
    engine::Handle<Road> road_;
    /// Waits one body animation between a fall and its CheckDie.
    engine::Tween fallTween_;
    // baseWeight and baseTall in hundredths.
    int32_t weight_ = 20;
    int32_t tall_ = 20;
};
