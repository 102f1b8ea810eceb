// Pointer hits, clicks and the routing of presses between the screen UI and the game, without a window.

#include "engine/ui/UiEvents.h"

#include <gtest/gtest.h>

#include <vector>

#include "UiFixture.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/PointerClickHandler.h"
#include "engine/ui/RectClip.h"
#include "engine/ui/Text.h"

using engine::Button;
using engine::GameObject;
using engine::Image;
using engine::Input;
using engine::Vector2;

namespace {

/// What the game saw through Input in each frame.
struct GameProbe : engine::Component {
    // A press seen in full, as by Tap, adds two held frames, one press and one release.
    int heldFrames = 0, presses = 0, releases = 0;
    void Update() override {
        heldFrames += Input::GetMouseButton(0) ? 1 : 0;
        presses += Input::GetMouseButtonDown(0) ? 1 : 0;
        releases += Input::GetMouseButtonUp(0) ? 1 : 0;
    }
};

/// A click handler beside a button that, like a double-click guard, stops its graphic taking hits.
struct HitGuard : engine::Component, engine::PointerClickHandler {
    int clicks = 0;
    void OnPointerClick(const engine::PointerEvent& event) override {
        ++clicks;
        lastPressed = event.pressedObject;
        // Needs a Graphic on the same object, here the button's Image. It switches off during the
        // click itself, so this click still completes and the next press finds the button gone.
        GetComponent<engine::Graphic>()->raycastTarget = false;
    }
    GameObject* lastPressed = nullptr;
};

class UiEventsTest : public uitest::UiFixture {
protected:
    /// A 200 × 100 button centred at (540, 960) on the screen, counting its clicks.
    Button* MakeButton(GameObject* parent, const char* name = "Button") {
        // Covers x 440 to 640 and y 910 to 1010 on the 1080 × 1920 screen.
        Image* image = MakeImage(parent, name, {0, 0}, {200, 100});
        auto* button = image->GetGameObject()->AddComponent<Button>();
        button->onClick.AddListener([this] { ++clicks; });
        return button;
    }

