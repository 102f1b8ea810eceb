#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

using detail::kNoSlot;
using detail::SequenceItem;
using detail::TweenPhase;
using detail::TweenRecord;

namespace {

// An id is a serial number above 24 bits of slot index: serial 5 in slot 3 gives (5 << 24) | 3.
// The slot finds the record directly, and the serial tells its present tween from earlier ones in
// the same slot. Serials start at 1, so even slot 0 never yields id 0, which marks an empty
// handle.
constexpr int kSlotBits = 24;
constexpr uint64_t kSlotMask = (uint64_t{1} << kSlotBits) - 1;
constexpr double kForever = std::numeric_limits<double>::infinity();
// Process-wide, so a handle kept from an earlier world never names a tween of a later one.
uint64_t g_nextSerial = 1;

// The cycle number counts from 0, and done can only be set for a finite number of loops.
struct LoopPoint {
    int64_t loop;
    double fraction;  // progress through that cycle, [0, 1]
    bool done;
};

// Where `time` seconds of play (delay excluded) fall among the cycles.
LoopPoint Locate(double time, double duration, int loops) {
    // With duration 1 and 3 loops, time 3 or later gives cycle 2 at fraction 1, the end of the
    // last cycle rather than the start of a fourth. A finite tween of zero duration is done at
    // once by the same test. Infinite time must come with finite loops, so that it returns here
    // and never reaches the division below.
    if (loops >= 0 && time >= duration * loops) return {loops - 1, 1.0, true};
    if (duration <= 0) return {0, 1.0, false};  // endless and empty: it sits at its end
    double cycles = std::floor(time / duration);
    auto loop = static_cast<int64_t>(cycles);
    // For example, time 2.5 with duration 1 is cycle 2 at fraction 0.5.
    double fraction = (time - cycles * duration) / duration;
    if (fraction >= 1) {  // rounding at a cycle boundary
        ++loop;
        fraction = 0;
    }
    return {loop, fraction, false};
}

// Odd cycles of a yoyo run backwards, so one with 2 loops finishes in cycle 1, back at its start
// value.
bool Reversed(const TweenRecord& r, int64_t loop) { return r.loopType == LoopType::Yoyo && (loop & 1) != 0; }

// The timeline curve; Linear skips the float round trip so sequence timing stays exact.
double EaseTimeline(Ease ease, double fraction) {
    return ease == Ease::Linear ? fraction : EvaluateEase(ease, static_cast<float>(fraction));
}

}  // namespace

TweenManager::TweenManager() = default;

// The raised depth_ also keeps a CallbackScope, opened by a stored capture's destructor, from
// reaching zero and running Compact while the members are being destroyed.
TweenManager::~TweenManager() {
    // The world is going: records are dropped without callbacks (their objects are already gone).
    ++depth_;
}

TweenManager* TweenManager::Current() {
    World* world = World::Current();
    return world ? world->FindSubsystem<TweenManager>() : nullptr;
}

TweenManager* TweenManager::Require(const char* caller) {
    World* world = World::Current();
    if (!world) {
        Log::Error(std::string(caller) + ": there is no world, so no tween was made; create the engine::World first");
        return nullptr;
    }
    return &world->GetOrAddSubsystem<TweenManager>();
}

// --- Records ------------------------------------------------------------------------------------

uint32_t TweenManager::Allocate() {
    uint32_t slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<uint32_t>(records_.size());
        if (slot > kSlotMask) {
            Log::Error("TweenManager: more than 16 million tweens at once; tweens are leaking somewhere");
        }
        if (spare_.empty()) {
            records_.push_back(std::make_unique<TweenRecord>());
        } else {
            records_.push_back(std::move(spare_.back()));
            spare_.pop_back();
        }
    }
    TweenRecord& r = *records_[slot];
    r.id = (g_nextSerial++ << kSlotBits) | slot;
    r.firstFrame = detail::CurrentFrame();
    active_.push_back(slot);
    return slot;
}

