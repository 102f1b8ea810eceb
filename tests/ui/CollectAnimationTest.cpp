// The collect animation: the burst, the flights one after another, the progress of each arrival and
// the end timer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/FieldCode.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/math/Vector3.h"
#include "engine/platform/Screen.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/LevelFixture.h"
#include "ui/CollectAnimation.h"

using engine::GameObject;
using engine::LogCapture;
using engine::LogLevel;
using engine::Vector3;

namespace {

/// Records what a content listener of the step event is called with.
class StepProbe final : public engine::Component {
public:
    std::vector<float> received;
    void OnStep(float progress) { received.push_back(progress); }
    // The listener in Make names the method by this string, so the two must stay the same.
    static void Reflect(engine::TypeInfo<StepProbe>& t) { t.Method("OnStep", &StepProbe::OnStep); }
};

/// One callback of a run, with the unscaled seconds since the run started.
struct Call {
    std::string what;
    // Stays 0 for callbacks that carry no progress, such as the two end callbacks.
    float progress = 0;
    double at = 0;
};

// Builds a collect animation in a level world and keeps a log of its callbacks. Run notes the
// start time and starts a collect whose callbacks go through Record; Only then picks out one kind
// of callback, in the order they came, and ExpectAt checks its time.
class CollectAnimationTest : public leveltest::LevelFixture {
protected:
    void SetUp() override {
        LevelFixture::SetUp();
        // Has to be done before Make adds the probe as a listener by method name.
        engine::TypeRegistry::Register<StepProbe>();
    }

    /// The component at `at` with an icon template child, its fields set before it is created
    /// (as content sets them); the target, when asked for, at `targetAt`.
    CollectAnimation* Make(int amount, Vector3 at, Vector3 targetAt, bool withTarget = true, bool autoStart = false,
                           float delay = 0) {
        GameObject* go = GameObject::Create("Collect");
        go->SetActive(false);
        go->GetTransform()->SetPosition(at);
        // Added before the object becomes active, because creation takes the first child as the
        // icon template.
        Child(go->AddComponent<CollectAnimation>(), "Icon");
        auto* anim = go->GetComponent<CollectAnimation>();
        anim->amount = amount;
        anim->radius = 50;
        anim->autoStart = autoStart;
        anim->delay = delay;
        if (withTarget) {
            GameObject* goal = GameObject::Create("Target");
            goal->GetTransform()->SetPosition(targetAt);
            anim->target = goal->GetTransform();
        }
        // Overwritten by every call, so after two calls it belongs to the later animation.
        probe = go->AddComponent<StepProbe>();
        anim->stepEvent.push_back({probe, "OnStep"});
        anim->completeEvent.AddListener([this] { Record("completeEvent"); });
        // The component is created here, with its fields and listeners in place. With autoStart
        // and no delay its run begins inside this call.
        go->SetActive(true);
        return anim;
    }

    void Record(const std::string& what, float progress = 0) {
        calls.push_back({what, progress, engine::Time::UnscaledTime() - start});
    }
    void Run(CollectAnimation* anim, float speed) {
        // Taken before Collect, so that a callback made during the call would already be measured
        // from the right moment. A second run moves the start for callbacks still to come from the
        // first.
        start = engine::Time::UnscaledTime();
        anim->Collect([this] { Record("onComplete"); }, [this](float p) { Record("onStep", p); }, speed);
    }
    std::vector<Call> Only(const std::string& what) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.what == what) out.push_back(c);
        return out;
    }
    /// Whether a callback came in the frame in which `seconds` had passed, not before.
    static void ExpectAt(const Call& call, double seconds) {
        EXPECT_GE(call.at, seconds - 1e-4) << call.what << " came early";
        EXPECT_LT(call.at, seconds + leveltest::FRAME + 1e-4) << call.what << " came late";
    }

    StepProbe* probe = nullptr;
    std::vector<Call> calls;
    double start = 0;
};

