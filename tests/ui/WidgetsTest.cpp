// The rate prompt, the anti-double-click guard and the pointer marker.

#include <gtest/gtest.h>

#include "support/GameWorld.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/ApplicationSettings.h"
#include "engine/platform/DesktopToast.h"
#include "engine/platform/JavaBridge.h"
#include "engine/prefs/Prefs.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvents.h"
#include "level/LevelFixture.h"
#include "playerdata/Profile.h"
#include "services/Utils.h"
#include "ui/AntiDoubleClick.h"
#include "ui/CustomCursor.h"
#include "ui/Rate.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

namespace {

// The address the confirm test expects to see opened; it has to match character for character,
// since the recorded strings are compared whole.
constexpr const char* STORE_ADDRESS = "https://play.google.com/store/apps/details?id=org.formularunner";

/// A rate prompt as its screen carries it: the component on the panel, the prompt and a row of five
/// stars below it, each with its lit marker. Toasts and store addresses are recorded, not shown.
class RateTest : public leveltest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // The hook keeps a pointer to this fixture, so it may only be called while the fixture is
        // alive. Each opened address is appended to `opened`, where a test can check both how many
        // there were and what they were.
        engine::Application::SetOpenUrlHook([this](const std::string& address) { opened.push_back(address); });
    }

    // Builds a new prompt and points `rate`, `content` and `lit` at it. The fields are assigned
    // after the component is added, so callers finish their setup and then run a frame before they
    // look at what is shown.
    Rate* MakePrompt() {
        GameObject* panel = GameObject::Create("RatePanel");
        rate = panel->AddComponent<Rate>();
        content = Child(rate, "Content");
        GameObject* stars = Child(rate, "Stars");
        // Some tests build several prompts; without this, the list would still hold markers of the
        // prompt destroyed before.
        lit.clear();
        for (int i = 0; i < 5; ++i) {
            GameObject* star = GameObject::Create("Star" + std::to_string(i));
            star->SetParent(stars, false);
            GameObject* marker = GameObject::Create("Lit");
            marker->SetParent(star, false);
            // Starting unlit means any lit marker was lit by a tap.
            marker->SetActive(false);
            lit.push_back(marker);
        }
        rate->content = content;
        rate->starGroup = stars->GetTransform();
        return rate;
    }
    std::vector<bool> Lit() const {
        std::vector<bool> out;
        for (GameObject* marker : lit) out.push_back(marker->IsActiveSelf());
        return out;
    }

    Rate* rate = nullptr;
    GameObject* content = nullptr;
    std::vector<GameObject*> lit;
    std::vector<std::string> opened;
};

// The level must be exactly 8, since 9 stays hidden even with no key stored. Only a stored 1
// counts as answered: 0 and -5 still show the prompt, so a plain non-zero check would fail here.
TEST_F(RateTest, ShowsOnlyAtLevelEightUntilAnswered) {
    struct Case {
        int level;
        std::optional<int> stored;
        bool shown;
    };
    const std::vector<Case> cases = {
        {7, std::nullopt, false}, {8, std::nullopt, true}, {9, std::nullopt, false},
        {8, 0, true},             {8, 1, false},           {8, -5, true},
        {7, 0, false},            {9, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", key " + (c.stored ? std::to_string(*c.stored) : "absent"));
        world.FreshStore();
        if (c.stored) Prefs::SetInt(Rate::RATE_SHOWED_KEY, *c.stored);
        Profile::Instance()->Level(c.level);
        MakePrompt();
        content->SetActive(!c.shown);  // the first frame has to set it either way
        Frames(1);
        EXPECT_EQ(content->IsActiveSelf(), c.shown);
        // Hiding applies to the content alone; the panel carrying the component stays active.
        EXPECT_TRUE(rate->GetGameObject()->IsActiveSelf());
        // Removed before the next case, so that one prompt at a time reacts to the store and level
        // being set.
        world.Destroy(rate->GetGameObject());
        world.FlushDestroyed();
    }
}

TEST_F(RateTest, StarsLightUpToTheLastOneTapped) {
    MakePrompt();
    // A star without a marker (a sixth one here) is passed over.
    GameObject* bare = GameObject::Create("Bare");
    // Added last, so it sits at index 5, past the five markers that Lit() reads.
    bare->SetParent(rate->starGroup->GetGameObject(), false);
    Frames(1);

    // Taps are zero-based and light everything up to and including their index, so 2 lights stars
    // 0, 1 and 2.
    rate->OnStarClick(2);
    EXPECT_EQ(rate->result, 2);
    EXPECT_EQ(Lit(), (std::vector<bool>{true, true, true, false, false}));
    rate->OnStarClick(4);
    EXPECT_EQ(Lit(), (std::vector<bool>{true, true, true, true, true}));
    // A lower tap also has to switch markers off: after all five were lit, 0 leaves just the
    // first.
    rate->OnStarClick(0);
    EXPECT_EQ(rate->result, 0);
    EXPECT_EQ(Lit(), (std::vector<bool>{true, false, false, false, false}));

    // With no group to walk, the markers keep the state of the previous tap, which is why the row
    // below still shows only the first one lit.
    rate->starGroup = nullptr;
    rate->OnStarClick(3);
    EXPECT_EQ(rate->result, 3) << "without stars the tap is still remembered";
    EXPECT_EQ(Lit(), (std::vector<bool>{true, false, false, false, false}));
}