void TweenManager::Reserve(size_t count) {
    const size_t room = Room();
    if (room >= count) return;
    for (size_t i = room; i < count; ++i) spare_.push_back(std::make_unique<TweenRecord>());
    const size_t total = records_.size() + spare_.size();
    records_.reserve(total);
    // Every slot may be free at once, top-level, or doomed by one compaction.
    for (std::vector<uint32_t>* list : {&freeSlots_, &active_, &doomed_}) list->reserve(total);
}

uint32_t TweenManager::SlotOf(const TweenRecord& record) const { return static_cast<uint32_t>(record.id & kSlotMask); }

Tween TweenManager::Add(detail::TweenValueMaker makeValue, float duration, const Object* target) {
    TweenRecord& r = *records_[Allocate()];
    makeValue(r.value);
    r.duration = duration > 0 ? duration : 0;
    if (target) SetTarget(r, target->GetInstanceId());
    return Tween(r.id);
}

TweenSequence TweenManager::AddSequence() {
    TweenRecord& r = *records_[Allocate()];
    r.isSequence = true;
    // The tweens inside carry their own curves; easing the timeline on top is opt-in.
    r.ease = Ease::Linear;
    return TweenSequence(r.id);
}

TweenRecord* TweenManager::Find(uint64_t id) {
    const uint64_t slot = id & kSlotMask;
    if (id == 0 || slot >= records_.size()) return nullptr;
    TweenRecord* r = records_[slot].get();
    if (r->id != id) return nullptr;
    TweenRecord& root = Root(*r);
    if (root.killed) return nullptr;
    // Whoever holds a handle may change what decides resting: the next update looks again.
    root.restKnown = false;
    return r;
}

TweenRecord& TweenManager::Root(TweenRecord& record) {
    // This ends because Nest never lets the parent links form a cycle.
    TweenRecord* r = &record;
    while (r->parent != kNoSlot) r = records_[r->parent].get();
    return *r;
}

void TweenManager::Compact() {
    if (depth_ > 0) return;
    // Counted as a callback scope: freeing destroys stored callbacks, whose captures might call back in.
    ++depth_;
    // Destroying a capture can kill further tweens, which sets needsCompact_ again, so the passes
    // repeat until none is left to free. The raised depth_ stops those calls from entering Compact
    // and changing doomed_ while it is being walked.
    while (needsCompact_) {
        needsCompact_ = false;
        doomed_.clear();
        std::erase_if(active_, [this](uint32_t slot) {
            const TweenRecord& r = *records_[slot];
            if (r.id == 0 || r.parent != kNoSlot) return true;  // freed with its sequence, or nested
            if (!r.killed) return false;
            doomed_.push_back(slot);
            return true;
        });
        for (uint32_t slot : doomed_) Free(slot);
    }
    --depth_;
}

void TweenManager::Free(uint32_t slot) {
    TweenRecord& r = *records_[slot];
    for (const SequenceItem& item : r.items)
        if (item.slot != kNoSlot) Free(item.slot);
    SetTarget(r, ObjectId{});
    r.Reset();
    freeSlots_.push_back(slot);
}

// --- The update ---------------------------------------------------------------------------------

void TweenManager::UpdateTweens(float deltaTime, float unscaledDeltaTime) {
    CallbackScope scope(*this);
    const uint64_t frame = Time::FrameCount();
    // Tweens made by callbacks are appended past `count` and wait for the next update.
    const size_t count = active_.size();
    resting_ = 0;
    for (size_t i = 0; i < count; ++i) {
        TweenRecord& r = *records_[active_[i]];
        if (r.killed || r.parent != kNoSlot || r.paused || frame < r.firstFrame) continue;
        const float step = r.unscaled ? unscaledDeltaTime : deltaTime;
        if (focused_ && ((r.resting && StillOutside(r)) || (CanRest(r) && OutsideFocus(r)))) {
            // The same sum Step makes, so waking lands on the very value playing would have shown.
            r.elapsed += step;
            r.resting = true;
            ++resting_;
            continue;
        }
        r.resting = false;
        r.restKnown = false;
        Step(r, step);
    }
}

// --- Resting far from the focus -----------------------------------------------------------------

