// The main screen: the shop button and its notice, the settings panel, the controller that hides the
// start-of-run widgets once the run has begun, the run's HUD, the Back key and its pause, and the
// screen's content as the game loads it.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Key.h"
#include "engine/input/ManualInputSource.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/FilePrefsStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiEvents.h"
#include "frame/LoadingPanel.h"
#include "frame/SceneMaster.h"
#include "level/LevelFixture.h"
#include "playerdata/Profile.h"
#include "playerdata/UserSettings.h"
#include "shop/ShopManager.h"
#include "support/TempFolder.h"
#include "ui/GlobalCoin.h"
#include "ui/LevelBar.h"
#include "ui/LevelText.h"
#include "ui/MainScene.h"
#include "ui/OnScreen.h"
#include "ui/PauseMenu.h"
#include "ui/Rate.h"
#include "ui/ResultScene.h"
#include "level/WeightGate.h"
#include "ui/BodySizeLabel.h"
#include "ui/RunHud.h"
#include "ui/SettingsPanel.h"
#include "ui/ShopButton.h"
#include "ui/ShopScene.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Prefs;

namespace {

/// Loaded scenes of that name (tests' own objects live in a scene of another name).
size_t LoadedScenesNamed(const std::string& name) {
    // Adding the comparison counts duplicates, so a scene loaded twice gives 2. The shop tests
    // need that to tell one load from a repeated one.
    size_t count = 0;
    for (engine::Scene* scene : engine::SceneManager::GetLoadedScenes()) count += scene->GetName() == name;
    return count;
}

// --- ShopButton --------------------------------------------------------------------------------------

/// A shop button as a screen carries it: the component and its notice marker with the pulse.
class ShopButtonTest : public leveltest::LevelFixture {
protected:
    // The marker and its pulse are attached while the object is inactive, so the refresh that runs
    // on enabling already finds noticeAnimation set. Tests that set the gems before calling this
    // depend on that first refresh.
    void MakeButton() {
        GameObject* go = GameObject::Create("ShopButton");
        go->SetActive(false);  // fields are set before it is enabled, as content does
        button = go->AddComponent<ShopButton>();
        notice = Child(button, "Notice");
        auto* pulse = notice->AddComponent<engine::Animation>();
        pulse->clip = "Animations/UI/NoticePulse";
        pulse->loop = true;
        button->noticeAnimation = pulse;
        go->SetActive(true);
    }

    // Both pointers are null until MakeButton runs. They are borrowed from the world, so they must
    // not be used once the button object has been destroyed.
    ShopButton* button = nullptr;
    GameObject* notice = nullptr;
};

TEST_F(ShopButtonTest, NoticeFollowsHasNewOnEveryGemChange) {
    MakeButton();
    EXPECT_FALSE(notice->IsActiveSelf()) << "a fresh player has nothing new";

    struct Step {
        int coins;
        bool shown;
    };
    // The amounts cross the threshold in both directions: 1499 is one short, 1500 is enough. The
    // drop to 0 and the second rise catch a notice that switches on once and then stays.
    const Step steps[] = {{1499, false}, {1500, true}, {4000, true}, {0, false}, {1500, true}, {1499, false}};
    for (const Step& step : steps) {
        // The change reaches the button inside this call, which is why the check follows without
        // running a frame.
        Profile::Instance()->Coins(step.coins);  // posts OnCoinChange
        EXPECT_EQ(notice->IsActiveSelf(), step.shown) << step.coins << " gems";
    }

    // A granted skin not yet worn is news too, seen at the next refresh.
    ShopManager::Instance()->Unlock("Mint", false);
    // 10 gems is far below 1500, so the notice can come only from the unlocked skin. The gem
    // change is what makes the button look again.
    Profile::Instance()->Coins(10);
    EXPECT_TRUE(notice->IsActiveSelf());
}

TEST_F(ShopButtonTest, ADisabledButtonStopsListeningAndCatchesUpWhenEnabled) {
    MakeButton();
    button->GetGameObject()->SetActive(false);
    // 2000 gems would show the notice if the button were listening. The check reads the marker's
    // own active flag, so an inactive parent cannot account for the false result.
    Profile::Instance()->Coins(2000);
    EXPECT_FALSE(notice->IsActiveSelf()) << "not listening while disabled";
    button->GetGameObject()->SetActive(true);
    EXPECT_TRUE(notice->IsActiveSelf()) << "refreshed when enabled";

    world.Destroy(button->GetGameObject());
    // The flush completes the destruction before the next gem change is posted, so the event is
    // sent when the button is really gone.
    world.FlushDestroyed();
    LogCapture log;
    Profile::Instance()->Coins(0);  // the bus must not call the destroyed button
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
}

TEST_F(ShopButtonTest, WithoutANoticeTheButtonStillWorks) {
    Profile::Instance();
    // The object is active from the start and noticeAnimation is left unset, unlike the button
    // that MakeButton builds.
    GameObject* go = GameObject::Create("ShopButton");
    go->AddComponent<ShopButton>();
    LogCapture log;
    // 1500 is an amount that turns the notice on, so the refresh has a reason to reach for the
    // marker that is not there.
    Profile::Instance()->Coins(1500);
    EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u);
}

