#pragma once
// What the local ads put over the game: at most one ad covering the whole screen (a title, a line of
// detail such as a countdown, and optionally a close button at the top right) and any number of
// banners. The screen UI draws it over every canvas and under the toast (UiRenderer); its presses
// never reach the game nor the screen UI:
//
// - while an ad covers the screen, every press is claimed (a press already held when it appears too);
//   a tap on the close button (pressed and released on it) runs the ad's onClose, a tap elsewhere its
//   onClick;
// - a press on a showing banner is claimed, and a tap on it runs the banner's onClick.
//
// It reads the pointer in the input phase, after the InputSystem and UiEvents (its place in the phase);
// UiEvents leaves the presses it takes alone. Owned by the world.
// Main thread only; the callbacks run in the input phase.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/WorldSubsystem.h"
#include "engine/math/Color.h"
#include "engine/math/UiRect.h"
#include "engine/math/Vector2.h"
#include "engine/platform/AdsSdk.h"

namespace engine {

class AdOverlay final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::AdOverlay; }
    /// The look, in pixels of a 1080 × 1920 screen (scaled with the screen as a default canvas is):
    /// text heights, the close button's size and its distance from the screen's corner.
    static constexpr float TITLE_FONT_SIZE = 96;
    static constexpr float DETAIL_FONT_SIZE = 60;
    static constexpr float CLOSE_FONT_SIZE = 52;
    static constexpr float CLOSE_WIDTH = 240;
    static constexpr float CLOSE_HEIGHT = 110;
    static constexpr float CLOSE_MARGIN = 40;
    /// Heights of the title's and the detail's middles, as shares of the screen's height from the bottom.
    static constexpr float TITLE_HEIGHT_SHARE = 0.56f;
    static constexpr float DETAIL_HEIGHT_SHARE = 0.47f;
    static constexpr Color BACKGROUND{0.07f, 0.08f, 0.11f, 1.0f};
    static constexpr Color CLOSE_BACKGROUND{0.85f, 0.86f, 0.9f, 1.0f};
    static constexpr Color CLOSE_TEXT_COLOR{0.07f, 0.08f, 0.11f, 1.0f};
    static constexpr Color BANNER_BACKGROUND{0.96f, 0.96f, 0.93f, 1.0f};
    static constexpr Color BANNER_TEXT_COLOR{0.25f, 0.27f, 0.32f, 1.0f};
    static constexpr const char* CLOSE_TEXT = "Close";
    static constexpr const char* BANNER_TEXT = "Advertisement";
    /// A banner's text height as a share of its height.
    static constexpr float BANNER_FONT_SHARE = 0.4f;

    /// An ad covering the screen.
    struct FullScreen {
        std::string title;
        /// A second, smaller line under the title; may be empty.
        std::string detail;
        /// Whether the close button shows (a rewarded ad closes on its own).
        bool closable = false;
        /// The close button was tapped.
        std::function<void()> onClose;
        /// The ad was tapped outside the close button.
        std::function<void()> onClick;
    };

    struct Banner {
        int id = 0;
        AdsSdk::BannerSize size;
        AdsSdk::BannerPosition position = AdsSdk::BannerPosition::Top;
        bool visible = false;
        std::function<void()> onClick;
    };

    /// The current world's overlay, or nullptr when nothing made one.
    static AdOverlay* Current();

    /// Covers the screen with `content` (in place of any ad covering it); returns its token.
    int ShowFullScreen(FullScreen content);
    /// Changes the detail line of the ad with `token`, if it still shows.
    void SetDetail(int token, std::string detail);
    /// Takes the ad with `token` off the screen; nothing if another took its place.
    void HideFullScreen(int token);
    /// The ad covering the screen, or nullptr. Valid until the next change of the overlay.
    const FullScreen* GetFullScreen() const { return fullScreenToken_ ? &fullScreen_ : nullptr; }

    /// A banner, hidden until SetBannerVisible; returns its id.
    int AddBanner(AdsSdk::BannerSize size, AdsSdk::BannerPosition position, std::function<void()> onClick);
    void SetBannerVisible(int id, bool visible);
    void RemoveBanner(int id);
    const std::vector<Banner>& GetBanners() const { return banners_; }

    /// Whether a press at the screen point would be the overlay's (an ad covers the screen, or a
    /// showing banner is there).
    bool TakesPress(Vector2 screenPoint) const;

    /// Screen pixels (origin bottom-left) for the screen's size now: the close button, a banner's strip
    /// (its dp scaled by the screen's density, centred at its edge), and the look's scale.
    static UiRect CloseButtonRect();
    static UiRect BannerRect(const Banner& banner);
    static float Scale();

    void PollInput() override;

private:
    enum class PressOn { Nothing, Close, FullScreen, Banner };

    const Banner* BannerAt(Vector2 point) const;

    FullScreen fullScreen_;
    int fullScreenToken_ = 0;
    int nextToken_ = 1;
    std::vector<Banner> banners_;
    int nextBannerId_ = 1;
    PressOn pressOn_ = PressOn::Nothing;
    int pressedBanner_ = 0;
    int pressedToken_ = 0;
};

}  // namespace engine