bool TweenManager::CanRest(const TweenRecord& r) const {
    // Endless at the top: resting can never skip a finish. Nested tweens run their OnComplete each
    // cycle and a sequence's callbacks fire on the way, so any of those keeps the tween playing.
    const auto quiet = [this](const auto& self, const TweenRecord& t) -> bool {
        if (!t.started || t.onUpdate || (t.parent != kNoSlot && t.onComplete)) return false;
        if (!t.isSequence && (!t.value || !t.value->OnlyWritesValue())) return false;
        for (const SequenceItem& item : t.items)
            if (item.slot == kNoSlot || !self(self, *records_[item.slot])) return false;
        return true;
    };
    return r.loops < 0 && quiet(quiet, r);
}

bool TweenManager::OutsideFocus(TweenRecord& r) {
    r.restKnown = false;
    if (!r.anchor) {
        // The target's transform, or the first nested tween's when the sequence has none of its own.
        const TweenRecord* aimed = &r;
        while (!aimed->target && !aimed->items.empty()) aimed = records_[aimed->items.front().slot].get();
        Object* target = Object::Resolve(aimed->target);
        Transform* transform = nullptr;
        if (auto* component = dynamic_cast<Component*>(target)) transform = component->GetTransform();
        else if (auto* object = dynamic_cast<GameObject*>(target)) transform = object->GetTransform();
        if (!transform) return false;  // aimed at nothing placed: nothing to measure, so it plays
        r.anchor = transform->GetInstanceId();
    }
    const auto* transform = static_cast<const Transform*>(Object::Resolve(r.anchor));
    if (!transform) return false;
    const float squared = (transform->GetPosition() - focusCentre_).SqrMagnitude();
    if (!(squared > focusRadiusSquared_)) return false;
    // Until the focus has come this much nearer, it cannot reach the anchor where it stands; a
    // thousandth is left for rounding.
    const double margin = std::sqrt(static_cast<double>(squared)) - focusRadius_;
    r.restKnown = true;
    r.restVersion = transform->GetWorldVersion();
    r.restEpoch = focusEpoch_;
    r.restUntil = focusTravel_ + margin - 1e-3 * (1 + margin);
    return true;
}

bool TweenManager::StillOutside(const TweenRecord& r) const {
    if (!r.restKnown || r.restEpoch != focusEpoch_ || !(focusTravel_ < r.restUntil)) return false;
    const auto* transform = static_cast<const Transform*>(Object::Resolve(r.anchor));
    return transform && transform->GetWorldVersion() == r.restVersion;
}

void TweenManager::CatchUp() {
    CallbackScope scope(*this);
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenRecord& r = *records_[active_[i]];
        if (!r.resting) continue;
        r.resting = false;
        if (!r.killed && TargetsAlive(r)) Goto(r, r.elapsed, r, true);
    }
    resting_ = 0;
}

void TweenManager::SetFocus(Vector3 centre, float radius) {
    const float kept = radius > 0 ? radius : 0;
    if (focused_) {
        focusTravel_ += Vector3::Distance(centre, focusCentre_);
        if (kept > focusRadius_) focusTravel_ += kept - focusRadius_;
    } else {
        ++focusEpoch_;
    }
    focused_ = true;
    focusCentre_ = centre;
    focusRadius_ = kept;
    focusRadiusSquared_ = kept * kept;
}

void TweenManager::ClearFocus() {
    if (!focused_) return;
    focused_ = false;
    CatchUp();
}

void TweenManager::Settle() { CatchUp(); }

void TweenManager::Step(TweenRecord& r, float deltaTime) {
    if (!TargetsAlive(r)) {
        r.killed = true;
        needsCompact_ = true;
        return;
    }
    r.elapsed += deltaTime;
    // The record is its own root here. The order for the last update is value, onUpdate,
    // onComplete, onKill, and a kill from within onUpdate prevents Finish from running the end
    // callbacks a second time.
    Progress progress = Goto(r, r.elapsed, r, true);
    if (r.killed || progress == Progress::Waiting) return;
    if (r.onUpdate) {
        r.onUpdate();
        if (r.killed) return;
    }
    if (progress == Progress::Done) Finish(r);
}

