// Layout of the screen UI: anchors, pivot, position and size at several screen sizes, and how layout
// and code moving a UI object's Transform agree.

#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Transform.h"

using engine::RectTransform;
using engine::UiRect;
using engine::Vector2;
using engine::Vector3;

namespace {

// Compares with a tolerance, since scaling and anchor arithmetic can leave small rounding errors.
void ExpectRect(const UiRect& actual, const UiRect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

struct Placement {
    const char* name;
    // On an axis where the two anchors differ, size is added to the span between them; where they
    // coincide, it is the size itself.
    Vector2 anchorMin, anchorMax, pivot, position, size;
    /// Inside a panel inset 50 canvas pixels from every edge of the canvas, or straight on the canvas.
    bool inPanel;
    /// Where it lands on a 1080 × 1920, a 540 × 960 and a 1080 × 1080 screen.
    UiRect tall, half, square;
};

const Placement PLACEMENTS[] = {
    {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, -40}, {-80, 120}, false,
     {40, 1760, 1000, 120}, {20, 880, 500, 60}, {30, 960, 1020, 90}},
    {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, false,
     {10, 20, 100, 50}, {5, 10, 50, 25}, {7.5f, 15, 75, 37.5f}},
    {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, false,
     {440, 910, 200, 100}, {220, 455, 100, 50}, {465, 502.5f, 150, 75}},
    {"top-right of an inset panel", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100}, true,
     {930, 1770, 100, 100}, {465, 885, 50, 50}, {967.5f, 967.5f, 75, 75}},
};

// No test here runs a frame. They change fields, the Transform or the screen and then ask for a
// rectangle or position, so those getters have to bring the layout up to date themselves.
class RectTransformTest : public uitest::UiFixture {};

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceElementsOnEveryScreen) {
    engine::Canvas* canvas = MakeCanvas();
    // Stretched over the canvas with a size of -100, which leaves 50 pixels free on each side
    // because the pivot is in the middle.
    RectTransform* panel = MakeRect(canvas->GetGameObject(), "Panel", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
    for (const Placement& p : PLACEMENTS) {
        SCOPED_TRACE(p.name);
        engine::GameObject* parent = p.inPanel ? panel->GetGameObject() : canvas->GetGameObject();
        RectTransform* rect = MakeRect(parent, p.name, p.anchorMin, p.anchorMax, p.pivot, p.position, p.size);
        const std::pair<Vector2, UiRect> screens[] = {{{1080, 1920}, p.tall}, {{540, 960}, p.half}, {{1080, 1080}, p.square}};
        for (const auto& [screen, expected] : screens) {
            SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
            // The same element is measured again after the change, so a layout cached for the
            // previous screen would show here.
            engine::Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
            ExpectRect(rect->GetWorldRect(), expected);
        }
        // The next placement is again created on the tall screen.
        engine::Screen::SetSize(1080, 1920);
    }
}

TEST_F(RectTransformTest, CanvasScalesBetweenWidthAndHeight) {
    engine::Canvas* canvas = MakeCanvas();
    engine::Screen::SetSize(540, 960);
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 0.5f);
    engine::Screen::SetSize(1080, 1080);  // width 1, height 0.5625
    // The match is geometric, not a plain average: the square root of 1 × 0.5625 is 0.75, whereas
    // the average would be 0.78125.
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 0.75f);
    // 0 follows the width alone and 1 the height alone.
    canvas->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 1);
    canvas->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 0.5625f);
    // The canvas size is the screen divided by the scale: 1080 / 0.5625 = 1920.
    EXPECT_FLOAT_EQ(canvas->GetSize().x, 1920);
    engine::Screen::SetSize(0, 0);
    EXPECT_FLOAT_EQ(canvas->GetScaleFactor(), 1) << "a screen of no size must not divide by zero";
}

TEST_F(RectTransformTest, WorldPositionsOfUiObjectsAreScreenPixels) {
    engine::Screen::SetSize(540, 960);
    engine::Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect(canvas->GetGameObject(), "Badge", {1, 1}, {1, 1}, {0.5f, 0.5f}, {-100, -100}, {80, 80});
    // 100 canvas pixels in from the top-right of 1080 × 1920 is (980, 1820), and scale 0.5 makes
    // that (490, 910) on the screen.
    const Vector3 at = rect->GetTransform()->GetPosition();
    EXPECT_NEAR(at.x, 490, 1e-3f);
    EXPECT_NEAR(at.y, 910, 1e-3f);
}