TEST_F(CollectAnimationTest, CreationCopiesTheFirstChildAndHidesEverything) {
    CollectAnimation* anim = Make(4, {}, {100, 0, 0});
    GameObject* go = anim->GetGameObject();
    // Four copies plus the template, which stays child 0; icon i is therefore child i + 1.
    ASSERT_EQ(go->GetChildCount(), 5u);
    ASSERT_EQ(anim->icons.size(), 4u);
    EXPECT_FALSE(go->GetChild(0)->IsActiveSelf()) << "the template is hidden";
    for (size_t i = 0; i < anim->icons.size(); ++i) {
        EXPECT_EQ(anim->icons[i].Get(), go->GetChild(i + 1)->GetTransform()) << "icons in creation order";
        EXPECT_FALSE(anim->icons[i]->GetGameObject()->IsActiveSelf());
    }
}

TEST_F(CollectAnimationTest, TenIconsFlyInTurnAndTheEndComesBeforeTheLastArrivals) {
    // The flight covers 500 units at speed 1000, so it takes 0.5 s.
    CollectAnimation* anim = Make(10, {0, 0, 0}, {500, 0, 0});
    Run(anim, 1000);
    for (const auto& icon : anim->icons) EXPECT_TRUE(icon->GetGameObject()->IsActiveSelf()) << "all burst at once";

    Frames(30);  // 0.5 s: mid-burst, every icon within the radius of the start
    // The component stands at the origin, so the magnitude is the distance from the start; the
    // small excess over 50 allows for rounding.
    for (const auto& icon : anim->icons) EXPECT_LE(icon->GetPosition().Magnitude(), 50.001f);
    Frames(90);  // 2 s in all

    const std::vector<Call> steps = Only("onStep");
    ASSERT_EQ(steps.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE("icon " + std::to_string(i));
        // The first of ten arrivals reports 0 and the last 9 / 9 = 1.
        EXPECT_FLOAT_EQ(steps[i].progress, static_cast<float>(i) / 9.0f);
        // An icon leaves after 0.6 s plus 0.08 s for each one before it, then flies 0.5 s: icon 0
        // lands at 1.1 s and icon 9 at 1.82 s. Icons start from different burst places, yet the
        // flight time is the same for all.
        ExpectAt(steps[i], 1.1 + 0.08 * i);
        EXPECT_FALSE(anim->icons[i]->GetGameObject()->IsActiveSelf()) << "gone on arrival";
        EXPECT_NEAR(anim->icons[i]->GetPosition().x, 500, 1e-3);
    }
    EXPECT_EQ(steps.front().progress, 0.0f);
    EXPECT_EQ(steps.back().progress, 1.0f);
    ExpectAt(steps.back(), 1.82);

    const std::vector<Call> ends = Only("onComplete");
    ASSERT_EQ(ends.size(), 1u);
    // The end timer is 0.6 s + 0.05 s per icon + the flight: 0.6 + 0.5 + 0.5 = 1.6 s. Icon 6 has
    // landed by then, at 1.58 s, and icons 7 to 9 are still in the air. Code that waits for the
    // end must not assume that every step has been reported.
    ExpectAt(ends[0], 1.6);
    EXPECT_EQ(Only("completeEvent").size(), 1u);

    // Each arrival calls onStep, then the content listeners with the same progress; the end calls
    // onComplete, then the hook.
    ASSERT_EQ(probe->received.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(probe->received[i], steps[i].progress);
    for (size_t i = 0; i + 1 < calls.size(); ++i) {
        if (calls[i].what == "onComplete") {
            EXPECT_EQ(calls[i + 1].what, "completeEvent");
        }
    }
}

// With no distance to cover the flight takes no time, and a missing target is treated the same way
// after a warning. What remains are the delays: arrivals at 0.6, 0.68 and 0.76 s.
TEST_F(CollectAnimationTest, ATargetAtItsOwnPlaceIsReachedAtTheEndOfEachDelay) {
    for (bool withTarget : {true, false}) {
        SCOPED_TRACE(withTarget ? "target at the same place" : "no target");
        calls.clear();
        // Opened before the component is made, so the warning is caught whether creation or the
        // run writes it.
        LogCapture log;
        CollectAnimation* anim = Make(3, {20, 30, 0}, {20, 30, 0}, withTarget);
        Run(anim, 1000);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "no target"), !withTarget);
        Frames(70);
        const std::vector<Call> steps = Only("onStep");
        ASSERT_EQ(steps.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            ExpectAt(steps[i], 0.6 + 0.08 * i);
            EXPECT_NEAR(Vector3::Distance(anim->icons[i]->GetPosition(), {20, 30, 0}), 0, 1e-3);
        }
        ASSERT_EQ(Only("onComplete").size(), 1u);
        // 0.75 s, just before the last arrival at 0.76 s.
        ExpectAt(Only("onComplete")[0], 0.6 + 0.05 * 3);
        // Removed before the next round, so that the old animation cannot add calls to the cleared
        // log.
        world.Destroy(anim->GetGameObject());
        world.FlushDestroyed();
    }
}