void TweenManager::Finish(TweenRecord& r) {
    // Marked first, so the handle reads inactive inside the callbacks and a Kill there is harmless.
    r.killed = true;
    needsCompact_ = true;
    if (r.onComplete) r.onComplete();
    if (r.onKill) r.onKill();
}

TweenManager::Progress TweenManager::Goto(TweenRecord& r, double time, TweenRecord& root, bool callbacks) {
    if (r.isSequence) return GotoSequence(r, time, root, callbacks);
    const double t = time - r.delay;
    if (t < 0) return Progress::Waiting;
    if (!r.started) {
        // The start value is read when the tween first plays, so a tween later in a sequence starts
        // from wherever the earlier ones left the target.
        r.started = true;
        r.value->Capture();
        // Reading the start value may itself end the tween, in which case nothing more is applied.
        if (root.killed) return Progress::Playing;
    }
    const LoopPoint p = Locate(t, r.duration, r.loops);
    const double fraction = Reversed(r, p.loop) ? 1 - p.fraction : p.fraction;
    // In incremental mode cycle 3 passes 3, the number of whole changes already made; the other
    // modes pass 0. The cap keeps a very long endless tween within int.
    const int increment =
        r.loopType == LoopType::Incremental ? static_cast<int>(std::min<int64_t>(p.loop, INT_MAX)) : 0;
    r.value->Apply(EvaluateEase(r.ease, static_cast<float>(fraction)), increment);
    return p.done ? Progress::Done : Progress::Playing;
}

TweenManager::Progress TweenManager::GotoSequence(TweenRecord& s, double time, TweenRecord& root, bool callbacks) {
    const double t = time - s.delay;
    if (t < 0) return Progress::Waiting;
    s.started = true;
    const LoopPoint p = Locate(t, s.duration, s.loops);
    const bool yoyo = s.loopType == LoopType::Yoyo;
    // Cycles are closed one at a time so that nested tweens reach their ends and callbacks fire
    // even when a step crosses a boundary. A reversed cycle closes at 0, a forward one at the full
    // duration.
    while (s.loop < p.loop) {
        // Close the cycle in progress, then begin the next one where the loop type puts it.
        RenderTimeline(s, Reversed(s, s.loop) ? 0 : s.duration, root, callbacks);
        if (root.killed) return Progress::Playing;
        ++s.loop;
        if (!yoyo) {
            // Restart and Incremental both return the items to their start for the next cycle. A
            // yoyo leaves them where they are, since its next cycle travels back from there.
            RewindItems(s, root);
            if (root.killed) return Progress::Playing;
        }
        // A step longer than several cycles skips the ones in between (keeping a yoyo's direction).
        if (p.loop - s.loop > 1) {
            // Going from cycle 0 to 10, cycle 0 is closed, the counter moves from 1 to 9, cycle 9
            // is closed and the loop ends at 10. For a yoyo the skip is rounded down to an even
            // number, so the counter keeps its parity and with it the direction of travel.
            int64_t skip = p.loop - 1 - s.loop;
            if (yoyo) skip -= skip & 1;
            s.loop += skip;
        }
    }
    const double fraction = Reversed(s, p.loop) ? 1 - p.fraction : p.fraction;
    RenderTimeline(s, EaseTimeline(s.ease, fraction) * s.duration, root, callbacks);
    return p.done ? Progress::Done : Progress::Playing;
}

