#pragma once
// The world's tweens: a pool of tween records advanced once per frame in the tween phase.
// Owned by the world (World::GetOrAddSubsystem<TweenManager>()); game code uses Tweens and Tween.
//
// Rules the update keeps:
//  - A tween made during a frame first advances in the next frame's tween update, so it never
//    jumps ahead by the frame it was made in; one made between frames advances in the next one.
//  - Callbacks may create and kill tweens: the update visits only the tweens present when it began,
//    skips those killed meanwhile, and frees records only once no callback is running.
//  - A tween whose target (or a nested tween's target) was freed is killed without any callback.
//  - Tweens on inactive objects keep playing; only freeing the target stops them.
//  - With a focus set, an endless tween without per-update callbacks whose target lies outside it
//    rests: only its clock runs. Its value is a function of that clock, so when it comes back into
//    the focus (or Settle is called) one step puts it exactly where playing every frame would have.
//  - Nothing is allocated per frame: records are pooled and callbacks stored at creation. Once the
//    pool has grown to the most tweens alive at once, making a tween allocates nothing either: its
//    value is built inside the record and a freed record keeps its storage (callbacks still go
//    through std::function, whose small buffer holds a capture of up to two pointers).

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/WorldSubsystem.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRecord.h"
#include "engine/tween/TweenSequence.h"

namespace engine {

class TweenManager final : public WorldSubsystem {
public:
    SubsystemOrder Order() const override { return SubsystemOrder::Tweens; }
    TweenManager();
    ~TweenManager() override;

    /// The current world's manager, or nullptr if there is no world or it made no tween yet.
    static TweenManager* Current();
    /// The current world's manager, made on first use; nullptr (with an error naming `caller`) without a world.
    static TweenManager* Require(const char* caller);

    void UpdateTweens(float deltaTime, float unscaledDeltaTime) override;
    void OnComponentDestroyed(Component& component) override;

    /// A new single tween of `duration` seconds playing the value `makeValue` builds into its record.
    Tween Add(detail::TweenValueMaker makeValue, float duration, const Object* target);
    /// A new, empty sequence.
    TweenSequence AddSequence();

    /// The record of an active tween, or nullptr.
    detail::TweenRecord* Find(uint64_t id);
    /// The top-level tween (the outermost sequence) that plays `record`.
    detail::TweenRecord& Root(detail::TweenRecord& record);
    void Kill(uint64_t id, bool complete);
    /// Aims the tween of `record` at `target` (empty: at nothing); what it aims at must go through here.
    void SetTarget(detail::TweenRecord& record, ObjectId target);
    /// Kills every tween working on `target` (a sequence if any tween inside it does); returns how many.
    int KillTarget(ObjectId target, bool complete);
    bool IsTweening(ObjectId target);
    int KillAll(bool complete);
    /// Active top-level tweens (sequences count once).
    size_t ActiveCount() const;
    /// Makes room for `count` tweens (sequences and the tweens in them each count) beyond those alive
    /// now, so that making them allocates no record and grows no list; more still works, from the heap.
    void Reserve(size_t count);
    /// Tweens that can be made before the next one allocates (tests).
    size_t Room() const { return freeSlots_.size() + spare_.size(); }

    /// Endless tweens aimed at objects farther than `radius` from `centre` rest (see above) until
    /// they come within it; what is seen or touched has to lie inside. Held until changed.
    void SetFocus(Vector3 centre, float radius);
    /// Every tween plays every frame again (the default); resting ones are brought up to date.
    void ClearFocus();
    /// Brings every resting tween to its current value, for a reader of every transform (a hash).
    void Settle() override;
    /// Top-level tweens that rested in the last update (tests and benchmarks).
    size_t RestingCount() const { return resting_; }

    /// Places tween `child` at `at` seconds on `sequence`'s timeline; false (with a warning naming
    /// `caller`) if the sequence already plays or the child cannot be nested.
    bool Nest(detail::TweenRecord& sequence, uint64_t child, double at, const char* caller);
    void AddCallback(detail::TweenRecord& sequence, double at, std::function<void()> callback);
    /// Whether `sequence` may still be changed; warns naming `caller` if not.
    bool CanEdit(const detail::TweenRecord& sequence, const char* caller) const;

private:
    enum class Progress : uint8_t { Waiting, Playing, Done };
    /// Counts callers that may run callbacks; records are freed when the outermost one returns.
    struct CallbackScope {
        explicit CallbackScope(TweenManager& m) : manager(m) { ++manager.depth_; }
        ~CallbackScope() {
            if (--manager.depth_ == 0) manager.Compact();
        }
        TweenManager& manager;
    };

    uint32_t Allocate();
    uint32_t SlotOf(const detail::TweenRecord& record) const;
    void Step(detail::TweenRecord& record, float deltaTime);
    Progress Goto(detail::TweenRecord& record, double time, detail::TweenRecord& root, bool callbacks);
    Progress GotoSequence(detail::TweenRecord& sequence, double time, detail::TweenRecord& root, bool callbacks);
    void RenderTimeline(detail::TweenRecord& sequence, double position, detail::TweenRecord& root, bool callbacks);
    /// Puts a tween back to its start value (a sequence: every tween in it, latest first).
    void Rewind(detail::TweenRecord& record, detail::TweenRecord& root);
    void RewindItems(detail::TweenRecord& sequence, detail::TweenRecord& root);
    void KillRecord(detail::TweenRecord& record, bool complete);
    void Finish(detail::TweenRecord& record);
    bool TargetsAlive(const detail::TweenRecord& record) const;
    bool Targets(const detail::TweenRecord& record, ObjectId target) const;
    void Compact();
    void Free(uint32_t slot);
    /// Whether `record` may skip its steps: endless, already begun, and nothing it plays runs a callback.
    bool CanRest(const detail::TweenRecord& record) const;
    bool OutsideFocus(detail::TweenRecord& record);
    /// Whether a tween that rested last frame is sure to lie outside the focus still, without a look:
    /// nothing was done to it through a handle, its anchor has not moved and the focus has not come
    /// near enough since its last full look.
    bool StillOutside(const detail::TweenRecord& record) const;
    /// One step of zero seconds for each resting tween: Goto at its clock, which kept running.
    void CatchUp();

    std::vector<std::unique_ptr<detail::TweenRecord>> records_;  // by slot; records never move
    std::vector<uint32_t> freeSlots_;
    // Records made by Reserve, handed out only once the freed slots are used up, so that a slot is
    // reused or new exactly as without them.
    std::vector<std::unique_ptr<detail::TweenRecord>> spare_;
    std::vector<uint32_t> active_;  // top-level tweens in creation order
    std::vector<uint32_t> doomed_;  // Compact's scratch list
    // Object table index → first record aimed at an object of that index, linked through the records,
    // so a destroyed component visits only its own tweens. Object indices are reused, so this stays
    // as long as the most objects alive at once.
    std::vector<uint32_t> byTarget_;
    int depth_ = 0;
    bool needsCompact_ = false;
    bool focused_ = false;
    Vector3 focusCentre_;
    float focusRadius_ = 0;
    float focusRadiusSquared_ = 0;
    /// How far the focus has come towards anything since it was set (the centre's moves plus the
    /// radius's growth), and which setting it is (a cleared focus starts a new one).
    double focusTravel_ = 0;
    uint64_t focusEpoch_ = 0;
    size_t resting_ = 0;
};

}  // namespace engine
