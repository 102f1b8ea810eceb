#pragma once
// --soak N: many runs of the game one after another in one process (Soak counts them and samples the
// memory); the run stops once every run was played. Stopping earlier, or a run that got stuck, fails
// the run.

#include <memory>
#include <string>

#include "app/RunMode.h"

namespace app {

class Soak;

class SoakMode final : public RunMode {
public:
    /// A soak of `runs` (≥ 1) runs.
    explicit SoakMode(int runs);
    ~SoakMode() override;

    void Start(engine::World& world, engine::InputSystem& input) override;
    bool BeforeFrame(engine::World& world) override;
    /// Says how it went: a line with the runs played and won, or the failure kept for FailureLine.
    bool Finish() override;
    std::string FailureLine() const override;

private:
    int runs_;
    std::unique_ptr<Soak> soak_;
    std::string error_;
};

}  // namespace app
