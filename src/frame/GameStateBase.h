#pragma once
// Base of the game's states: entering needs no set-up, so only Exit and Execute are left to supply.

#include "frame/State.h"

class GameStateBase : public State {
public:
    /// Does nothing, whatever `data` holds.
    void Enter(const std::any& /*data*/) override {}
};