void TweenManager::RenderTimeline(TweenRecord& s, double position, TweenRecord& root, bool callbacks) {
    // The previous position decides the direction; an equal one counts as forward, which lets
    // items at time 0 run on the first render.
    const double from = s.position;
    s.position = position;
    // Items are visited in the direction of travel, so when several touch one target the one
    // nearest the new position is applied last. The item list cannot change once the sequence plays.
    if (position >= from) {
        for (size_t i = 0; i < s.items.size(); ++i) {
            SequenceItem& item = s.items[i];
            // Items are sorted by start time, so no later one can have begun either.
            if (position < item.start) break;
            if (item.slot == kNoSlot) {
                if (item.fired) continue;
                // Set before the call and even when callbacks are off, so the item fires once per
                // forward pass and is not made up for later.
                item.fired = true;
                if (callbacks && item.callback) {
                    item.callback();
                    if (root.killed) return;
                }
                continue;
            }
            TweenRecord& c = *records_[item.slot];
            // For an item from 1 to 3 seconds, position 2.5 plays the tween at its own time 1.5,
            // while 3.2 finishes it. Once it is AtEnd it is left alone, so it does not overwrite
            // what later tweens do to the same target, nor complete twice.
            const bool reachesEnd = position >= item.end;
            if (c.phase == TweenPhase::AtEnd && reachesEnd) continue;
            // Past its end a nested tween is rendered at "forever", which lands exactly on its end value.
            const Progress progress = Goto(c, reachesEnd ? kForever : position - item.start, root, callbacks);
            if (root.killed) return;
            c.phase = reachesEnd ? TweenPhase::AtEnd : TweenPhase::Playing;
            if (!callbacks || progress == Progress::Waiting) continue;
            if (c.onUpdate) {
                c.onUpdate();
                if (root.killed) return;
            }
            if (reachesEnd && c.onComplete) {
                c.onComplete();
                if (root.killed) return;
            }
        }
        return;
    }
    for (size_t i = s.items.size(); i-- > 0;) {
        SequenceItem& item = s.items[i];
        if (item.slot == kNoSlot) {
            // Moving back past a callback only re-arms it; it runs again on the next forward pass.
            if (position < item.start) item.fired = false;
            continue;
        }
        TweenRecord& c = *records_[item.slot];
        // A tween not yet reached has nothing to undo, and one whose end is still behind the
        // position keeps its end value.
        if (c.phase == TweenPhase::NotStarted || position >= item.end) continue;
        // The position is now before the tween began, so it returns to its start value instead of
        // being played at a negative time.
        if (position < item.start) {
            Rewind(c, root);
            if (root.killed) return;
            continue;
        }
        const Progress progress = Goto(c, position - item.start, root, callbacks);
        if (root.killed) return;
        c.phase = TweenPhase::Playing;
        if (callbacks && progress != Progress::Waiting && c.onUpdate) {
            c.onUpdate();
            if (root.killed) return;
        }
    }
}

void TweenManager::Rewind(TweenRecord& r, TweenRecord& root) {
    if (r.isSequence) {
        RewindItems(r, root);
        r.loop = 0;
    } else if (r.started) {
        // The started flag stays set, so a replay uses the start value captured the first time. A
        // tween still in its delay can be marked Playing without having captured one, which is why
        // only started tweens are applied.
        r.value->Apply(0, 0);
    }
    r.phase = TweenPhase::NotStarted;
}

void TweenManager::RewindItems(TweenRecord& s, TweenRecord& root) {
    // Latest first, so the earliest tween of a target leaves its start value in place.
    for (size_t i = s.items.size(); i-- > 0;) {
        SequenceItem& item = s.items[i];
        if (item.slot == kNoSlot) {
            item.fired = false;
            continue;
        }
        TweenRecord& c = *records_[item.slot];
        if (c.phase == TweenPhase::NotStarted) continue;
        Rewind(c, root);
        if (root.killed) return;
    }
    // Without this the next render would look like backward travel from the old position, and that
    // branch skips tweens that have not started.
    s.position = 0;
}

// --- Targets ------------------------------------------------------------------------------------

bool TweenManager::TargetsAlive(const TweenRecord& r) const {
    // An empty target counts as alive. One freed target anywhere inside a sequence ends the whole
    // sequence, because its tweens are only ever driven together.
    if (r.target && !Object::Resolve(r.target)) return false;
    for (const SequenceItem& item : r.items)
        if (item.slot != kNoSlot && !TargetsAlive(*records_[item.slot])) return false;
    return true;
}

bool TweenManager::Targets(const TweenRecord& r, ObjectId target) const {
    if (r.target == target) return true;
    for (const SequenceItem& item : r.items)
        if (item.slot != kNoSlot && Targets(*records_[item.slot], target)) return true;
    return false;
}