TEST_F(ShopButtonTest, NoticePulsesWhileShown) {
    // The gems are set before the button exists, so the notice is shown by the refresh on enabling
    // and not by an event.
    Profile::Instance()->Coins(1500);
    MakeButton();
    ASSERT_TRUE(notice->IsActiveSelf());
    LogCapture log;
    // The starting values lie outside the expected scales, so the first sample replaces both and
    // the spread then comes from measured frames alone. The 60 frames last one second, at six
    // frames to 0.1 s.
    float smallest = 10, largest = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        const float scale = notice->GetTransform()->GetLocalScale().x;
        smallest = std::min(smallest, scale);
        largest = std::max(largest, scale);
    }
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 0u) << "the clip is in the content";
    EXPECT_GT(largest - smallest, 0.1f) << "the marker grows and shrinks";
}

TEST_F(ShopButtonTest, OpenShopShowsTheShieldThenLoadsTheShopOverWhatIsThere) {
    MakeButton();
    SceneMaster* master = SceneMaster::Instance();
    LoadingPanel* overlay = master->loadingPanel.Get();
    ASSERT_NE(overlay, nullptr);

    // No frame runs between this call and the next five checks, so they see what OpenShop does by
    // itself: the shield is up, the loading look is not, and the scene is still to come.
    button->OpenShop();
    EXPECT_TRUE(overlay->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(overlay->shieldObject->IsActiveSelf());
    EXPECT_FALSE(overlay->loadingObject->IsActiveSelf());
    EXPECT_FLOAT_EQ(master->showLoadingTime, ShopButton::OPEN_SHIELD_SECONDS);
    EXPECT_EQ(LoadedScenesNamed("Shop"), 0u) << "the load completes in a later frame";

    Frames(1);
    EXPECT_EQ(LoadedScenesNamed("Shop"), 1u);
    EXPECT_TRUE(button) << "additive: the screen that opened the shop stays";
    EXPECT_TRUE(overlay->shieldObject->IsActiveSelf());
}

// --- SettingsPanel -----------------------------------------------------------------------------------

/// A settings panel: the component on an always-active object, the panel below it and one on/off pair
/// of looks per toggle.
class SettingsPanelTest : public leveltest::LevelFixture {
protected:
    // One row per setting, so a single loop can drive all three: the method that flips it, the key
    // it is stored under, and the two looks, which stay null until MakePanel fills them.
    struct Toggle {
        const char* name;
        void (SettingsPanel::*toggle)();
        const char* key;
        GameObject* on = nullptr;
        GameObject* off = nullptr;
    };

    void MakePanel() {
        settings = GameObject::Create("Settings")->AddComponent<SettingsPanel>();
        panel = Child(settings, "Panel");
        panel->SetActive(false);
        settings->panel = panel;
        // Assigning the whole list drops the rows of an earlier call, so a test may build a panel
        // more than once. References to old rows do not survive that.
        toggles = {
            {"sound", &SettingsPanel::ToggleSound, UserSettings::SOUND_ON_KEY},
            {"music", &SettingsPanel::ToggleMusic, UserSettings::MUSIC_ON_KEY},
            {"vibration", &SettingsPanel::ToggleVibration, UserSettings::VIBRATE_ON_KEY},
        };
        // Row i here must belong to the same setting as toggles[i], because the loop joins them by
        // index: i = 0 puts the sound looks into soundOn and soundOff. Reordering one list without
        // the other would cross the settings.
        engine::Handle<GameObject>* fields[][2] = {{&settings->soundOn, &settings->soundOff},
                                                   {&settings->musicOn, &settings->musicOff},
                                                   {&settings->vibrateOn, &settings->vibrateOff}};
        for (size_t i = 0; i < toggles.size(); ++i) {
            GameObject* row = GameObject::Create(toggles[i].name);
            row->SetParent(panel, false);
            // Both looks are created active and left so. Looks() therefore gives -1 for each pair
            // until the panel has refreshed it, which shows whether a refresh took place.
            toggles[i].on = GameObject::Create("On");
            toggles[i].on->SetParent(row, false);
            toggles[i].off = GameObject::Create("Off");
            toggles[i].off->SetParent(row, false);
            *fields[i][0] = toggles[i].on;
            *fields[i][1] = toggles[i].off;
        }
    }
    /// What each toggle's looks show: 1 on, 0 off, -1 both or neither.
    std::vector<int> Looks() const {
        std::vector<int> out;
        for (const Toggle& t : toggles) {
            // The objects' own flags are read, so the answer holds even while the panel above them
            // is inactive. On shown with off hidden gives 1, the reverse gives 0, and two equal
            // flags give -1.
            const bool on = t.on->IsActiveSelf(), off = t.off->IsActiveSelf();
            out.push_back(on == off ? -1 : on ? 1 : 0);
        }
        return out;
    }

    SettingsPanel* settings = nullptr;
    GameObject* panel = nullptr;
    std::vector<Toggle> toggles;
};

TEST_F(SettingsPanelTest, OpeningShowsWhatIsStoredAndClosingHides) {
    MakePanel();
    Prefs::SetInt(UserSettings::SOUND_ON_KEY, 0);
    Prefs::SetInt(UserSettings::VIBRATE_ON_KEY, -3);  // read by its sign
    settings->Open();
    EXPECT_TRUE(panel->IsActiveSelf());
    // The entries are in the order sound, music, vibration: a stored 0 is off, a missing value is
    // on, and -3 is off.
    EXPECT_EQ(Looks(), (std::vector<int>{0, 1, 0})) << "music was never stored: on";

    settings->Close();
    EXPECT_FALSE(panel->IsActiveSelf());
    // This writes past the panel, straight to the store, so the new look below can come only from
    // Open reading the settings again.
    Prefs::SetInt(UserSettings::SOUND_ON_KEY, 1);  // changed elsewhere while closed
    settings->Open();
    EXPECT_EQ(Looks(), (std::vector<int>{1, 1, 0}));
}

TEST_F(SettingsPanelTest, EachToggleFlipsItsOwnSettingAndLookOnly) {
    for (size_t i = 0; i < 3; ++i) {
        world.FreshStore();
        MakePanel();
        settings->Open();
        const Toggle& t = toggles[i];
        SCOPED_TRACE(t.name);
        std::vector<int> expected{1, 1, 1};

        std::invoke(t.toggle, settings);
        expected[i] = 0;
        EXPECT_EQ(Looks(), expected);
        EXPECT_EQ(Prefs::GetInt(t.key, 99), 0) << "stored at once";

        std::invoke(t.toggle, settings);
        expected[i] = 1;
        EXPECT_EQ(Looks(), expected);
        EXPECT_EQ(Prefs::GetInt(t.key, 99), 1);
        world.Destroy(settings->GetGameObject());
    }
}

TEST_F(SettingsPanelTest, ATogglePressedWhileThePanelIsClosedStillRefreshes) {
    MakePanel();
    // Music goes from its default, on, to off. The other two pairs change from both shown to on,
    // so one toggle refreshes all the looks and not just its own.
    settings->ToggleMusic();  // looks start undecided: both shown
    EXPECT_EQ(Looks(), (std::vector<int>{1, 0, 1}));
    EXPECT_FALSE(panel->IsActiveSelf()) << "a toggle does not open the panel";
}

TEST(SettingsPersistenceTest, ToggledSettingsSurviveARestartThroughTheFileStore) {
    testsupport::TempFolder folder("formula-runner-settings");
    {
        engine::World world;
        Prefs::SetStore(std::make_unique<engine::FilePrefsStore>(folder.Path()));
        SettingsPanel* settings = GameObject::Create("Settings")->AddComponent<SettingsPanel>();
        settings->ToggleSound();
        settings->ToggleVibration();
        settings->ToggleVibration();
        settings->ToggleMusic();
        world.Quit();
        ASSERT_TRUE(Prefs::Save());
    }
    {
        engine::World world;
        Prefs::SetStore(std::make_unique<engine::FilePrefsStore>(folder.Path()));
        UserSettings* settings = UserSettings::Instance();
        EXPECT_FALSE(settings->SoundOn());
        EXPECT_FALSE(settings->MusicOn());
        EXPECT_TRUE(settings->VibrateOn());
        EXPECT_EQ(Prefs::GetInt(UserSettings::SOUND_ON_KEY, 99), 0) << "as UserSettings stores a toggle";
        EXPECT_EQ(Prefs::GetInt(UserSettings::VIBRATE_ON_KEY, 99), 1);
    }
}

// --- MainScene ---------------------------------------------------------------------------------------

/// The main screen's controller with its start group, over a character that a finger can drive.
class MainSceneTest : public uitest::OnScreen<leveltest::LevelFixture> {
protected:
    void SetUp() override {
        // This has to come first: it sets the screen size, builds the world and finds the pointer
        // that the tests move.
        OnScreen::SetUp();
        GameObject* camera = GameObject::Create("Main Camera");
        camera->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        camera->GetTransform()->SetPosition({0, 8, -8});
        camera->AddComponent<engine::Camera>();
        MakeCharacter();
        GameObject* screen = GameObject::Create("Main");
        // The screen stays inactive until startGroup is set, so the controller is not enabled
        // without its group.
        screen->SetActive(false);
        main = screen->AddComponent<MainScene>();
        GameObject* start = Child(main, "Start");
        group = start->AddComponent<engine::CanvasGroup>();
        main->startGroup = group;
        screen->SetActive(true);
    }

    /// Whether the group shows and takes presses as before the run.
    void ExpectShown(const char* when) const {
        // The trace adds the caller's words to each failure below, which tells apart the
        // situations that share these checks.
        SCOPED_TRACE(when);
        EXPECT_FALSE(main->HasRunBegun());
        EXPECT_TRUE(group->GetGameObject()->IsActiveSelf());
        EXPECT_FLOAT_EQ(group->alpha, 1);
        EXPECT_TRUE(group->interactable);
        EXPECT_TRUE(group->blocksRaycasts);
    }

    MainScene* main = nullptr;
    engine::CanvasGroup* group = nullptr;
};

TEST_F(MainSceneTest, TheStartGroupGoesWhenTheRunBeginsAndNotBefore) {
    // 30 frames are half a second, twice the length of the fade, so a group that faded by time
    // alone would be gone by now.
    Frames(30);
    ExpectShown("idle before the first press");

    pointer->pointerDown = true;
    // This is the middle of the 1080 × 1920 screen.
    pointer->pointerPosition = {540, 960};
    // A single frame is enough for both: the character starts, and the screen's controller notices
    // it in that same frame.
    Frames(1);
    ASSERT_TRUE(controller->flag) << "the character runs from this frame";
    EXPECT_TRUE(main->HasRunBegun());
    EXPECT_FALSE(group->blocksRaycasts) << "presses go through at once";
    EXPECT_FALSE(group->interactable);
    EXPECT_TRUE(group->GetGameObject()->IsActiveSelf()) << "still fading";

    Frames(6);  // 0.1 s of the 0.25 s fade
    EXPECT_GT(group->alpha, 0);
    EXPECT_LT(group->alpha, 1);
    // With the six before, 16 frames or about 0.27 s have passed, just over the 0.25 s fade.
    // Changing the fade's length means changing both frame counts.
    Frames(10);
    EXPECT_FLOAT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->GetGameObject()->IsActiveSelf());

    // Letting go and pressing again (or standing still) never brings the group back.
    pointer->pointerDown = false;
    Frames(30);
    EXPECT_FALSE(group->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(main->HasRunBegun());
}

TEST_F(MainSceneTest, AHeldPointerThatCannotSteerDoesNotBeginTheRun) {
    // CanSwipe is static and so is not tied to this test's character. It is set back to true
    // below, and that line is reached even if ExpectShown fails, since its checks do not end the
    // test.
    PlayerController::CanSwipe = false;  // e.g. the body already died
    pointer->pointerDown = true;
    Frames(10);
    ExpectShown("held without CanSwipe");

    // The pointer has been down all along and is not pressed again, so the run depends on the
    // finger being held, not on the moment of the press.
    PlayerController::CanSwipe = true;
    Frames(1);
    EXPECT_TRUE(main->HasRunBegun()) << "a finger already down begins the run once it may steer";
}

TEST_F(MainSceneTest, WithoutACharacterTheScreenWaits) {
    world.Destroy(character);
    // A frame passes before the press, so the finger goes down in a world that no longer has the
    // character.
    Frames(1);
    pointer->pointerDown = true;
    Frames(10);
    ExpectShown("no character in the world");
}

// --- The content -------------------------------------------------------------------------------------

/// The "Main" scene from the content folder over an empty gameplay world, on a 1080 × 1920 screen with
/// the screen UI's pointer events, and a character the finger can drive.
class MainContentTest : public MainSceneTest {
protected:
    void SetUp() override {
        // MainSceneTest::SetUp is passed over on purpose: it would build a second MainScene by
        // hand, and Load could then find that one instead of the content's. main and group stay
        // null until Load has run.
        OnScreen::SetUp();
        GameObject* camera = GameObject::Create("Main Camera");
        camera->SetTag(engine::Camera::MAIN_CAMERA_TAG);
        camera->GetTransform()->SetPosition({0, 8, -8});
        camera->AddComponent<engine::Camera>();
        MakeCharacter();
    }
    /// Loads the screen at `level`; false (with a failure) when it does not load cleanly.
    bool Load(int level) {
        // The level is set before the scene is loaded, so the widgets find it when they first show
        // themselves.
        Profile::Instance()->Level(level);
        LogCapture log;
        // Additive loading keeps the camera and the character made in SetUp. The load completes in
        // a later frame, so frames have to run before the search for MainScene.
        engine::SceneManager::LoadScene("Main", engine::LoadSceneMode::Additive);
        Frames(2);
        main = world.FindObjectOfType<MainScene>();
        EXPECT_EQ(log.CountLevel(LogLevel::Error), 0u) << "content/Scenes/Main.json loads cleanly";
        if (!main) {
            ADD_FAILURE() << "no MainScene in content/Scenes/Main.json";
            return false;
        }
        group = main->startGroup.Get();
        // Callers wrap Load in ASSERT_TRUE, so a scene without a start group ends the test before
        // group is used.
        return group != nullptr;
    }
    static bool IsBelow(const engine::GameObject* object, const engine::GameObject* ancestor) {
        // The walk starts at the object itself, so an object counts as below itself. It ends with
        // false once it has passed the root, and a null object gives false at once.
        for (; object; object = object->GetParent())
            if (object == ancestor) return true;
        return false;
    }
};

TEST_F(MainContentTest, TheScreenIsWiredAndShowsTheLevel) {
    ASSERT_TRUE(Load(7));
    auto* caption = world.FindObjectOfType<LevelText>();
    auto* coins = world.FindObjectOfType<GlobalCoin>();
    auto* bar = world.FindObjectOfType<LevelBar>();
    auto* shop = world.FindObjectOfType<ShopButton>();
    auto* settings = world.FindObjectOfType<SettingsPanel>();
    auto* rate = world.FindObjectOfType<Rate>();
    ASSERT_TRUE(caption && coins && bar && shop && settings && rate);
    EXPECT_EQ(caption->levelText->text, "Level 7");
    EXPECT_EQ(coins->coinText->text, "0");
    EXPECT_FALSE(IsBelow(caption->GetGameObject(), group->GetGameObject())) << "the caption stays in the run";
    EXPECT_FALSE(IsBelow(coins->GetGameObject(), group->GetGameObject())) << "the gem counter stays in the run";
    EXPECT_FALSE(IsBelow(bar->GetGameObject(), group->GetGameObject())) << "the bar shows the run's progress";
    EXPECT_TRUE(IsBelow(shop->GetGameObject(), group->GetGameObject()));

    // The bar: five dots of the second chapter, the second one current.
    ASSERT_NE(bar->dotGroup.Get(), nullptr);
    EXPECT_EQ(bar->dotAmount, 5);
    engine::Transform* dots = bar->dotGroup->GetTransform();
    engine::Transform* current = dots->GetChild(1);
    EXPECT_TRUE(current->GetChild(LevelBar::STATUS_CURRENT)->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(current->GetChild(3)->GetGameObject()->GetComponent<engine::Text>()->text, "7");
    EXPECT_TRUE(dots->GetChild(4)->GetChild(4)->GetGameObject()->IsActiveSelf()) << "dot 10 is the special one";
    EXPECT_FLOAT_EQ(bar->fill->fillAmount, 0.25f);

    Profile::Instance()->Coins(1234);
    EXPECT_EQ(coins->coinText->text, "1234");
    ASSERT_TRUE(shop->noticeAnimation);
    EXPECT_FALSE(shop->noticeAnimation->GetGameObject()->IsActiveSelf()) << "1234 gems: nothing new";
    Profile::Instance()->Coins(1500);
    EXPECT_TRUE(shop->noticeAnimation->GetGameObject()->IsActiveSelf());

    EXPECT_TRUE(settings->panel && settings->soundOn && settings->soundOff && settings->musicOn &&
                settings->musicOff && settings->vibrateOn && settings->vibrateOff);
    EXPECT_FALSE(settings->panel->IsActiveSelf()) << "hidden until the gear is tapped";
    EXPECT_FALSE(rate->content->IsActiveSelf()) << "only at level 8";
}

TEST_F(MainContentTest, APressOffTheButtonsIsTheGamesAndBeginsTheRun) {
    ASSERT_TRUE(Load(1));
    auto* ui = engine::UiEvents::Current();
    // The middle of the screen (the scripted runs' press) and the autoplay bot's press, over the hint.
    for (engine::Vector2 at : {engine::Vector2{540, 960}, engine::Vector2{540, 576}, engine::Vector2{540, 400}}) {
        const engine::Graphic* hit = ui->Raycast(at);
        // No hit means that no widget claims the point, so the press is left to the game. A
        // failure names the widget in the way.
        EXPECT_EQ(hit, nullptr) << at.x << ", " << at.y << " hits '" << (hit ? hit->GetName() : "") << "'";
    }
    pointer->pointerDown = true;
    pointer->pointerPosition = {540, 960};
    Frames(1);
    EXPECT_TRUE(main->HasRunBegun());
    EXPECT_FALSE(group->blocksRaycasts);
    // 20 frames are about 0.33 s, longer than the 0.25 s fade, so the group has been switched off
    // by then.
    Frames(20);
    EXPECT_FALSE(group->GetGameObject()->IsActiveSelf());
    EXPECT_TRUE(world.FindObjectOfType<LevelText>()) << "the caption stays";
}

TEST_F(MainContentTest, TheGearOpensTheSettingsWithoutBeginningTheRunAndTheTogglesWork) {
    ASSERT_TRUE(Load(1));
    auto* settings = world.FindObjectOfType<SettingsPanel>();
    ASSERT_NE(settings, nullptr);
    engine::Button* gear = nullptr;
    // The button is found by its object's name, so renaming it in the scene stops the test at the
    // assertion below.
    for (engine::Button* b : world.FindObjectsOfType<engine::Button>())
        if (b->GetName() == "Gear") gear = b;
    ASSERT_NE(gear, nullptr) << "a button object named Gear";

    // Tap holds the pointer down for two frames, and one is enough to begin a run, so a press that
    // leaked through to the game would show in the checks below.
    Tap(CentreOf(gear));
    EXPECT_TRUE(settings->panel->IsActiveSelf());
    EXPECT_FALSE(main->HasRunBegun()) << "the press was the UI's";
    EXPECT_FALSE(controller->flag);

    ASSERT_TRUE(settings->soundOn->IsActiveSelf());
    // The look itself is not the button: the Button component sits on the look's parent.
    Tap(CentreOf(settings->soundOn->GetTransform()->GetParent()->GetGameObject()->GetComponent<engine::Button>()));
    EXPECT_FALSE(UserSettings::Instance()->SoundOn());
    EXPECT_TRUE(settings->soundOff->IsActiveSelf());
    EXPECT_FALSE(settings->soundOn->IsActiveSelf());

    Tap({540, 960});  // on the panel itself: nothing
    EXPECT_TRUE(settings->panel->IsActiveSelf());
    EXPECT_FALSE(main->HasRunBegun());
    Tap({540, 150});  // the dim backdrop around the panel takes the press and closes it
    EXPECT_FALSE(settings->panel->IsActiveSelf());
    EXPECT_FALSE(main->HasRunBegun());

    // The same point did nothing while the panel was open, so the panel was what kept the press
    // from the game.
    Tap({540, 960});
    EXPECT_TRUE(main->HasRunBegun()) << "with the panel closed the next press runs";
}

TEST_F(MainContentTest, TheShopButtonOpensTheShopBehindTheShield) {
    ASSERT_TRUE(Load(1));
    auto* shop = world.FindObjectOfType<ShopButton>();
    ASSERT_NE(shop, nullptr);
    Tap(CentreOf(shop));
    Tap(CentreOf(shop));  // a second tap at once is ignored
    EXPECT_EQ(LoadedScenesNamed("Shop"), 1u);
    EXPECT_EQ(LoadedScenesNamed("Main"), 1u);
    EXPECT_TRUE((*LoadingPanel::Instance)->shieldObject->IsActiveSelf());
    EXPECT_FALSE(main->HasRunBegun());
}

TEST_F(MainContentTest, AtLevelEightTheRatePromptShowsAndBlocksTheRunUntilAnswered) {
    // The empty hook takes any request to open a page, so confirming the rating cannot leave the
    // test. It must be in place before the confirm button is tapped, and it is cleared at the end.
    engine::Application::SetOpenUrlHook([](const std::string&) {});
    ASSERT_TRUE(Load(8));
    auto* rate = world.FindObjectOfType<Rate>();
    ASSERT_NE(rate, nullptr);
    ASSERT_TRUE(rate->content->IsActiveSelf());
    ASSERT_NE(rate->starGroup.Get(), nullptr);
    ASSERT_EQ(rate->starGroup->GetChildCount(), 5u);

    Tap({540, 960});
    EXPECT_FALSE(main->HasRunBegun()) << "the prompt's backdrop takes the press";

    engine::Transform* fourth = rate->starGroup->GetChild(3);
    Tap(CentreOf(fourth->GetGameObject()->GetComponent<engine::Button>()));
    // The result is the star's index counted from 0, so the fourth star gives 3. Stars 0 to 3 are
    // then lit and star 4 is not.
    EXPECT_EQ(rate->result, 3);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(rate->starGroup->GetChild(i)->GetChild(0)->GetGameObject()->IsActiveSelf(), i <= 3) << "star " << i;

    engine::Button* confirm = nullptr;
    for (engine::Button* b : world.FindObjectsOfType<engine::Button>())
        if (b->GetName() == "RateButton") confirm = b;
    ASSERT_NE(confirm, nullptr) << "a button object named RateButton";
    Tap(CentreOf(confirm));
    EXPECT_FALSE(rate->GetGameObject()->IsActiveSelf());
    // The fallback of -1 sets a missing value apart from a stored 1.
    EXPECT_EQ(Prefs::GetInt(Rate::RATE_SHOWED_KEY, -1), 1);

    // This repeats the press that the prompt took before, and now that the prompt is gone it
    // reaches the game.
    Tap({540, 960});
    EXPECT_TRUE(main->HasRunBegun());
    engine::Application::SetOpenUrlHook({});
}

}  // namespace

// --- The run's HUD ----------------------------------------------------------------------------------

TEST_F(MainContentTest, DuringTheRunTheBarFillsTowardsTheNextDotAndTheRunsGemsCountUp) {
    ASSERT_TRUE(Load(7));
    auto* hud = world.FindObjectOfType<RunHud>();
    ASSERT_TRUE(hud && hud->bar && hud->bar->fill && hud->gemGroup && hud->gemText);
    // Two gems side by side a step apart: taken within a frame or two, they are seen to add up.
    Place<Gem>("Gem", 3);
    Place<Gem>("Gem", 3.6f);
    Place<FinishLine>("Finish", 40);
    engine::Image* fill = hud->bar->fill.Get();
    const float laidOut = 0.25f;  // level 7 is the second of its chapter's five dots
    Frames(2);
    EXPECT_FLOAT_EQ(fill->fillAmount, laidOut);
    EXPECT_FALSE(hud->gemGroup->IsActiveSelf()) << "no run gems before the run";

    pointer->pointerDown = true;
    pointer->pointerPosition = {540, 960};
    const float startZ = character->GetTransform()->GetPosition().z;
    int reached = 0;
    for (int frame = 0; frame < 90; ++frame) {
        Frames(1);
        const int shown = hud->ShownGems();
        ASSERT_LE(shown, Gem::Earned) << "frame " << frame << ": never ahead of the gems taken";
        EXPECT_EQ(hud->gemText->text, "+" + std::to_string(shown));
        if (shown > 0 && shown < 2 * Gem::VALUE) ++reached;
    }
    EXPECT_EQ(Gem::Earned, 2 * Gem::VALUE);
    EXPECT_EQ(hud->ShownGems(), Gem::Earned) << "the counter catches up";
    EXPECT_GE(reached, 2) << "the counter climbs through the numbers between rather than jumping";
    EXPECT_TRUE(hud->gemGroup->IsActiveInHierarchy());

    EXPECT_FALSE(group->GetGameObject()->IsActiveSelf()) << "the start widgets are gone";
    EXPECT_TRUE(hud->bar->GetGameObject()->IsActiveInHierarchy()) << "the bar stays";
    const float z = character->GetTransform()->GetPosition().z;
    const float progress = (z - startZ) / (40 - startZ);
    ASSERT_GT(progress, 0.1f);
    ASSERT_LT(progress, 1);
    EXPECT_NEAR(hud->Progress(), progress, 0.02f);
    EXPECT_NEAR(fill->fillAmount, laidOut + 0.25f * progress, 0.01f);
}

// The shipped screen's size label: over the head, the body's number, red while the next row ahead
// holds a gate that would kill, white again once that row is behind.
TEST_F(MainContentTest, TheBodysNumberFollowsTheHeadAndTurnsRedBeforeAKillingRow) {
    ASSERT_TRUE(Load(3));
    auto* size = world.FindObjectOfType<BodySizeLabel>();
    ASSERT_TRUE(size && size->label);
    engine::Text* number = size->label.Get();
    // Row 1 at z 4: a harmless pair. Row 2 at z 9: a "-20" girth gate beside a blue one, which kills
    // the starting girth of 20. Nothing after.
    for (float x : {-2.2f, 2.2f}) Place<WeightGate>("Gate", 4, x)->calculation = "+10";
    Place<WeightGate>("Gate", 9, -2.2f)->calculation = "+10";
    Place<WeightGate>("Gate", 9, 2.2f)->calculation = "-40";
    Frames(2);
    EXPECT_FALSE(number->GetGameObject()->IsActiveInHierarchy()) << "hidden before the run";

    pointer->pointerDown = true;
    pointer->pointerPosition = {540, 960};  // straight on, between the gates
    Frames(2);
    ASSERT_TRUE(number->GetGameObject()->IsActiveInHierarchy());
    EXPECT_EQ(number->text, "20");
    EXPECT_FALSE(size->InDanger()) << "row 1 cannot kill";
    EXPECT_EQ(number->color, size->safeColor);
    // Over the head: the label's anchor is the head's place on the screen, a little higher.
    const engine::Vector3 head = body->head->GetTransform()->GetPosition();
    const engine::Vector3 at = engine::Camera::Main()->WorldToViewportPoint(head);
    auto* rect = number->GetGameObject()->GetComponent<engine::RectTransform>();
    EXPECT_NEAR(rect->anchorMin.x, at.x, 0.02f);
    EXPECT_GT(rect->anchorMin.y, at.y);
    EXPECT_LT(rect->anchorMin.y, at.y + 0.15f);

    // Past row 1 (between its gates, so nothing changes), row 2 is next: red.
    while (character->GetTransform()->GetPosition().z < 5.5f) Frames(1);
    EXPECT_TRUE(size->InDanger());
    EXPECT_EQ(number->color, size->dangerColor);
    EXPECT_EQ(number->text, "20");
    // Past row 2 there is no row left: white again.
    while (character->GetTransform()->GetPosition().z < 10.5f) Frames(1);
    EXPECT_FALSE(size->InDanger());
    EXPECT_EQ(number->color, size->safeColor);
}

// The row ahead is found along the character's own look, not along the road: turned aside, a gate
// a little behind it on that side can be the nearest one ahead, and one straight down the road no
// longer is.
TEST_F(MainContentTest, TheRowAheadFollowsTheCharactersLookWhenItTurnsAside) {
    ASSERT_TRUE(Load(3));
    auto* size = world.FindObjectOfType<BodySizeLabel>();
    ASSERT_TRUE(size && size->label);
    // A girth of 20: the "-40" gate kills, the "+10" one does not. The killing one stands beside the
    // start, so a step into the run leaves it a little behind.
    const engine::Vector3 start = character->GetTransform()->GetPosition();
    Place<WeightGate>("Gate", start.z - 0.5f, start.x + 5)->calculation = "-40";
    Place<WeightGate>("Gate", start.z + 6, start.x)->calculation = "+10";
    // Far down the road, many harmless rows.
    for (int row = 0; row < 40; ++row) Place<WeightGate>("Gate", start.z + 20 + 10.0f * row, start.x)->calculation = "+10";
    pointer->pointerDown = true;
    pointer->pointerPosition = {540, 960};
    Frames(2);
    // Held where it is, so only the look changes.
    controller->SetEnabled(false);
    Frames(1);
    ASSERT_GT(character->GetTransform()->GetPosition().z, start.z - 0.5f);
    ASSERT_LT(character->GetTransform()->GetPosition().z, start.z + 2);
    struct Case {
        const char* what;
        float yaw;  // degrees, towards the killing gate's side when positive
        bool danger;
    };
    for (const Case& c : {Case{"straight down the road: the harmless gate", 0, false},
                          Case{"turned towards the gate a little behind: it is nearest ahead", 45, true},
                          Case{"turned the other way: it lies behind", -45, false},
                          Case{"facing it square on, no part of the look down the road", 90, true},
                          Case{"turned round: the gate behind is the one ahead", 180, true}}) {
        character->GetTransform()->SetRotation(engine::Quaternion::Euler({0, c.yaw, 0}));
        if (c.yaw > 0 && c.yaw < 180) {
            ASSERT_GT(body->GetTransform()->Forward().x, 0) << "a positive yaw turns towards +x";
        }
        Frames(1);
        EXPECT_EQ(size->InDanger(), c.danger) << c.what;
    }
}

// --- The Back key ------------------------------------------------------------------------------------

/// The main screen's content with its pause menu, and a press of the Back key.
class BackKeyTest : public MainContentTest {
protected:
    bool LoadMenu(int level) {
        if (!Load(level)) return false;
        menu = world.FindObjectOfType<PauseMenu>();
        if (!menu || !menu->panel) ADD_FAILURE() << "a PauseMenu with its panel in content/Scenes/Main.json";
        return menu && menu->panel;
    }
    void PressBack(engine::Key key = engine::Key::Escape) {
        pointer->PressKey(key);
        Frames(1);
    }
    engine::Button* ResumeButton() {
        for (engine::Button* b : world.FindObjectsOfType<engine::Button>())
            if (b->GetName() == "Resume") return b;
        return nullptr;
    }

    PauseMenu* menu = nullptr;
};

TEST_F(BackKeyTest, APausedRunHoldsEverythingAndResumesWhereItStopped) {
    ASSERT_TRUE(LoadMenu(1));
    Place<Gem>("Gem", 4);
    PressBack();
    EXPECT_FALSE(menu->IsPaused()) << "no run to pause before the first press";

    pointer->pointerDown = true;
    pointer->pointerPosition = {540, 960};
    Frames(4);
    ASSERT_TRUE(main->HasRunBegun());
    ASSERT_GT(group->alpha, 0) << "the start group's fade is under way";
    ASSERT_LT(group->alpha, 1);

    PressBack();
    ASSERT_TRUE(menu->IsPaused());
    EXPECT_TRUE(menu->panel->IsActiveInHierarchy());
    const engine::Vector3 position = character->GetTransform()->GetPosition();
    const float alpha = group->alpha;
    const double time = engine::Time::GetTime();
    // The finger stays down and the jump key is pressed: neither may move the held character.
    pointer->PressKey(engine::Key::Space);
    Frames(120);
    EXPECT_EQ(character->GetTransform()->GetPosition(), position);
    EXPECT_FLOAT_EQ(group->alpha, alpha) << "the fade holds";
    EXPECT_EQ(engine::Time::GetTime(), time) << "no game time passes";
    EXPECT_FALSE(controller->jumping);
    EXPECT_EQ(Gem::Earned, 0);

    pointer->pointerDown = false;
    Frames(1);
    engine::Button* resume = ResumeButton();
    ASSERT_NE(resume, nullptr) << "a button object named Resume";
    Tap(CentreOf(resume));
    EXPECT_FALSE(menu->IsPaused());
    EXPECT_FALSE(menu->panel->IsActiveInHierarchy());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    Frames(1);
    EXPECT_LT(group->alpha, alpha) << "the fade goes on from where it was held";
    EXPECT_GT(group->alpha, alpha - 0.1f) << "by one frame's share, not the paused time's";

    pointer->pointerDown = true;
    Frames(60);
    EXPECT_GT(character->GetTransform()->GetPosition().z, position.z + 3) << "the character runs again";
    EXPECT_EQ(Gem::Earned, Gem::VALUE) << "and takes the gem ahead";
}

TEST_F(BackKeyTest, EitherBackKeyTogglesThePauseAndTheResultScreenIsNotPaused) {
    ASSERT_TRUE(LoadMenu(1));
    pointer->pointerDown = true;
    Frames(2);
    ASSERT_TRUE(main->HasRunBegun());
    for (engine::Key key : {engine::Key::Escape, engine::Key::Back}) {
        SCOPED_TRACE(std::string(engine::KeyName(key)));
        PressBack(key);
        EXPECT_TRUE(menu->IsPaused());
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 0);
        EXPECT_FALSE(controller->IsEnabled());
        PressBack(key);
        EXPECT_FALSE(menu->IsPaused());
        EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
        EXPECT_TRUE(controller->IsEnabled());
    }

    // A paused screen that goes away (the level reloaded) gives the clock back.
    PressBack();
    ASSERT_TRUE(menu->IsPaused());
    menu->GetGameObject()->SetActive(false);
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
    EXPECT_TRUE(controller->IsEnabled());
    menu->GetGameObject()->SetActive(true);

    // Once the result screen is up the run is over: nothing to pause.
    GameObject* result = GameObject::Create("Result");
    result->AddComponent<ResultScene>();
    PressBack();
    EXPECT_FALSE(menu->IsPaused());
    EXPECT_FLOAT_EQ(engine::Time::TimeScale(), 1);
}

