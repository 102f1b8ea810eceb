#pragma once
// An animation state machine driven by named triggers ("run", "jump", "kick"). It keeps the current
// state and how far it has played; while it is enabled, AnimationSystem plays the state's clip on the
// objects below it, cross-fading as states change.
//
// Each Update, in game time:
//   1. the first transition that can be taken is taken: those from any state first, then those from
//      the current state, each group in content order. A transition on a trigger takes (and clears)
//      the trigger; entering a state (the current one too: a transition into itself restarts it)
//      starts it from 0;
//   2. the state plays on by deltaTime × speed; a state that does not loop, reaching its length,
//      completes: the completed listeners run, then a transition that can now be taken is taken.
// A trigger stays set until a transition takes it or it is reset, however many frames that is: a
// "jump" set where no transition uses it fires later from the first state that has one. Reset
// triggers that must not linger.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationPose.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"

namespace engine {

class Animator final : public Component {
public:
    ~Animator() override;

    /// The states and transitions; call Rebind after changing it from code.
    AnimatorController controller;
    /// Multiplies the play rate of every state; 0 holds the current pose, below 0 is taken as 0.
    float speed = 1;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    /// Checks the controller (each problem is logged and the faulty state or transition left out),
    /// clears the triggers and enters the default state. Awake calls it.
    void Rebind();

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    bool IsTriggerSet(std::string_view name) const;
    /// Enters the named state at once, without a transition; false (with a warning) when there is none.
    bool Play(std::string_view state);

    /// The current state's name; "" before Awake or without states.
    const std::string& GetCurrentStateName() const;
    bool IsInState(std::string_view name) const { return current_ >= 0 && GetCurrentStateName() == name; }
    /// The current state's clip name ("" for none).
    const std::string& GetCurrentClip() const;
    /// Whether the current state loops (false without states).
    bool IsStateLooping() const { return current_ >= 0 && nodes_[current_].loop; }
    /// Grows each time a state is entered (a restart too): a new pass of a clip begins.
    uint64_t GetStateEntryCount() const { return entries_; }
    /// The states that passed the checks, in content order, and their clips.
    size_t GetStateCount() const { return nodes_.size(); }
    const std::string& GetStateClip(size_t index) const { return nodes_[index].clip; }
    /// 0 on entering the state, 1 after one pass; a looping state goes on past 1 (its fractional part
    /// is the place in the loop), one that does not stays at 1.
    float GetNormalizedTime() const;
    /// Seconds the current state has played (speed applied).
    double GetStateTime() const { return stateTime_; }
    /// Whether the current state has played to its end (never for a looping state).
    bool IsStateCompleted() const { return completed_; }

    /// Called with the state's name each time a state that does not loop completes.
    void OnStateCompleted(std::function<void(const std::string&)> listener);

    static void Reflect(TypeInfo<Animator>& t) {
        t.Field("controller", &Animator::controller).Field("speed", &Animator::speed);
    }

private:
    friend class AnimationSystem;

    /// A state that passed the checks, copied so that changes to `controller` wait for Rebind.
    struct Node {
        std::string name;
        std::string clip;
        double length;
        bool loop;
    };
    /// A transition with its states resolved to indices of nodes_.
    struct Link {
        int from;  // -1: any state
        int to;
        std::string trigger;
        bool onComplete;
    };

    int FindState(std::string_view name) const;
    void Enter(int state);
    bool CanTake(const Link& link) const;
    /// Takes the first transition that can be taken; false when there is none.
    bool TakeTransition();
    /// "Animator on 'Player/Skin'", for log lines.
    std::string Describe() const;

    std::vector<Node> nodes_;
    std::vector<Link> links_;
    std::vector<std::string> triggers_;
    std::vector<std::function<void(const std::string&)>> completedListeners_;
    int current_ = -1;
    /// Counts state entries, so a completed listener that changes the state is noticed.
    uint64_t entries_ = 0;
    double stateTime_ = 0;
    bool completed_ = false;
    AnimationPose pose_;
};

}  // namespace engine
