// The horizontal scroll view: drags, coasting, the ends, and the normalised position.

#include "engine/ui/ScrollRect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "UiFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectClip.h"

using engine::ScrollMovementType;
using engine::ScrollRect;
using engine::Vector2;

namespace {

/// A 600 × 400 view in the middle of the screen over content three views wide (pages of 600), its left
/// edge at the view's: normalised position 0.
class ScrollRectTest : public uitest::UiFixture {
protected:
    // The view covers x 240 to 840 and y 760 to 1160 on the screen. The tile sits 600 left of the
    // content's middle, which puts it at x 540, the middle of the view.
    ScrollRectTest() {
        engine::Canvas* canvas = MakeCanvas();
        engine::Image* view = MakeImage(canvas->GetGameObject(), "Scroll", {0, 0}, {600, 400}, engine::Color::Clear());
        view->GetGameObject()->AddComponent<engine::RectClip>();
        // Anchored and pivoted at the left, so anchoredPosition.x is 0 at the left end and 600 -
        // 1800 = -1200 at the right end.
        content = MakeRect(view->GetGameObject(), "Content", {0, 0.5f}, {0, 0.5f}, {0, 0.5f}, {0, 0}, {1800, 400});
        tile = MakeImage(content->GetGameObject(), "Tile", {-600, 0}, {200, 200})->GetGameObject()->AddComponent<engine::Button>();
        tile->onClick.AddListener([this] { ++clicks; });
        scroll = view->GetGameObject()->AddComponent<ScrollRect>();
        scroll->content = content;
        scroll->onValueChanged.AddListener([this] { ++changes; });
    }

    /// Drags from `from` by `by` in `steps` frames, then lets go.
    void Drag(Vector2 from, Vector2 by, int steps) {
        // The press gets a frame of its own before any movement, so the steps that follow count as
        // a drag.
        Hold(from);
        // The last step is exactly from + by, since i / steps is then 1.
        for (int i = 1; i <= steps; ++i) Hold(from + by * (static_cast<float>(i) / static_cast<float>(steps)));
        Release();
    }

    engine::RectTransform* content = nullptr;
    engine::Button* tile = nullptr;
    ScrollRect* scroll = nullptr;
    int clicks = 0;
    int changes = 0;
};

TEST_F(ScrollRectTest, ADragMovesTheContentAndCancelsTheClickOfWhatItBeganOn) {
    // Without this the content would coast after the release and the exact positions below would
    // not hold.
    scroll->inertia = false;
    // Begins on the tile (centred at x 540 on the screen); the drag starts 10 pixels along.
    Hold({540, 960});
    Hold({530, 960});
    EXPECT_TRUE(scroll->IsDragging());
    // Movement counts from where the drag began, x 530, not from the press at 540: 330 - 530 =
    // -200.
    Hold({330, 960});
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -200);
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0) << "a horizontal view does not move up or down";
    Hold({330, 1060});
    EXPECT_FLOAT_EQ(content->anchoredPosition.y, 0);
    Release();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(scroll->IsDragging());
    // 200 of the 1200 pixels that the content can travel.
    EXPECT_NEAR(scroll->GetHorizontalNormalizedPosition(), 200.0f / 1200.0f, 1e-5f);
    world.Frame(FRAME);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, -200) << "no inertia: it stays";

    // The tile is now centred at x 340 and still lies inside the view, which begins at 240.
    Tap({540 - 200, 960});
    EXPECT_EQ(clicks, 1) << "the tile moved with the content and still clicks";
}

