/*
 * Keeps the ad that covers the screen and the list of banners, works out where they lie in screen
 * pixels, and turns pointer presses on them into callbacks. Callers hold tokens and ids, both
 * counted up from 1, so 0 stands for no ad and a stale token changes nothing. PollInput records
 * what a press landed on and runs a callback only if the release lands on the same target.
 * Rectangles are computed from the current screen size on each call, so they follow a resize.
 */
#include "engine/platform/AdOverlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/platform/Screen.h"
#include "engine/time/Time.h"

namespace engine {

AdOverlay* AdOverlay::Current() {
    World* world = World::Current();
    return world ? world->FindSubsystem<AdOverlay>() : nullptr;
}

// Replacing an ad drops its callbacks without running them, and its token stops matching from here
// on.
int AdOverlay::ShowFullScreen(FullScreen content) {
    fullScreen_ = std::move(content);
    fullScreenToken_ = nextToken_++;
    return fullScreenToken_;
}

void AdOverlay::SetDetail(int token, std::string detail) {
    if (token != 0 && token == fullScreenToken_) fullScreen_.detail = std::move(detail);
}

void AdOverlay::HideFullScreen(int token) {
    if (token == 0 || token != fullScreenToken_) return;
    fullScreenToken_ = 0;
    // Resetting the content also releases whatever the ad's callbacks had captured.
    fullScreen_ = FullScreen{};
}

int AdOverlay::AddBanner(AdsSdk::BannerSize size, AdsSdk::BannerPosition position, std::function<void()> onClick) {
    Banner banner;
    banner.id = nextBannerId_++;
    banner.size = size;
    banner.position = position;
    banner.onClick = std::move(onClick);
    banners_.push_back(std::move(banner));
    return banners_.back().id;
}

void AdOverlay::SetBannerVisible(int id, bool visible) {
    for (Banner& banner : banners_)
        if (banner.id == id) banner.visible = visible;
}

// If the banner is being pressed, its id matches nothing at the release, so that press ends
// without a click.
void AdOverlay::RemoveBanner(int id) {
    std::erase_if(banners_, [id](const Banner& banner) { return banner.id == id; });
}

float AdOverlay::Scale() {
    // The geometric mean of the width and height ratios: 1080 × 1920 gives 1, 2160 × 3840 gives 2.
    return std::sqrt(static_cast<float>(Screen::Width()) / 1080.0f * static_cast<float>(Screen::Height()) / 1920.0f);
}

UiRect AdOverlay::CloseButtonRect() {
    const float scale = Scale();
    const float width = CLOSE_WIDTH * scale, height = CLOSE_HEIGHT * scale, margin = CLOSE_MARGIN * scale;
    // The origin is bottom-left, so the top right corner is reached by subtracting: at scale 1 on
    // 1080 × 1920 the button starts at (800, 1770).
    return {static_cast<float>(Screen::Width()) - margin - width, static_cast<float>(Screen::Height()) - margin - height,
            width, height};
}

UiRect AdOverlay::BannerRect(const Banner& banner) {
    // Density-independent pixels are 1/160 inch, as the platform counts them.
    const float pixelsPerDp = Screen::Dpi() / Screen::BASELINE_DPI;
    // At twice the baseline density a 320 dp wide banner takes 640 pixels, and starts at x = 220
    // on a 1080 pixel wide screen.
    const float width = static_cast<float>(banner.size.width) * pixelsPerDp;
    const float height = static_cast<float>(banner.size.height) * pixelsPerDp;
    const float x = (static_cast<float>(Screen::Width()) - width) * 0.5f;
    const float y = banner.position == AdsSdk::BannerPosition::Top ? static_cast<float>(Screen::Height()) - height : 0;
    return {x, y, width, height};
}

const AdOverlay::Banner* AdOverlay::BannerAt(Vector2 point) const {
    // The last added draws on top.
    for (auto it = banners_.rbegin(); it != banners_.rend(); ++it)
        if (it->visible && BannerRect(*it).Contains(point)) return &*it;
    return nullptr;
}

bool AdOverlay::TakesPress(Vector2 point) const { return fullScreenToken_ != 0 || BannerAt(point) != nullptr; }

void AdOverlay::PollInput() {
    InputSystem* input = InputSystem::Current();
    if (!input) return;
    const InputState& state = input->GetState();
    const Vector2 point = state.pointerPosition;
    if (input->PointerPressed()) {
        // Cleared first, so a press that starts on the game and slides onto a banner never counts
        // as a tap.
        pressOn_ = PressOn::Nothing;
        if (fullScreenToken_) {
            pressOn_ = fullScreen_.closable && CloseButtonRect().Contains(point) ? PressOn::Close : PressOn::FullScreen;
            pressedToken_ = fullScreenToken_;
        } else if (const Banner* banner = BannerAt(point)) {
            pressOn_ = PressOn::Banner;
            pressedBanner_ = banner->id;
        }
    }
    // A press held from before the ad appeared is taken too: the game must not run behind the ad.
    if (state.pointerDown && (pressOn_ != PressOn::Nothing || fullScreenToken_)) input->ClaimPointer();
    if (!input->PointerReleased() || pressOn_ == PressOn::Nothing) return;

    const PressOn pressed = std::exchange(pressOn_, PressOn::Nothing);
    // Copied out first: the callback may hide the ad or remove the banner it belongs to.
    std::function<void()> callback;
    if (pressed == PressOn::Close || pressed == PressOn::FullScreen) {
        // An ad hidden or replaced during the press gets no tap from it.
        if (fullScreenToken_ == 0 || fullScreenToken_ != pressedToken_) return;
        if (pressed == PressOn::Close)
            callback = CloseButtonRect().Contains(point) ? fullScreen_.onClose : nullptr;
        else if (!(fullScreen_.closable && CloseButtonRect().Contains(point)))
            callback = fullScreen_.onClick;
    } else if (const Banner* banner = BannerAt(point); banner && banner->id == pressedBanner_ && !fullScreenToken_) {
        callback = banner->onClick;
    }
    // Runs last, since the callback may change the state read above.
    if (callback) callback();
}

}  // namespace engine