void TweenManager::SetTarget(TweenRecord& r, ObjectId target) {
    if (r.target) {
        if (r.prevWithTarget != kNoSlot) records_[r.prevWithTarget]->nextWithTarget = r.nextWithTarget;
        else byTarget_[r.target.index] = r.nextWithTarget;
        if (r.nextWithTarget != kNoSlot) records_[r.nextWithTarget]->prevWithTarget = r.prevWithTarget;
        r.prevWithTarget = r.nextWithTarget = kNoSlot;
    }
    r.target = target;
    if (!target) return;
    if (target.index >= byTarget_.size()) byTarget_.resize(std::max<size_t>(target.index + 1, byTarget_.size() * 2), kNoSlot);
    const uint32_t slot = SlotOf(r);
    r.nextWithTarget = byTarget_[target.index];
    if (r.nextWithTarget != kNoSlot) records_[r.nextWithTarget]->prevWithTarget = slot;
    byTarget_[target.index] = slot;
}

void TweenManager::OnComponentDestroyed(Component& component) {
    // Only the records aimed at this object's table index are visited; the generation tells this
    // object from an earlier one that had the same index and whose tweens have not yet noticed.
    const auto killAimedAt = [this](ObjectId target) {
        if (target.index >= byTarget_.size()) return;
        for (uint32_t slot = byTarget_[target.index]; slot != kNoSlot; slot = records_[slot]->nextWithTarget) {
            TweenRecord& r = *records_[slot];
            if (r.target != target) continue;
            Root(r).killed = true;
            needsCompact_ = true;
        }
    };
    killAimedAt(component.GetInstanceId());
    // A transform is freed only with its object, so tweens aimed at the object end here too.
    GameObject* go = component.GetGameObject();
    if (go && static_cast<Component*>(go->GetTransform()) == &component) killAimedAt(go->GetInstanceId());
    Compact();
}

// --- Kill and queries ---------------------------------------------------------------------------

void TweenManager::KillRecord(TweenRecord& r, bool complete) {
    if (r.killed) return;
    if (r.resting && complete && TargetsAlive(r)) {
        // Completing counts from the cycle last rendered.
        r.resting = false;
        Goto(r, r.elapsed, r, false);
    }
    needsCompact_ = true;
    if (!TargetsAlive(r)) {
        r.killed = true;
        return;
    }
    if (!complete) {
        r.killed = true;
        if (r.onKill) r.onKill();
        return;
    }
    if (r.loops < 0) {
        // Endless: complete the cycle in progress.
        int64_t current = r.loop;
        if (!r.isSequence)
            current = r.duration > 0 ? static_cast<int64_t>(std::floor(std::max(0.0, r.elapsed - r.delay) / r.duration))
                                     : 0;
        r.loops = static_cast<int>(std::min<int64_t>(current + 1, INT_MAX));
    }
    // A sequence's own callbacks and those of its tweens are skipped on the way to the end.
    Goto(r, kForever, r, false);
    if (r.killed) return;
    Finish(r);
}

void TweenManager::Kill(uint64_t id, bool complete) {
    TweenRecord* r = Find(id);
    if (!r) return;
    if (r->parent != kNoSlot) {
        Log::Warning("Tween::Kill: this tween plays inside a sequence and ends with it; kill the sequence instead");
        return;
    }
    // Keeps the record from being freed while its callbacks run; it is released when the scope
    // closes, or later if an outer scope is still open.
    CallbackScope scope(*this);
    KillRecord(*r, complete);
}

int TweenManager::KillTarget(ObjectId target, bool complete) {
    if (!target) return 0;
    CallbackScope scope(*this);
    int killed = 0;
    // The count is taken first, so tweens made by the callbacks of those being killed are left
    // alone. Tweens already killed are not counted in the result.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenRecord& r = *records_[active_[i]];
        if (r.killed || r.parent != kNoSlot || !Targets(r, target)) continue;
        KillRecord(r, complete);
        ++killed;
    }
    return killed;
}

