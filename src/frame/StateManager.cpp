/*
 * Files states by key and switches between them. ChangeState looks the new state up before it
 * touches the current one, then runs Exit, updates the key and pointer, and runs Enter.
 */
#include "frame/StateManager.h"

#include "engine/log/Log.h"

bool StateManager::AddState(StateKey key, std::unique_ptr<State> state) {
    if (!state) {
        engine::Log::Error("AddState: state " + key.Name() + " is null; pass a state object to register");
        return false;
    }
    // The call already owns the state, so a refused one is destroyed along with the parameter.
    if (states_.contains(key)) {
        engine::Log::Error("AddState: state " + key.Name() +
                           " is already in state stack; register each key once");
        return false;
    }
    states_.emplace(key, std::move(state));
    return true;
}

bool StateManager::ChangeState(StateKey key) {
    auto found = states_.find(key);
    if (found == states_.end()) {
        engine::Log::Error("State " + key.Name() + " selectionMode exist in state stack");
        return false;
    }
    if (currentState_) {
        lastState_ = currentState_;
        currentState_->Exit();
    }
    // Updated between the two hooks: Exit still sees the old key, Enter the new one.
    stateKey_ = key;
    currentState_ = found->second.get();
    currentState_->Enter(owner_);
    engine::Log::Warning("Change state to: " + key.Name());
    return true;
}

void StateManager::UpdateExecute() {
    if (currentState_) currentState_->Execute();
}
