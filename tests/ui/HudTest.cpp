// The in-run HUD: the chapter progress bar, the level caption and the gem counter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "frame/EventManager.h"
#include "level/LevelFixture.h"
#include "playerdata/Profile.h"
#include "ui/GlobalCoin.h"
#include "ui/LevelBar.h"
#include "ui/LevelText.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;

namespace {

/// A bar as a screen carries it: the component, a row of dots with their five marker children (the
/// label on child 3) and a fill line; the end-of-level panel starts hidden.
class LevelBarTest : public leveltest::LevelFixture {
protected:
    // Builds the objects by hand and leaves the bar not laid out: a test then runs a frame or
    // calls Init. Each call overwrites bar, group, fill and panel, so a test that calls it again
    // has to destroy the previous objects first.
    void MakeBar(int dots) {
        GameObject* go = GameObject::Create("LevelBar");
        bar = go->AddComponent<LevelBar>();
        group = Child(bar, "Dots");
        for (int i = 0; i < dots; ++i) {
            GameObject* dot = GameObject::Create("Dot" + std::to_string(i));
            dot->SetParent(group, false);
            // The order is part of the contract. Children 0 to 2 stand at the index of the status
            // they show (ahead 0, passed 1, current 2), and Marker, Label and Special reach the
            // number and the special marker as 3 and 4.
            for (const char* role : {"Ahead", "Passed", "Current", "Number", "Special"}) {
                GameObject* marker = GameObject::Create(role);
                marker->SetParent(dot, false);
            }
            Marker(i, 3)->AddComponent<engine::Text>();
        }
        fill = Child(bar, "Fill")->AddComponent<engine::Image>();
        // Neither empty nor full, so an expected fill of 0 or 1 can only come from the bar writing
        // it.
        fill->fillAmount = 0.5f;
        panel = GameObject::Create("EndPanel");
        panel->SetActive(false);
        bar->canvasGroup = panel->AddComponent<engine::CanvasGroup>();
        bar->dotGroup = group;
        bar->fill = fill;
    }

    engine::Transform* Dot(int i) const { return group->GetTransform()->GetChild(static_cast<size_t>(i)); }
    GameObject* Marker(int dot, int child) const {
        return Dot(dot)->GetChild(static_cast<size_t>(child))->GetGameObject();
    }
    std::string Label(int dot) const { return Marker(dot, 3)->GetComponent<engine::Text>()->text; }
    /// The status the dot shows, or -1 unless exactly one of children 0 to 2 is active.
    int Status(int dot) const {
        // On a dot not yet laid out children 0 and 1 are both active: the first sets shown to 0,
        // the second returns -1. With none active the loop ends with -1 as well.
        int shown = -1;
        for (int child = 0; child < 3; ++child) {
            if (!Marker(dot, child)->IsActiveSelf()) continue;
            if (shown != -1) return -1;
            shown = child;
        }
        return shown;
    }
    bool Special(int dot) const {
        // A dot shows its number or its special marker, not both and not neither. A breach is
        // recorded as a failure here, and the state of child 4 is still returned.
        EXPECT_NE(Marker(dot, 3)->IsActiveSelf(), Marker(dot, 4)->IsActiveSelf()) << "dot " << dot;
        return Marker(dot, 4)->IsActiveSelf();
    }
    static void Post(GameEvent type) { EventManager::Instance()->PostNotification(type, nullptr); }

