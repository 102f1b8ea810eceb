#pragma once
// What the HUD shows of a run in progress: the chapter bar's fill creeping from the current level's
// dot towards the next one as the character nears the finish line, and the gems taken in this run
// (Gem::Earned, not yet the balance, which the result screen pays) counting up on their own badge ("+15").
//
// The run's start is where the character stood when the run began (the main screen's cue); the finish
// is the nearest finish line ahead of it. Without either the bar keeps the fill it was laid out with.
//
//   {"type": "RunHud", "fields": {"bar": {"ref": "Canvas/Top/LevelBar"},
//     "gemGroup": {"ref": "Canvas/Top/RunGems"}, "gemText": {"ref": "Canvas/Top/RunGems/Count"}}}

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"
#include "ui/LevelBar.h"

class MainScene;
class PlayerController;

class RunHud final : public engine::Component {
public:
    /// Gems a second the run counter climbs by, so several taken at once are seen to add up.
    static constexpr float COUNT_RATE = 40;

    /// The chapter bar whose fill follows the run.
    engine::Handle<LevelBar> bar;
    /// The run's gem badge, shown from the run's beginning.
    engine::Handle<engine::GameObject> gemGroup;
    engine::Handle<engine::Text> gemText;
    float countRate = COUNT_RATE;

    /// Share of the way from the run's start to the finish line, 0 to 1 (0 before the run).
    float Progress() const { return progress_; }
    /// The gem number the counter shows now.
    int ShownGems() const { return shown_; }

    /// Hides the gem badge until the run begins.
    void Start() override;
    /// Follows the character and Gem::Earned.
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<RunHud>& t) {
        t.Field("bar", &RunHud::bar)
            .Field("gemGroup", &RunHud::gemGroup)
            .Field("gemText", &RunHud::gemText)
            .Field("countRate", &RunHud::countRate);
    }

private:
    /// Finds the screen, the character and the finish, once each.
    void FindRun();
    void ShowProgress();
    void ShowGems();

    engine::Handle<MainScene> main_;
    engine::Handle<PlayerController> character_;
    engine::Handle<engine::Transform> finish_;
    float startZ_ = 0;
    float progress_ = 0;
    float counted_ = 0;
    int shown_ = -1;
    bool running_ = false;
};