    // Shared by every button MakeButton creates in a test; HitGuard keeps a count of its own.
    int clicks = 0;
};

TEST_F(UiEventsTest, HitsTakeTheTopmostRaycastTarget) {
    engine::Canvas* back = MakeCanvas("Back", 0);
    engine::Canvas* front = MakeCanvas("Front", 5);
    Image* low = MakeImage(back->GetGameObject(), "Low", {0, 0}, {400, 400});
    Image* overFrontCanvas = MakeImage(front->GetGameObject(), "Over", {100, 0}, {100, 100});
    Image* under = MakeImage(back->GetGameObject(), "Under", {-100, 0}, {100, 100});
    Image* top = MakeImage(back->GetGameObject(), "Top", {-100, 0}, {100, 100});
    // Low covers x 340 to 740 and y 760 to 1160. `left` also lies in Under and Top, `right` also
    // in Over, and `corner` in Low alone.
    const Vector2 left{440, 960}, right{640, 960}, corner{360, 800};

    EXPECT_EQ(events.Raycast(right), overFrontCanvas) << "the higher sort order wins though made earlier";
    EXPECT_EQ(events.Raycast(left), top) << "a later sibling draws over, so it is hit first";
    EXPECT_EQ(events.Raycast(corner), low);
    EXPECT_EQ(events.Raycast({10, 10}), nullptr);

    // From here the layers at `left` are taken away one at a time, each by another means: the
    // graphic's own flag, a group, then an inactive object.
    top->raycastTarget = false;
    EXPECT_EQ(events.Raycast(left), under);
    under->GetGameObject()->AddComponent<engine::CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(events.Raycast(left), low);
    low->GetGameObject()->SetActive(false);
    EXPECT_EQ(events.Raycast(left), nullptr) << "inactive objects and their children are never hit";

    // A clip cuts hits of what lies below it to its rectangle.
    overFrontCanvas->GetRectTransform()->sizeDelta = {100, 400};
    overFrontCanvas->GetGameObject()->AddComponent<engine::RectClip>();
    engine::Image* inside = MakeImage(overFrontCanvas->GetGameObject(), "Inside", {0, 0}, {100, 800});
    EXPECT_EQ(events.Raycast({640, 1100}), inside);
    EXPECT_EQ(events.Raycast({640, 1300}), nullptr) << "outside the clip";
}

TEST_F(UiEventsTest, AClickIsAPressAndAReleaseOnTheSameInteractableButton) {
    engine::Canvas* canvas = MakeCanvas();
    Button* button = MakeButton(canvas->GetGameObject());
    // The button ends at y 1010, so `off` is clear of it while x stays the same.
    const Vector2 on{540, 960}, off{540, 1200};

    Tap(on);
    EXPECT_EQ(clicks, 1);

    Hold(on);
    EXPECT_TRUE(button->IsPressed());
    Hold(off);
    EXPECT_FALSE(button->IsPressed()) << "the pressed look goes while the pointer is off the button";
    Release();
    EXPECT_EQ(clicks, 1) << "released elsewhere";

    // The release above ended the last press, so this starts a new one on empty space. Moving onto
    // the button afterwards does not make it the button's.
    Hold(off);
    Hold(on);
    Release();
    EXPECT_EQ(clicks, 1) << "a press that began elsewhere";

    // Leaving the button does not cancel its press; what counts is where the pointer is at the
    // release.
    Hold(on);
    Hold(off);
    Hold(on);
    Release();
    EXPECT_EQ(clicks, 2) << "back over the button before the release";

    button->interactable = false;
    Tap(on);
    // Switched back on, so that the second tap is refused because of the group alone. The disabled
    // tint below then also comes from the group.
    button->interactable = true;
    canvas->GetGameObject()->AddComponent<engine::CanvasGroup>()->interactable = false;
    Tap(on);
    EXPECT_EQ(clicks, 2) << "not interactable, by itself or through its group";
    EXPECT_EQ(button->CurrentTint(), button->disabledColor);
}

TEST_F(UiEventsTest, ClicksOnALabelReachTheButtonAboveAndEveryHandlerBesideIt) {
    engine::Canvas* canvas = MakeCanvas();
    Button* button = MakeButton(canvas->GetGameObject());
    auto* guard = button->GetGameObject()->AddComponent<HitGuard>();
    // Anchors from 0 to 1 with no extra size stretch the label over the whole button, so it takes
    // the hit in front of the button's image.
    engine::RectTransform* labelRect =
        MakeRect(button->GetGameObject(), "Label", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    labelRect->GetGameObject()->AddComponent<engine::Text>()->text = "Play";
    auto* game = GameObject::Create("Game")->AddComponent<GameProbe>();

    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(guard->clicks, 1);
    EXPECT_EQ(guard->lastPressed, labelRect->GetGameObject()) << "the press landed on the label";

    // The guard only turned off the button's own image. The label would still take the press and
    // pass it up, so it has to go as well.
    labelRect->GetGameObject()->GetComponent<engine::Text>()->raycastTarget = false;
    Tap({540, 960});
    EXPECT_EQ(clicks, 1) << "the guard turned the button's hits off: the pointer goes through";
    // One press in all, which also shows that the first tap was kept from the game.
    EXPECT_EQ(game->presses, 1) << "to the game";
}

TEST_F(UiEventsTest, APressOnTheUiNeverReachesTheGameWhileOneOnEmptySpaceDoes) {
    engine::Canvas* canvas = MakeCanvas();
    MakeButton(canvas->GetGameObject());
    // Spans the full width from y 210 to 510. Its colour is fully transparent, yet it takes hits:
    // visibility does not decide that.
    auto* shield = MakeImage(canvas->GetGameObject(), "Shield", {0, -600}, {1080, 300}, engine::Color::Clear());
    auto* game = GameObject::Create("Game")->AddComponent<GameProbe>();

    for (const Vector2 at : {Vector2{540, 960}, Vector2{540, 360}}) {
        Hold(at);
        // For the button, x 840 is past its right edge at 640. The press belongs to the UI from
        // its first frame, so the game sees neither the drag nor the release.
        Hold({at.x + 300, at.y});  // dragged off the UI while held
        Hold({at.x + 300, at.y});
        Release();
    }
    EXPECT_EQ(game->presses, 0);
    EXPECT_EQ(game->heldFrames, 0);
    EXPECT_EQ(game->releases, 0);
    EXPECT_FALSE(input.GetState().pointerDown);
    // Only what the game reads through Input is held back. The input system keeps the real
    // pointer, last at 540 + 300 on the shield's height.
    EXPECT_EQ(input.GetState().pointerPosition, (Vector2{840, 360})) << "the input itself is untouched";

    // Empty space, so the game owns this press until the release: two held frames, one of them
    // over the button, which gets no click.
    Hold({540, 1500});
    Hold({540, 960});  // onto the button: the press stays the game's
    Release();
    EXPECT_EQ(game->presses, 1);
    EXPECT_EQ(game->heldFrames, 2);
    EXPECT_EQ(game->releases, 1);
    EXPECT_EQ(clicks, 0);

    shield->GetGameObject()->SetActive(false);
    Tap({540, 360});
    EXPECT_EQ(game->presses, 2) << "a hidden shield blocks nothing";
}

TEST_F(UiEventsTest, AddedBeforeTheInputSystemItStillReadsThePointerOfTheSameFrame) {
    engine::World other;
    // The reverse of the fixture's order, where the input system is added first.
    other.GetOrAddSubsystem<engine::UiEvents>();
    auto source = std::make_unique<engine::ManualInputSource>();
    // The system takes ownership of the source in the next line, so the raw pointer is fetched
    // before the move and used to steer it.
    engine::ManualInputSource* own = source.get();
    other.GetOrAddSubsystem<engine::InputSystem>().SetSource(std::move(source));
    MakeButton(MakeCanvas()->GetGameObject());
    // Made before the first frame, so errors logged in either frame are counted.
    engine::LogCapture log;

    own->pointerDown = true;
    own->pointerPosition = {540, 960};
    other.Frame(FRAME);
    own->pointerDown = false;
    // The release frame is the last one run. If the events read the pointer before the input
    // system updated it, the click would need a third frame and the count would still be 0.
    other.Frame(FRAME);
    EXPECT_EQ(clicks, 1) << "clicked in the frame of the release, not a frame late";
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 0u);
}

}  // namespace