    LevelBar* bar = nullptr;
    GameObject* group = nullptr;
    engine::Image* fill = nullptr;
    GameObject* panel = nullptr;
};

// One row of the layout table. The three vectors need an entry per dot, since the test indexes
// them from 0 to dots - 1 without a bounds check.
struct BarCase {
    int dots;
    int level;
    int chapter;
    std::vector<std::string> labels;
    std::vector<int> statuses;
    std::vector<bool> special;
    float fill;
};

TEST_F(LevelBarTest, LaysOutTheChapterOfTheProfileLevel) {
    // Levels count from 1 and chapters from 0. For level 8 with 3 dots, 7 / 3 gives chapter 2 with
    // remainder 1: the labels start at 2 * 3 + 1 = 7, dot 1 is current, and the fill is 1 / (3 -
    // 1) = 0.5. The last dot of a chapter is the special one.
    const std::vector<BarCase> cases = {
        {5, 1, 0, {"1", "2", "3", "4", "5"}, {2, 0, 0, 0, 0}, {false, false, false, false, true}, 0.0f},
        {5, 5, 0, {"1", "2", "3", "4", "5"}, {1, 1, 1, 1, 2}, {false, false, false, false, true}, 1.0f},
        {5, 6, 1, {"6", "7", "8", "9", "10"}, {2, 0, 0, 0, 0}, {false, false, false, false, true}, 0.0f},
        {5, 7, 1, {"6", "7", "8", "9", "10"}, {1, 2, 0, 0, 0}, {false, false, false, false, true}, 0.25f},
        {3, 8, 2, {"7", "8", "9"}, {1, 2, 0}, {false, false, true}, 0.5f},
    };
    for (const BarCase& c : cases) {
        SCOPED_TRACE("dots " + std::to_string(c.dots) + ", level " + std::to_string(c.level));
        MakeBar(c.dots);
        // A deliberately wrong count: the bar has to replace it with the number of dots it finds
        // in the group.
        bar->dotAmount = 99;
        // Must precede the first frame, when the bar reads the level from the profile.
        Profile::Instance()->Level(c.level);
        LogCapture log;
        Frames(1);  // the bar lays itself out on its first frame
        EXPECT_EQ(log.CountLevel(LogLevel::Warning) + log.CountLevel(LogLevel::Error), 0u);
        EXPECT_TRUE(bar->GetGameObject()->IsActiveSelf());
        EXPECT_EQ(bar->dotAmount, c.dots);
        EXPECT_EQ(bar->chapterIndex, c.chapter);
        for (int i = 0; i < c.dots; ++i) {
            EXPECT_EQ(Label(i), c.labels[i]) << "dot " << i;
            EXPECT_EQ(Status(i), c.statuses[i]) << "dot " << i;
            EXPECT_EQ(Special(i), c.special[i]) << "dot " << i;
        }
        EXPECT_FLOAT_EQ(fill->fillAmount, c.fill);
        // The panel is not a child of the bar, so it needs its own Destroy. The flush completes
        // both before the next case builds its objects.
        world.Destroy(bar->GetGameObject());
        world.Destroy(panel);
        world.FlushDestroyed();
    }
}

TEST_F(LevelBarTest, InitRedrawsEveryDotForTheNewLevel) {
    MakeBar(5);
    bar->Init(5);
    // Level 5 made dot 4 current and dots 0 to 3 passed. Level 7 opens the next chapter, so dot 4
    // has to go back to ahead and dot 1 from passed to current; a redraw that only moved forward
    // would fail here.
    bar->Init(7);
    EXPECT_EQ(Label(4), "10");
    EXPECT_EQ(Status(0), LevelBar::STATUS_PASSED);
    EXPECT_EQ(Status(1), LevelBar::STATUS_CURRENT);
    EXPECT_EQ(Status(4), LevelBar::STATUS_AHEAD);
    EXPECT_TRUE(Special(4));
    EXPECT_FALSE(Special(3));
}

TEST_F(LevelBarTest, BeforeItsFirstLevelTheBarIsHiddenYetLaidOut) {
    MakeBar(5);
    // The limit is inclusive: level 2 hides the bar, level 3 shows it.
    bar->startAppearLevel = 3;
    bar->Init(2);
    EXPECT_FALSE(bar->GetGameObject()->IsActiveSelf());
    EXPECT_EQ(Status(1), LevelBar::STATUS_CURRENT);
    // Level 2 is one step along the four gaps between five dots, 1 / 4.
    EXPECT_FLOAT_EQ(fill->fillAmount, 0.25f);
    bar->Init(3);
    EXPECT_TRUE(bar->GetGameObject()->IsActiveSelf());
}

TEST_F(LevelBarTest, OneDotShowsAFullBarWithAWarning) {
    MakeBar(1);
    LogCapture log;
    bar->Init(3);
    EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "single dot"));
    // With one dot every level is its own chapter, so level 3 gives index 2. There is no gap
    // between dots to divide the fill by, hence the full bar.
    EXPECT_EQ(bar->chapterIndex, 2);
    EXPECT_EQ(Label(0), "3");
    EXPECT_EQ(Status(0), LevelBar::STATUS_CURRENT);
    EXPECT_TRUE(Special(0));
    EXPECT_FLOAT_EQ(fill->fillAmount, 1.0f);
}

