#pragma once
// One state of a StateManager: entered when it becomes current, executed while it is, exited when the
// manager moves on.

#include <any>

class State {
public:
    virtual ~State() = default;

    /// The state became current; `data` is the manager's owner (see StateManager::Configure), empty if
    /// none was given. Typical use: `auto* host = std::any_cast<Host*>(data);`.
    virtual void Enter(const std::any& data) = 0;
    /// The state stops being current (a change to another key, or to its own key again).
    virtual void Exit() = 0;
    /// Called by StateManager::UpdateExecute while the state is current.
    virtual void Execute() = 0;
};