bool TweenManager::IsTweening(ObjectId target) {
    if (!target) return false;
    for (uint32_t slot : active_) {
        const TweenRecord& r = *records_[slot];
        if (r.id != 0 && !r.killed && r.parent == kNoSlot && Targets(r, target)) return true;
    }
    return false;
}

int TweenManager::KillAll(bool complete) {
    CallbackScope scope(*this);
    int killed = 0;
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenRecord& r = *records_[active_[i]];
        if (r.killed || r.parent != kNoSlot) continue;
        KillRecord(r, complete);
        ++killed;
    }
    return killed;
}

size_t TweenManager::ActiveCount() const {
    size_t n = 0;
    for (uint32_t slot : active_) {
        const TweenRecord& r = *records_[slot];
        if (r.id != 0 && !r.killed && r.parent == kNoSlot) ++n;
    }
    return n;
}

// --- Sequences ----------------------------------------------------------------------------------

bool TweenManager::CanEdit(const TweenRecord& sequence, const char* caller) const {
    // A sequence counts as started when its delay is over, so it can still be changed while it
    // waits.
    const char* why = sequence.parent != kNoSlot ? "the sequence is itself inside another sequence"
                      : sequence.started          ? "the sequence has already started playing"
                                                  : nullptr;
    if (!why) return true;
    Log::Warning(std::string("TweenSequence::") + caller + ": " + why + "; build a sequence before it first plays");
    return false;
}

bool TweenManager::Nest(TweenRecord& sequence, uint64_t child, double at, const char* caller) {
    if (!CanEdit(sequence, caller)) return false;
    TweenRecord* c = Find(child);
    // The null test has to come first, as the others read the record. CanEdit has shown that the
    // sequence has no parent, so the child cannot already contain it; with the test against
    // itself, this keeps nesting free of cycles. Elapsed time is checked too because a tween in
    // its delay has not started yet.
    const char* why = !c                          ? "the tween is not active (an empty handle, finished or killed)"
                      : c == &sequence            ? "a sequence cannot contain itself"
                      : c->parent != kNoSlot      ? "the tween is already in a sequence"
                      : c->started || c->elapsed > 0 ? "the tween has already started playing"
                                                  : nullptr;
    if (why) {
        Log::Warning(std::string("TweenSequence::") + caller + ": " + why + "; it was not added");
        return false;
    }
    if (c->loops < 0) {
        Log::Warning(std::string("TweenSequence::") + caller +
                     ": a tween with endless loops plays once inside a sequence; loop the sequence instead");
        c->loops = 1;
    }
    c->parent = SlotOf(sequence);
    c->paused = false;
    SequenceItem item;
    item.slot = SlotOf(*c);
    item.start = std::max(0.0, at);
    // A tween placed at 2 with delay 0.5, duration 1 and 3 loops ends at 5.5. The end is worked
    // out only here, which is why Tween refuses timing changes once a tween is nested.
    item.end = item.start + c->delay + c->duration * c->loops;
    sequence.duration = std::max(sequence.duration, item.end);
    // upper_bound inserts after items with the same start, so these keep the order in which they
    // were added and the later one is applied last when playing forward.
    auto pos = std::upper_bound(sequence.items.begin(), sequence.items.end(), item.start,
                                [](double start, const SequenceItem& i) { return start < i.start; });
    sequence.items.insert(pos, std::move(item));
    needsCompact_ = true;  // the tween leaves the top-level list
    return true;
}

// Callers need to have asked CanEdit first, because RenderTimeline counts on a list that does not
// change during play. The item has no length but can still extend the sequence: a callback at 4 on
// a 3-second timeline makes it last 4 seconds.
void TweenManager::AddCallback(TweenRecord& sequence, double at, std::function<void()> callback) {
    SequenceItem item;
    item.start = item.end = std::max(0.0, at);
    item.callback = std::move(callback);
    sequence.duration = std::max(sequence.duration, item.start);
    auto pos = std::upper_bound(sequence.items.begin(), sequence.items.end(), item.start,
                                [](double start, const SequenceItem& i) { return start < i.start; });
    sequence.items.insert(pos, std::move(item));
}

}  // namespace engine