TEST_F(LevelBarTest, BadContentIsLoggedAndLeftAlone) {
    MakeBar(5);
    // A dot without its number label keeps its markers as they are.
    world.Destroy(Marker(2, 3)->GetComponent<engine::Text>());
    // The label has to be gone before Init looks for it.
    world.FlushDestroyed();
    bar->Init(3);
    EXPECT_EQ(Status(2), -1);  // all five markers still shown
    // The dots on both sides are still drawn, so one bad dot does not end the pass over the
    // others.
    EXPECT_EQ(Status(1), LevelBar::STATUS_PASSED);
    EXPECT_EQ(Status(3), LevelBar::STATUS_AHEAD);

    {
        // No dot group: the visibility still follows the level; dots and fill stay untouched.
        bar->dotGroup = nullptr;
        bar->startAppearLevel = 10;
        // A normal layout of level 1 would write 0, so a fill still at 0.5 shows it was not
        // touched.
        fill->fillAmount = 0.5f;
        LogCapture log;
        bar->Init(1);
        EXPECT_EQ(log.Count(LogLevel::Error, "Error: dotGroup is null!"), 1u);
        EXPECT_FALSE(bar->GetGameObject()->IsActiveSelf());
        EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
        // Left over from Init(3); level 1 would have made this dot ahead. Status reads through the
        // test's own group pointer, so it works while the bar's dotGroup is null.
        EXPECT_EQ(Status(1), LevelBar::STATUS_PASSED);
    }
    {
        // An empty dot group has no chapters to count in.
        bar->dotGroup = Child(bar, "NoDots");
        LogCapture log;
        bar->Init(4);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u);
        // The chapter comes from a division by the dot count, so zero dots must be caught before
        // it.
        EXPECT_EQ(bar->dotAmount, 0);
        EXPECT_EQ(bar->chapterIndex, 0);
        EXPECT_FLOAT_EQ(fill->fillAmount, 0.5f);
    }
}

TEST_F(LevelBarTest, LevelEndPopsTheCurrentDotThenMarksItPassed) {
    MakeBar(5);
    Profile::Instance()->Level(7);
    Frames(1);
    Post(GameEvent::OnLevelEnd);
    EXPECT_TRUE(panel->IsActiveSelf());
    // No frame has run since the post, so the shrink happens within the event call itself.
    EXPECT_FLOAT_EQ(Dot(1)->GetLocalScale().x, 0.9f);
    EXPECT_FLOAT_EQ(Dot(0)->GetLocalScale().x, 1.0f);  // only the current dot pops

    // Frames are 1/60 s, so this is about 0.92 s.
    Frames(55);  // within the 1 s delay
    EXPECT_FLOAT_EQ(Dot(1)->GetLocalScale().y, 0.9f);
    EXPECT_EQ(Status(1), LevelBar::STATUS_CURRENT);

    // 85 frames in total, about 1.42 s. The dot changes its marker and ends at 1.1, not back at 1.
    Frames(30);  // past 1.35 s
    EXPECT_FLOAT_EQ(Dot(1)->GetLocalScale().z, 1.1f);
    EXPECT_TRUE(Marker(1, 1)->IsActiveSelf());
    EXPECT_FALSE(Marker(1, 2)->IsActiveSelf());
    EXPECT_FALSE(Marker(1, 0)->IsActiveSelf());
}

