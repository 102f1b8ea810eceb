/*
 * Ties a Soak to the run's life: Start creates it, BeforeFrame lets it check each frame, and
 * Finish turns its state into the result and the text that FailureLine returns.
 */
#include "app/SoakMode.h"

#include <cstdio>

#include "app/RunSetup.h"
#include "app/Soak.h"
#include "engine/log/Log.h"

namespace app {

SoakMode::SoakMode(int runs) : runs_(runs) {}

SoakMode::~SoakMode() = default;

void SoakMode::Start(engine::World&, engine::InputSystem&) { soak_ = std::make_unique<Soak>(runs_, stdout); }

bool SoakMode::BeforeFrame(engine::World&) {
    if (soak_) soak_->Check();
    return false;
}

bool SoakMode::Finish() {
    if (!soak_) return true;
    // Error() is also empty for a soak cut short, so stopping after 40 of 100 runs needs its own
    // text here.
    error_ = !soak_->Done() ? "stopped after " + std::to_string(soak_->RunsPlayed()) + " of " + std::to_string(runs_) +
                                  " runs"
                            : soak_->Error();
    if (error_.empty())
        engine::Log::Info(std::string(PROGRAM_NAME) + ": soak of " + std::to_string(soak_->RunsPlayed()) +
                          " runs done, " + std::to_string(soak_->RunsWon()) + " won");
    soak_.reset();
    return error_.empty();
}

std::string SoakMode::FailureLine() const { return error_.empty() ? std::string() : "--soak: " + error_; }

}  // namespace app
