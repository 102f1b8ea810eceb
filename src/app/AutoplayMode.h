#pragma once
// --autoplay and --report: the bot holds and steers (Autoplay), and the run's report (RunReport) is
// written when the result screen opens and again when the run stops. Headless, the report written is
// where the run ends, unless something plays on past the result screen (an --input script, a soak).

#include <filesystem>
#include <memory>

#include "app/RunMode.h"

namespace app {

class Autoplay;
class RunReport;

class AutoplayMode final : public RunMode {
public:
    /// `reportFile` empty: no report. `playsOn`: the run goes on past the first result screen.
    AutoplayMode(bool autoplay, bool playsOn, std::filesystem::path reportFile);
    ~AutoplayMode() override;

    void Start(engine::World& world, engine::InputSystem& input) override;
    bool BeforeFrame(engine::World& world) override;
    /// The report's last writing; false when it could not be written.
    bool Finish() override;
    void Release() override;

private:
    bool autoplay_;
    bool playsOn_;
    std::filesystem::path reportFile_;
    std::unique_ptr<Autoplay> bot_;
    std::unique_ptr<RunReport> report_;
};

}  // namespace app
