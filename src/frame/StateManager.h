#pragma once
// A keyed state machine any component's object can carry: states registered under enumeration values
// (StateKey), switched by key, the current one executed when the host calls UpdateExecute (it runs no
// per-frame hook of its own).
//
//   auto* machine = GetGameObject()->AddComponent<StateManager>();
//   machine->Configure(this);                             // handed to every Enter
//   machine->AddState(Mode::Idle, std::make_unique<IdleState>());
//   machine->ChangeState(Mode::Idle);
//   ... each frame: machine->UpdateExecute();
//
// The manager owns its states; a state lives as long as its manager. Mistakes (an unknown key, a key
// registered twice) are error lines that change nothing, never exceptions escaping into the frame.

#include <any>
#include <memory>
#include <unordered_map>

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "frame/State.h"
#include "frame/StateKey.h"

class StateManager : public engine::Component {
public:
    /// Key of the current state; empty before the first change.
    const StateKey& CurrentStateKey() const { return stateKey_; }
    /// The current state, or nullptr before the first change.
    State* CurrentState() const { return currentState_; }
    /// The state that was current before the last change, or nullptr.
    State* LastState() const { return lastState_; }

    /// Sets what every state's Enter receives. A std::any, so a state takes back the exact type it was
    /// given (std::any_cast<Host*>). Usually the hosting component, which lives as long as the manager;
    /// to hand over anything that may be destroyed sooner, pass an engine::Handle.
    void Configure(std::any owner) { owner_ = std::move(owner); }
    /// Registers `state` under `key`; false, with an error line and nothing changed, when the key is
    /// already registered or the state is null.
    bool AddState(StateKey key, std::unique_ptr<State> state);
    /// Exits the current state (it becomes the last state) and enters the one under `key`, even when
    /// that is the current key again. False, with an error line and nothing changed, for an unknown key.
    bool ChangeState(StateKey key);
    /// Execute of the current state, if there is one.
    void UpdateExecute();

    static void Reflect(engine::TypeInfo<StateManager>&) {}

private:
    StateKey stateKey_;
    std::unordered_map<StateKey, std::unique_ptr<State>, StateKey::Hash> states_;
    // Both point into states_, whose entries are never removed while the manager lives.
    State* currentState_ = nullptr;
    State* lastState_ = nullptr;
    std::any owner_;
};