TEST_F(CollectAnimationTest, AutoStartRunsWhenEnabledAtOnceOrAfterItsDelay) {
    CollectAnimation* now = Make(3, {}, {100, 0, 0}, true, /*autoStart*/ true, /*delay*/ 0);
    EXPECT_TRUE(now->icons[0]->GetGameObject()->IsActiveSelf()) << "started in the moment it was enabled";

    CollectAnimation* later = Make(3, {}, {100, 0, 0}, true, true, 0.3f);
    EXPECT_FALSE(later->icons[0]->GetGameObject()->IsActiveSelf());
    Frames(17);  // 0.283 s
    EXPECT_FALSE(later->icons[0]->GetGameObject()->IsActiveSelf());
    // 19 frames are 0.317 s, just past the delay of 0.3 s.
    Frames(2);
    EXPECT_TRUE(later->icons[0]->GetGameObject()->IsActiveSelf());

    // Enabling again starts another run: the first one's icons burst out again.
    Frames(120);
    now->SetEnabled(false);
    now->SetEnabled(true);
    EXPECT_TRUE(now->icons[0]->GetGameObject()->IsActiveSelf());
}

// Progress is the index divided by the count minus one, which for a single icon would be 0 / 0.
// That case reports 1 instead, so a counter driven by it still ends full.
TEST_F(CollectAnimationTest, FewerThanTwoIconsReportProgressOneAfterOneWarning) {
    for (int amount : {1, 0}) {
        SCOPED_TRACE("amount " + std::to_string(amount));
        calls.clear();
        LogCapture log;
        CollectAnimation* anim = Make(amount, {}, {100, 0, 0});
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u) << "warned once, at creation";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "fewer than two icons"));
        Run(anim, 1000);
        // Starts while the first run is still going. Neither run cancels the other, so steps and
        // ends arrive twice.
        Run(anim, 1000);
        // One second is enough: the single icon lands at 0.6 + 0.1 = 0.7 s and the end comes at
        // 0.75 s.
        Frames(60);
        EXPECT_EQ(log.CountLevel(LogLevel::Warning), 1u) << "runs warn no more";
        const std::vector<Call> steps = Only("onStep");
        ASSERT_EQ(steps.size(), static_cast<size_t>(2 * amount));
        for (const Call& step : steps) EXPECT_EQ(step.progress, 1.0f);
        EXPECT_EQ(Only("onComplete").size(), 2u) << "the end still comes for each run";
        world.Destroy(anim->GetGameObject());
        world.FlushDestroyed();
    }
    EXPECT_EQ(CollectAnimation::Progress(0, 1), 1.0f);
    EXPECT_EQ(CollectAnimation::Progress(1, 2), 1.0f);
    EXPECT_EQ(CollectAnimation::Progress(0, 2), 0.0f);
}