TEST_F(LevelBarTest, LevelEndWithoutACurrentDotOnlyShowsThePanel) {
    MakeBar(5);
    Profile::Instance()->Level(7);
    Frames(1);
    // Takes away the only current dot, so the level end finds nothing to pop.
    bar->SetStatus(Dot(1), LevelBar::STATUS_PASSED);
    Post(GameEvent::OnLevelWarmup);
    Post(GameEvent::OnLevelStart);
    EXPECT_FALSE(panel->IsActiveSelf());
    Post(GameEvent::OnLevelEnd);
    EXPECT_TRUE(panel->IsActiveSelf());
    // 1.5 s, longer than the whole pop, so a late one would be seen too.
    Frames(90);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FLOAT_EQ(Dot(i)->GetLocalScale().x, 1.0f) << "dot " << i;
        EXPECT_EQ(Status(i), i < 2 ? LevelBar::STATUS_PASSED : LevelBar::STATUS_AHEAD) << "dot " << i;
    }
}

TEST_F(LevelBarTest, ADisabledBarStopsListening) {
    MakeBar(5);
    EventManager* bus = EventManager::Instance();
    // Taken after MakeBar, so it includes the bar. The count for OnLevelEnd is compared with all
    // three events, which holds only while they have equally many listeners.
    const size_t before = bus->ListenerCount(GameEvent::OnLevelEnd);
    bar->SetEnabled(false);
    for (GameEvent type : {GameEvent::OnLevelWarmup, GameEvent::OnLevelStart, GameEvent::OnLevelEnd})
        EXPECT_EQ(bus->ListenerCount(type), before - 1) << static_cast<int>(type);
    Post(GameEvent::OnLevelEnd);
    EXPECT_FALSE(panel->IsActiveSelf());
}

class HudTextTest : public leveltest::LevelFixture {};

TEST_F(HudTextTest, LevelTextCaptionsTheLevelEachTimeItIsEnabled) {
    Profile::Instance()->Level(7);
    GameObject* go = GameObject::Create("Caption");
    auto* label = go->AddComponent<engine::Text>();
    // Inactive while the component is added, so levelText is already set when enabling the object
    // writes the caption.
    go->SetActive(false);
    go->AddComponent<LevelText>()->levelText = label;
    go->SetActive(true);
    EXPECT_EQ(label->text, "Level 7");
    Profile::Instance()->Level(12);
    // A level change alone does not reach the caption; it is read again only on enabling.
    EXPECT_EQ(label->text, "Level 7");
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(label->text, "Level 12");
}

TEST_F(HudTextTest, GlobalCoinFollowsTheBalance) {
    // Coins sets the balance and does not add to it: 1540 after 40 shows 1540.
    Profile::Instance()->Coins(40);
    GameObject* go = GameObject::Create("Gems");
    auto* label = go->AddComponent<engine::Text>();
    go->SetActive(false);
    go->AddComponent<GlobalCoin>()->coinText = label;
    go->SetActive(true);
    EXPECT_EQ(label->text, "40");

    Profile::Instance()->Coins(1540);
    EXPECT_EQ(label->text, "1540");
    EventManager::Instance()->PostNotification(GameEvent::OnPreviewCoin, nullptr, EventParam{75});
    // A preview shows the number carried by the event, not the balance, which is still 1540.
    EXPECT_EQ(label->text, "75");

    // Changes while hidden are not heard, but shown on the next appearance.
    go->SetActive(false);
    // Zero rather than one fewer: the counter is the only listener to this event in the test.
    EXPECT_EQ(EventManager::Instance()->ListenerCount(GameEvent::OnCoinChange), 0u);
    Profile::Instance()->Coins(3);
    EXPECT_EQ(label->text, "75");
    go->SetActive(true);
    EXPECT_EQ(label->text, "3");
}

}  // namespace
