#pragma once
// The chapter progress bar: a row of numbered dots (the children of `dotGroup`, left to right) holding
// the current level, with a fill line from the chapter's first dot up to the current one. Laid out once,
// on its first frame, from the profile's level; a later level change is not shown by this bar.
//
// Each dot's first five children have fixed roles, by index: 0 ahead, 1 passed, 2 current (one of the
// three is shown, see SetStatus), 3 an ordinary dot carrying the number label, 4 the chapter's special
// (last) dot (one of the two is shown, see SetSpecial).

#include "engine/content/TypeInfo.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "frame/GameEvent.h"

#include <vector>

class LevelBar final : public engine::Component {
public:
    /// Dot status codes.
    static constexpr int STATUS_AHEAD = 0;
    static constexpr int STATUS_PASSED = 1;
    static constexpr int STATUS_CURRENT = 2;

    /// Container whose scene object is shown when a level ends.
    engine::Handle<engine::CanvasGroup> canvasGroup;
    /// Parent of the dots, left to right.
    engine::Handle<engine::GameObject> dotGroup;
    /// The line filling from the first dot up to the current one.
    engine::Handle<engine::Image> fill;
    /// The bar shows only from this level on.
    int startAppearLevel = 1;
    /// Dots in a chapter; Init replaces it with the child count of `dotGroup`.
    int dotAmount = 1;
    /// 0-based chapter holding the current level; set by Init.
    int chapterIndex = 0;

    /// Shows the bar from startAppearLevel on, numbers the dots of `level`'s chapter, marks each ahead,
    /// passed or current and the chapter's last one special, and sets the fill. With a single dot the
    /// fill is full and a warning is logged.
    void Init(int level);
    /// 0-based place of `level`'s dot in its chapter, as the last Init laid it out.
    int CurrentSlot() const { return currentSlot_; }
    /// Shows exactly the dot's child for `status` among children 0 to 2.
    void SetStatus(engine::Transform* dot, int status);
    /// Shows child 4 of the dot when special, child 3 otherwise.
    void SetSpecial(engine::Transform* dot, bool isSpecial);

    void OnLevelWarmup(GameEvent type, engine::Component* sender, const EventParam& param);
    void OnLevelStart(GameEvent type, engine::Component* sender, const EventParam& param);
    /// Shows `canvasGroup`'s object and, after 1 s, pops each current dot (0.9 → 1.1 over 0.35 s) and
    /// then marks it passed.
    void OnLevelEnd(GameEvent type, engine::Component* sender, const EventParam& param);

    void OnEnable() override;
    void OnDisable() override;
    /// Init(Profile.Level).
    void Start() override;

    static void Reflect(engine::TypeInfo<LevelBar>& t) {
        t.Field("canvasGroup", &LevelBar::canvasGroup)
            .Field("dotGroup", &LevelBar::dotGroup)
            .Field("fill", &LevelBar::fill)
            .Field("startAppearLevel", &LevelBar::startAppearLevel)
            .Field("dotAmount", &LevelBar::dotAmount)
            .Field("chapterIndex", &LevelBar::chapterIndex);
    }

private:
    // The pop tweens started by the last OnLevelEnd, killed before new ones start.
    std::vector<engine::Tween> popTweens_;
    int currentSlot_ = 0;
};