TEST_F(ScrollRectTest, ReleasedContentCoastsAndSlowsByTheDecelerationRate) {
    // 300 pixels in 10 frames is 30 a frame, or about 1800 a second to the left.
    Drag({800, 960}, {-300, 0}, 10);
    const float start = content->anchoredPosition.x;
    const float speed = scroll->GetVelocity().x;
    EXPECT_LT(speed, -1000) << "about 30 pixels a frame";
    world.Frame(FRAME);
    // The rate is the share of speed kept after one second, so one frame multiplies the speed by
    // the rate to the power of the frame time.
    EXPECT_NEAR(scroll->GetVelocity().x, speed * std::pow(scroll->decelerationRate, static_cast<float>(FRAME)), 1e-2f);
    EXPECT_LT(content->anchoredPosition.x, start);
    // Stops after 600 frames, ten seconds of game time, so content that never came to rest would
    // fail the test and not hang it.
    for (int i = 0; i < 600 && scroll->GetVelocity().x != 0; ++i) world.Frame(FRAME);
    EXPECT_EQ(scroll->GetVelocity().x, 0) << "it stops";
    EXPECT_GE(content->anchoredPosition.x, -1200) << "and springs back inside if it coasted past the end";
}

TEST_F(ScrollRectTest, EndsAreElasticOrClamped) {
    // Turns off coasting only; elastic content must still spring back after the release.
    scroll->inertia = false;
    Hold({700, 960});
    // The 10 pixels that start the drag, so the next step is the full 200 past the end.
    Hold({710, 960});
    Hold({910, 960});  // 200 past the left end
    const float stretched = content->anchoredPosition.x;
    EXPECT_GT(stretched, 0);
    EXPECT_LT(stretched, 200) << "the rubber band gives less than the pointer moved";
    Release();
    for (int i = 0; i < 60; ++i) world.Frame(FRAME);
    EXPECT_NEAR(content->anchoredPosition.x, 0, 0.5f) << "sprung back within a second";

    scroll->movementType = ScrollMovementType::Clamped;
    Hold({700, 960});
    Hold({710, 960});
    Hold({910, 960});
    // The limit holds during the drag itself, with no spring to wait for.
    EXPECT_NEAR(content->anchoredPosition.x, 0, 1e-3f);
    // Far beyond the view and the screen, yet the drag goes on, because it belongs to the view it
    // began in.
    Hold({-1500, 960});
    EXPECT_NEAR(content->anchoredPosition.x, -1200, 1e-3f) << "stopped at the right end";
    Release();
}

TEST_F(ScrollRectTest, NormalisedPositionRoundTripsAndChangesAreReported) {
    world.Frame(FRAME);
    // The position found in the first frame is not reported as a change.
    EXPECT_EQ(changes, 0);
    EXPECT_FLOAT_EQ(scroll->GetHorizontalNormalizedPosition(), 0);
    for (float value : {0.5f, 1.0f, 0.25f, 0.0f}) {
        scroll->SetHorizontalNormalizedPosition(value);
        EXPECT_NEAR(content->anchoredPosition.x, -1200 * value, 1e-3f);
        EXPECT_NEAR(scroll->GetHorizontalNormalizedPosition(), value, 1e-6f);
    }
    scroll->SetHorizontalNormalizedPosition(0.5f);
    EXPECT_EQ(changes, 0) << "reported after the frame's updates";
    world.Frame(FRAME);
    // Five calls moved the content since the last frame, but they are reported as one change.
    EXPECT_EQ(changes, 1);
    world.Frame(FRAME);
    EXPECT_EQ(changes, 1) << "nothing moved";

    // Content narrower than the view neither scrolls nor reads between the ends.
    content->sizeDelta.x = 300;
    // The content still stands at x -600 from the last call. With no distance to scroll, a place
    // left of the start reads as 1, and once it is set back to 0 it reads as 0.
    EXPECT_FLOAT_EQ(scroll->GetHorizontalNormalizedPosition(), 1);
    scroll->SetHorizontalNormalizedPosition(0);
    EXPECT_FLOAT_EQ(content->anchoredPosition.x, 0);
    EXPECT_FLOAT_EQ(scroll->GetHorizontalNormalizedPosition(), 0);
}

}  // namespace