TEST_F(RectTransformTest, MovingTheTransformMovesTheAnchoredPositionAndBack) {
    engine::Canvas* canvas = MakeCanvas();
    RectTransform* rect = MakeRect(canvas->GetGameObject(), "Icon", {0, 0}, {0, 0}, {0.5f, 0.5f}, {100, 100}, {50, 50});
    engine::Transform* transform = rect->GetTransform();
    // Canvas space has its origin at the canvas's centre: (100, 100) from the bottom-left is (-440, -860).
    EXPECT_EQ(transform->GetLocalPosition(), (Vector3{-440, -860, 0}));

    transform->SetLocalPosition({-430, -850, 0});  // as a move tween would
    // anchoredPosition is a plain field, so the move has to be carried over before it is read.
    // GetWorldRect does this by itself.
    rect->ForceUpdate();
    EXPECT_EQ(rect->anchoredPosition, (Vector2{110, 110}));
    ExpectRect(rect->GetWorldRect(), {85, 85, 50, 50});

    // Now the field is the side that changed, and it must win over the Transform. The centre at
    // (200, 300) puts the low corner 25 lower on both axes, at (175, 275).
    rect->anchoredPosition = {200, 300};
    // This call also updates the Transform, so it must come before the local position is read.
    ExpectRect(rect->GetWorldRect(), {175, 275, 50, 50});
    EXPECT_EQ(transform->GetLocalPosition(), (Vector3{-340, -660, 0}));

    transform->SetPosition({540, 960, 0});  // a world move to the screen's centre
    ExpectRect(rect->GetWorldRect(), {515, 935, 50, 50});
}

TEST_F(RectTransformTest, ScaleAndReparentingKeepTheElementWhereTheTransformPutsIt) {
    engine::Canvas* canvas = MakeCanvas();
    RectTransform* holder = MakeRect(canvas->GetGameObject(), "Holder", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
    RectTransform* dot = MakeRect(holder->GetGameObject(), "Dot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {100, 100});
    ExpectRect(dot->GetWorldRect(), {640, 1060, 100, 100});
    // The holder's top-right corner moves from (740, 1160) to (640, 1060), and the dot, now 50
    // wide, ends there, so it starts at (590, 1010).
    holder->GetTransform()->SetLocalScale({0.5f, 0.5f, 1});  // scales round the holder's pivot
    ExpectRect(dot->GetWorldRect(), {590, 1010, 50, 50});

    // Back to full size, so the reparenting is checked against the first rectangle.
    holder->GetTransform()->SetLocalScale({1, 1, 1});
    // The element stays where it is on the screen, so its anchored position must change: its
    // corner at (740, 1160) is (-340, -760) from the canvas's (1080, 1920).
    dot->GetGameObject()->SetParent(canvas->GetGameObject());
    ExpectRect(dot->GetWorldRect(), {640, 1060, 100, 100});
    EXPECT_EQ(dot->anchoredPosition, (Vector2{-340, -760})) << "now measured from the canvas's top-right";
}

TEST_F(RectTransformTest, SetSizeWithCurrentAnchorsSizesAStretchedStripKeepingItsWidth) {
    engine::Canvas* canvas = MakeCanvas();
    RectTransform* strip = MakeRect(canvas->GetGameObject(), "Strip", {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 150});
    strip->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 131.25f);
    strip->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 1000);
    // The horizontal anchors span the 1080-pixel canvas, so a width of 1000 is stored as 1000 -
    // 1080 = -80. The vertical anchors coincide, so the height is stored as it is.
    EXPECT_EQ(strip->sizeDelta, (Vector2{-80, 131.25f}));
    ExpectRect(strip->GetWorldRect(), {40, 0, 1000, 131.25f});
}

TEST_F(RectTransformTest, ElementsOutsideACanvasOrBelowPlainObjectsMeasureFromAPoint) {
    engine::GameObject* plain = engine::GameObject::Create("Plain");
    RectTransform* rect = MakeRect(plain, "Stretched", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {20, 10});
    // The parent has no rectangle to stretch over, so only the size of 20 × 10 remains, laid round
    // the pivot in its middle.
    EXPECT_EQ(rect->GetRect(), (UiRect{-10, -5, 20, 10}));
    EXPECT_EQ(rect->GetCanvas(), nullptr);
}

}  // namespace
