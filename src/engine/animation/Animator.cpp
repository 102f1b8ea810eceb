/*
 * Runs a state machine over a checked copy of the controller. Rebind turns the content into nodes_
 * and links_, which refer to states by index, and enters the starting state. Update tries the
 * transitions, advances the clock, and on completion runs the listeners before trying the
 * transitions again. Rebind, Play and TakeTransition all change state through Enter, which resets
 * the clock and raises entries_; AnimationSystem reads that count to start a new pass.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

/// A one-shot state completes this close to its length, so 30 frames of 1/60 s end a 0.5 s state
/// however the float frame times round.
constexpr double COMPLETION_TOLERANCE = 1e-6;

// The getters return references, so they need an object that outlives the call when there is no
// current state.
const std::string EMPTY;

}  // namespace

// Out of line so the vtable lives in one object file.
Animator::~Animator() = default;

void Animator::Awake() { Rebind(); }

void Animator::OnEnable() {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Add(*this);
}

void Animator::OnDisable() {
    if (AnimationSystem* system = AnimationSystem::Current()) system->Remove(*this);
}

std::string Animator::Describe() const {
    std::string path = GetName();
    for (const GameObject* parent = GetGameObject() ? GetGameObject()->GetParent() : nullptr; parent;
         parent = parent->GetParent())
        path = parent->GetName() + "/" + path;
    return "Animator on '" + path + "'";
}

// The index is into nodes_, not controller.states; the two differ once Rebind has left a state
// out.
int Animator::FindState(std::string_view name) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The old nodes must go first, because FindState searches the nodes built so far to spot
// duplicates. The listeners and entries_ are kept: a count that went back could hide a new entry
// from the pose or from Update.
void Animator::Rebind() {
    nodes_.clear();
    links_.clear();
    triggers_.clear();
    current_ = -1;
    stateTime_ = 0;
    completed_ = false;

    for (size_t i = 0; i < controller.states.size(); ++i) {
        const AnimatorState& state = controller.states[i];
        const std::string where = Describe() + ", state " + std::to_string(i);
        if (state.name.empty()) {
            Log::Error(where + " has no name; it is left out");
            continue;
        }
        if (FindState(state.name) >= 0) {
            Log::Error(where + ": a second state named '" + state.name + "'; it is left out (names must be unique)");
            continue;
        }
        Node node{state.name, state.clip, state.length, state.loop};
        // The isfinite test is needed for NaN, which is not below 0 and would pass the second
        // test.
        if (!std::isfinite(state.length) || state.length < 0) {
            Log::Error(where + " ('" + state.name + "'): length must be 0 or more seconds; taken as 0");
            node.length = 0;
        }
        // Runs after the length is repaired, so a looping state of length -1 becomes 0 here and
        // then a one-shot, which completes on its first Update.
        if (node.loop && node.length == 0) {
            Log::Error(where + " ('" + state.name + "'): a looping state needs a length above 0; it plays once");
            node.loop = false;
        }
        nodes_.push_back(std::move(node));
    }

    // Links are resolved once all the nodes exist, so a transition may name a state listed later.
    for (size_t i = 0; i < controller.transitions.size(); ++i) {
        const AnimatorTransition& t = controller.transitions[i];
        auto leftOut = [&](const std::string& why) {
            Log::Error(Describe() + ", transition " + std::to_string(i) + " ('" + t.from + "' -> '" + t.to +
                       "'): " + why + "; it is left out");
        };
        // FindState also gives -1 for an unknown name, so this flag is what tells "any state" from
        // a mistake.
        const bool any = t.from == AnimatorTransition::ANY_STATE;
        int from = any ? -1 : FindState(t.from);
        int to = FindState(t.to);
        if (!any && from < 0) {
            leftOut(t.from.empty() ? "no \"from\" state (use \"*\" for any state)" : "no state '" + t.from + "'");
            continue;
        }
        if (to < 0) {
            leftOut("no state '" + t.to + "'");
            continue;
        }
        if (t.trigger.empty() && !t.onComplete) {
            leftOut("it needs a \"trigger\" or \"onComplete\": true");
            continue;
        }
        // The checks above ensure that from is a valid index here. An any-state link with
        // onComplete is kept, as it can still fire from the one-shot states.
        if (t.onComplete && !any && nodes_[from].loop) {
            leftOut("'" + t.from + "' loops and never completes");
            continue;
        }
        links_.push_back({from, to, t.trigger, t.onComplete});
    }

    // current_ stays -1, which Update and the getters treat as having no state.
    if (nodes_.empty()) return;
    int start = controller.defaultState.empty() ? 0 : FindState(controller.defaultState);
    if (start < 0) {
        Log::Error(Describe() + ": no default state '" + controller.defaultState + "'; starting in '" +
                   nodes_[0].name + "'");
        start = 0;
    }
    Enter(start);
}

void Animator::Enter(int state) {
    current_ = state;
    stateTime_ = 0;
    completed_ = false;
    ++entries_;
}

// A name is held at most once, so setting it twice before an Update still drives a single
// transition, and one reset clears it.
void Animator::SetTrigger(const std::string& name) {
    if (!IsTriggerSet(name)) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
    auto it = std::find(triggers_.begin(), triggers_.end(), name);
    if (it != triggers_.end()) triggers_.erase(it);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

// Pending triggers are left set, so the next Update may leave this state again at once.
bool Animator::Play(std::string_view state) {
    int index = FindState(state);
    if (index < 0) {
        Log::Warning(Describe() + ": Play('" + std::string(state) + "'): there is no such state");
        return false;
    }
    Enter(index);
    return true;
}

const std::string& Animator::GetCurrentStateName() const { return current_ >= 0 ? nodes_[current_].name : EMPTY; }

const std::string& Animator::GetCurrentClip() const { return current_ >= 0 ? nodes_[current_].clip : EMPTY; }

float Animator::GetNormalizedTime() const {
    if (current_ < 0) return 0;
    const Node& node = nodes_[current_];
    // Tested before the length, so that a completed state of length 0 reports 1 and not 0.
    if (completed_) return 1;
    if (node.length <= 0) return 0;
    // With a length of 0.5 and 1.25 seconds played, a looping state gives 2.5.
    double t = stateTime_ / node.length;
    return static_cast<float>(node.loop ? t : std::min(t, 1.0));
}

// An empty function is dropped here because calling it on completion would throw.
void Animator::OnStateCompleted(std::function<void(const std::string&)> listener) {
    if (listener) completedListeners_.push_back(std::move(listener));
}

bool Animator::CanTake(const Link& link) const {
    if (link.from >= 0 && link.from != current_) return false;
    if (link.onComplete && !completed_) return false;
    return link.trigger.empty() || IsTriggerSet(link.trigger);
}

bool Animator::TakeTransition() {
    // Any-state transitions win over the current state's, as content lists them.
    for (int pass = 0; pass < 2; ++pass) {
        for (const Link& link : links_) {
            // Pass 0 skips the links that name a state, pass 1 the any-state ones.
            if ((link.from < 0) != (pass == 0) || !CanTake(link)) continue;
            // Only the trigger of the link taken is cleared; others stay set for later calls, as
            // each call takes one transition at most.
            if (!link.trigger.empty()) ResetTrigger(link.trigger);
            Enter(link.to);
            return true;
        }
    }
    return false;
}

void Animator::Update() {
    if (current_ < 0) return;
    // Comes before the clock moves, so a state entered here already plays this frame's time.
    TakeTransition();

    const Node& node = nodes_[current_];
    // A finished one-shot holds its end, yet the call above still lets a later trigger move it on.
    if (completed_) return;
    stateTime_ += static_cast<double>(Time::DeltaTime()) * std::max(speed, 0.0f);
    if (node.loop || stateTime_ + COMPLETION_TOLERANCE < node.length) return;

    // Time beyond the end is dropped: 0.48 + 0.03 against a length of 0.5 is stored as 0.5, and
    // the next state starts from 0.
    stateTime_ = node.length;
    // Set before the listeners run, so they see the state as completed, and the onComplete links
    // need it afterwards.
    completed_ = true;
    // The count and the name are copied because a listener may call Rebind, which clears nodes_
    // and leaves node dangling.
    const uint64_t entry = entries_;
    const std::string name = node.name;
    // By index over the listeners present now: one may add another, which runs from the next completion.
    const size_t count = completedListeners_.size();
    for (size_t i = 0; i < count && i < completedListeners_.size(); ++i) {
        // Copied because a listener that adds another may reallocate the vector and destroy the
        // function while it runs.
        auto listener = completedListeners_[i];
        listener(name);
    }
    // A listener that entered another state (Play, Rebind) has decided what comes next.
    if (entry == entries_) TakeTransition();
}

}  // namespace engine