TEST_F(BackKeyTest, BackClosesTheTopScreenBeforeItPauses) {
    engine::Application::SetOpenUrlHook([](const std::string&) {});
    ASSERT_TRUE(LoadMenu(8));
    auto* rate = world.FindObjectOfType<Rate>();
    auto* settings = world.FindObjectOfType<SettingsPanel>();
    ASSERT_TRUE(rate && settings);
    ASSERT_TRUE(rate->content->IsActiveSelf());
    settings->Open();

    PressBack();
    EXPECT_FALSE(settings->panel->IsActiveSelf()) << "the settings first";
    EXPECT_TRUE(rate->content->IsActiveSelf());
    PressBack();
    EXPECT_FALSE(rate->content->IsActiveSelf()) << "then the rate prompt";
    EXPECT_EQ(Prefs::GetInt(Rate::RATE_SHOWED_KEY, -1), -1) << "closed unanswered, so it comes back";
    EXPECT_FALSE(menu->IsPaused());

    // The shop, loaded over the screen, goes before all of them and brings the level back.
    Tap(CentreOf(world.FindObjectOfType<ShopButton>()));
    Frames(3);
    ASSERT_EQ(LoadedScenesNamed("Shop"), 1u);
    ASSERT_NE(world.FindObjectOfType<ShopScene>(), nullptr);
    settings->Open();
    PressBack();
    Frames(3);
    EXPECT_EQ(LoadedScenesNamed("Shop"), 0u);
    EXPECT_EQ(LoadedScenesNamed("Gameplay"), 1u);
    engine::Application::SetOpenUrlHook({});
}