TEST_F(RateTest, ConfirmingThanksForThreeStarsOrFewerAndOpensTheStoreFromTheFourth) {
    struct Case {
        std::vector<int> taps;
        bool store;
    };
    // The last tap decides: {4, 1} ends on 1 and gets the thanks, {1, 3} ends on 3, the fourth
    // star, and opens the store. Confirming without any tap is treated like a low rating.
    const std::vector<Case> cases = {
        {{}, false}, {{0}, false}, {{2}, false}, {{3}, true}, {{4}, true}, {{4, 1}, false}, {{1, 3}, true},
    };
    for (const Case& c : cases) {
        std::string trace = "taps";
        for (int tap : c.taps) trace += " " + std::to_string(tap);
        SCOPED_TRACE(trace);
        world.FreshStore();
        Profile::Instance()->Level(8);
        opened.clear();
        MakePrompt();
        Frames(1);
        ASSERT_TRUE(content->IsActiveSelf());

        LogCapture log;
        for (int tap : c.taps) rate->OnStarClick(tap);
        rate->OnRateClick();
        EXPECT_FALSE(rate->GetGameObject()->IsActiveSelf());
        // The fallback of -1 tells a missing key from a stored one, and the read comes before any
        // further frame runs.
        EXPECT_EQ(Prefs::GetInt(Rate::RATE_SHOWED_KEY, -1), 1) << "stored at once";
        Frames(2);  // the toast is made on the user-interface thread, run at a frame's end
        EXPECT_EQ(opened, c.store ? std::vector<std::string>{STORE_ADDRESS} : std::vector<std::string>{});
        EXPECT_EQ(log.Count(LogLevel::Info, "toast: Thank for rating!"), c.store ? 0u : 1u);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);

        world.Destroy(rate->GetGameObject());
        world.FlushDestroyed();
        // Drops this case's toast so it can't carry over into the next one.
        engine::DesktopToast::Clear();
    }
}

TEST_F(RateTest, AnAnsweredPromptStaysHiddenTheNextTimeItsScreenOpens) {
    Profile::Instance()->Level(8);
    MakePrompt();
    Frames(1);
    // Without this check the test could pass with a prompt that never showed at all.
    ASSERT_TRUE(content->IsActiveSelf());
    rate->OnRateClick();
    world.Destroy(rate->GetGameObject());
    world.FlushDestroyed();

    // This is a new component with new content, and the level is still 8, so only the stored
    // answer can keep it hidden.
    MakePrompt();
    Frames(1);
    EXPECT_FALSE(content->IsActiveSelf());
}

/// A 200 × 100 button at the middle of a 1080 × 1920 screen with the guard beside it, clicked through
/// the screen UI's events.
class AntiDoubleClickTest : public ::testing::Test {
protected:
    static constexpr double FRAME = 1.0 / 60.0;

    void SetUp() override {
        engine::Screen::SetSize(1080, 1920);
        auto source = std::make_unique<engine::ManualInputSource>();
        // The raw pointer is taken before ownership moves to the input system; it lets tests steer
        // the pointer for as long as that system keeps the source.
        pointer = source.get();
        world.GetOrAddSubsystem<engine::InputSystem>().SetSource(std::move(source));
        world.GetOrAddSubsystem<engine::UiEvents>();
    }

    /// The button's object, made inactive so content-style fields are set before it awakes.
    GameObject* MakeButton(bool withGraphic = true) {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<engine::Canvas>();
        auto child = GameObject::CreateDetached("Button");
        auto* rect = child->AddComponent<engine::RectTransform>();
        rect->sizeDelta = {200, 100};
        GameObject* go = child.get();
        canvas->AddChild(std::move(child));
        // The guard is added last and wakes only on reactivation, when the graphic and button are
        // already beside it.
        go->SetActive(false);
        if (withGraphic) go->AddComponent<engine::Image>();
        auto* button = go->AddComponent<engine::Button>();
        button->onClick.AddListener([this] { ++clicks; });
        guard = go->AddComponent<AntiDoubleClick>();
        go->SetActive(true);
        return go;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(FRAME);
    }
    /// Press, hold a frame, release over the button: three frames.
    void Tap() {
        pointer->pointerDown = true;
        // The screen's centre, and so the button's: it covers 440 to 640 across and 910 to 1010
        // up.
        pointer->pointerPosition = {540, 960};
        Frames(2);
        pointer->pointerDown = false;
        Frames(1);
    }

