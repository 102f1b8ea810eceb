/*
 * Sets up a bot, a report, both or neither, as the constructor's arguments ask, and drives them
 * through the run. Both are made in Start and dropped in Release; every method between tests the
 * pointers, so either can be absent.
 */
#include "app/AutoplayMode.h"

#include <utility>

#include "app/Autoplay.h"
#include "app/RunReport.h"
#include "playerdata/Profile.h"

namespace app {

AutoplayMode::AutoplayMode(bool autoplay, bool playsOn, std::filesystem::path reportFile)
    : autoplay_(autoplay), playsOn_(playsOn), reportFile_(std::move(reportFile)) {}

AutoplayMode::~AutoplayMode() = default;

void AutoplayMode::Start(engine::World& world, engine::InputSystem& input) {
    if (autoplay_) {
        bot_ = std::make_unique<Autoplay>(input);
        bot_->SetPlaysOn(playsOn_);
    }
    if (!reportFile_.empty()) {
        const Profile* profile = Profile::Instance();
        report_ = std::make_unique<RunReport>(world, profile ? profile->PlayLevel() : 1, reportFile_);
    }
}

bool AutoplayMode::BeforeFrame(engine::World& world) {
    // The bot steers even on the call that ends the run.
    if (bot_) bot_->Steer(world);
    // Headless, the result screen is where the run ends: there is nobody to look at it.
    return report_ && report_->Written() && !playsOn_;
}

// Without a report nothing can fail to be written.
bool AutoplayMode::Finish() { return !report_ || report_->Finish(); }

void AutoplayMode::Release() {
    bot_.reset();
    report_.reset();
}

}  // namespace app