TEST_F(CollectAnimationTest, WithoutAnIconTemplateItWarnsAndStillEnds) {
    // Built by hand because Make adds an icon child.
    GameObject* go = GameObject::Create("Bare");
    go->SetActive(false);
    auto* anim = go->AddComponent<CollectAnimation>();
    LogCapture log;
    go->SetActive(true);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no icon template"));
    EXPECT_TRUE(anim->icons.empty());
    bool ended = false;
    // An empty step callback, no target and a speed of 0 together: the run must neither call the
    // empty function nor wait for a flight that has no duration.
    anim->Collect([&ended] { ended = true; }, {}, 0);
    // 0.667 s, which covers the 0.6 s wait; with no icons there is nothing to add to it.
    Frames(40);
    EXPECT_TRUE(ended);
}

/// On screen the icons leave from the component's rectangle and land on the target's, in screen
/// pixels, even when the run starts before the screen was first drawn.
class CollectAnimationOnScreenTest : public CollectAnimationTest {
protected:
    GameObject* Element(GameObject* parent, const std::string& name, engine::Vector2 anchor, engine::Vector2 position) {
        GameObject* go = GameObject::Create(name);
        go->SetParent(parent, false);
        auto* rect = go->AddComponent<engine::RectTransform>();
        // Both anchors share one point, so sizeDelta is the element's size and anchoredPosition
        // its distance from that point.
        rect->anchorMin = rect->anchorMax = anchor;
        rect->anchoredPosition = position;
        rect->sizeDelta = {80, 80};
        return go;
    }
};

TEST_F(CollectAnimationOnScreenTest, IconsFlyFromTheButtonToTheCounterInScreenPixels) {
    engine::Screen::SetSize(540, 960);  // the canvas draws at half scale
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    GameObject* counter = Element(canvas, "Counter", {1, 1}, {-140, -140});  // canvas (940, 1780)
    GameObject* go = Element(canvas, "Collect", {0.5f, 0}, {0, 400});       // canvas (540, 400)
    go->SetActive(false);
    Element(go, "Icon", {0.5f, 0.5f}, {0, 0})->AddComponent<engine::Image>();
    auto* anim = go->AddComponent<CollectAnimation>();
    anim->amount = 2;
    anim->radius = 100;
    anim->target = counter->GetTransform();
    go->SetActive(true);

    // No frame has run yet, so the run itself has to work out where the rectangles are.
    Run(anim, 500);
    // Both points are the canvas positions halved: (540, 400) becomes (270, 200) and (940, 1780)
    // becomes (470, 890).
    const Vector3 from{270, 200, 0};
    const Vector3 to{470, 890, 0};
    // About 718.4 pixels at 500 per second, or 1.44 s. The speed counts screen pixels, while the
    // radius counts canvas pixels and is halved to 50.
    const double flight = Vector3::Distance(from, to) / 500;
    Frames(10);
    for (const auto& icon : anim->icons) {
        EXPECT_LE(Vector3::Distance(icon->GetPosition(), from), 50.01f) << "radius 100 canvas pixels at half scale";
    }
    // Covers the last icon's delay of 0.68 s and its flight; the cast rounds down, so two frames
    // are added.
    Frames(static_cast<int>((0.6 + 0.08 + flight) * 60) + 2);
    const std::vector<Call> steps = Only("onStep");
    ASSERT_EQ(steps.size(), 2u);
    ExpectAt(steps[0], 0.6 + flight);
    ExpectAt(steps[1], 0.68 + flight);
    for (const auto& icon : anim->icons) {
        // Lays out the icon and its parents again. A landing place written to the transform but
        // not to the rectangle would be lost here.
        engine::RectTransform::PlaceChain(*icon->GetGameObject());
        EXPECT_NEAR(Vector3::Distance(icon->GetPosition(), to), 0, 0.01f) << "the landing stays through layout";
    }
}

}  // namespace