    test::GameWorld world;
    engine::ManualInputSource* pointer = nullptr;
    AntiDoubleClick* guard = nullptr;
    int clicks = 0;
};

TEST_F(AntiDoubleClickTest, ASecondClickWithinTheWindowIsIgnoredAndOneAfterItCounts) {
    GameObject* go = MakeButton();
    auto* image = go->GetComponent<engine::Image>();
    ASSERT_EQ(guard->GetGraphic(), image);

    Tap();  // frames 1-3, clicked at the end of frame 3
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(image->raycastTarget);
    // The frame that delivers the click also counts down once, leaving 59/60 of the one-second
    // window.
    EXPECT_NEAR(guard->timeSinceAnti, 1 - FRAME, 1e-4);

    Frames(24);  // 0.4 s after the click
    Tap();       // released 0.45 s after the first click
    EXPECT_EQ(clicks, 1) << "the second tap within the window goes nowhere";
    EXPECT_FALSE(image->raycastTarget);

    // The ignored tap must not extend the window. From 59/60 s, the 27 frames above leave 32/60
    // and these 30 leave 2/60, so three more cross zero with one to spare. Had the second tap
    // restarted it, the image would still be blocked then.
    Frames(30);  // 0.95 s after the click: still blocked
    EXPECT_FALSE(image->raycastTarget);
    Frames(3);  // 1.0 s has passed
    EXPECT_TRUE(image->raycastTarget);
    EXPECT_LE(guard->timeSinceAnti, 0);

    Tap();
    EXPECT_EQ(clicks, 2) << "a click after the window reacts again";
    EXPECT_FALSE(image->raycastTarget) << "and blocks anew";
}

TEST_F(AntiDoubleClickTest, TheWindowRestartsWithEachClickAndFollowsAntiTime) {
    GameObject* go = MakeButton();
    auto* image = go->GetComponent<engine::Image>();
    // Set after the guard has woken, so the length has to be read when a click arrives.
    guard->antiTime = 0.25f;
    Tap();
    EXPECT_EQ(clicks, 1);
    // 14/60 s remain after the tap, so 15 frames end the window.
    Frames(15);  // 0.25 s after the click
    EXPECT_TRUE(image->raycastTarget);
    Tap();
    EXPECT_EQ(clicks, 2);
    EXPECT_NEAR(guard->timeSinceAnti, 0.25f - FRAME, 1e-4);

    // A click that reaches it directly (another handler's hit) restarts the window from full.
    Frames(6);
    // About 8/60 s are left at this point. Calling the handler skips the blocked image, and with
    // no frame run afterwards the full 0.25 can be compared directly.
    guard->OnPointerClick({});
    EXPECT_FLOAT_EQ(guard->timeSinceAnti, 0.25f);
}

TEST_F(AntiDoubleClickTest, WithoutAGraphicAClickChangesNothing) {
    MakeButton(false);
    // Called directly, so the result doesn't depend on a click finding something to hit.
    guard->OnPointerClick({});
    EXPECT_EQ(guard->GetGraphic(), nullptr);
    EXPECT_EQ(guard->timeSinceAnti, 0);
    Frames(2);  // and the frames that follow have nothing to count down or restore
    EXPECT_EQ(guard->timeSinceAnti, 0);
}

// The lookup has to accept other graphics than images. No canvas is needed, as no click is sent.
TEST_F(AntiDoubleClickTest, ALabelIsAGraphicToo) {
    GameObject* go = GameObject::Create("Label");
    go->SetActive(false);
    auto* label = go->AddComponent<engine::Text>();
    guard = go->AddComponent<AntiDoubleClick>();
    go->SetActive(true);
    EXPECT_EQ(guard->GetGraphic(), label);
}

/// The same world: the marker follows the pointer the input system reports.
class CustomCursorTest : public AntiDoubleClickTest {};

TEST_F(CustomCursorTest, HidesItsMarkerAndKeepsItOnThePointer) {
    GameObject* marker = GameObject::Create("Marker");
    GameObject* go = GameObject::Create("Cursor");
    go->SetActive(false);
    // Assigned while the object is inactive, so the marker is already known when the component
    // wakes and hides it.
    go->AddComponent<CustomCursor>()->customCursor = marker->GetTransform();
    go->SetActive(true);
    EXPECT_FALSE(marker->IsActiveSelf()) << "hidden at creation";

    pointer->pointerDown = true;
    pointer->pointerPosition = {120, 345};
    Frames(1);
    // Pointer coordinates become the position unchanged, with z at 0, and the marker is moved even
    // though it is inactive.
    EXPECT_EQ(marker->GetTransform()->GetPosition(), engine::Vector3(120, 345, 0));
    pointer->pointerPosition = {700, 20};
    Frames(1);
    EXPECT_EQ(marker->GetTransform()->GetPosition(), engine::Vector3(700, 20, 0));
}

}  // namespace
