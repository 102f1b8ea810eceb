#pragma once
// The state of one tween inside the TweenManager (private to the tween folder).

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"
#include "engine/tween/TweenValueSlot.h"

namespace engine::detail {

inline constexpr uint32_t kNoSlot = std::numeric_limits<uint32_t>::max();

/// Where a tween inside a sequence stands on the sequence's timeline.
enum class TweenPhase : uint8_t { NotStarted, Playing, AtEnd };

/// One entry of a sequence's timeline: a nested tween, or a callback (slot == kNoSlot).
struct SequenceItem {
    uint32_t slot = kNoSlot;
    double start = 0;
    double end = 0;
    std::function<void()> callback;
    bool fired = false;  // callback: already run in this cycle
};

/// Everything about a tween that a freed record starts again from (see TweenRecord::Reset).
struct TweenRecordState {
    uint64_t id = 0;  // 0: a free slot
    uint32_t parent = kNoSlot;
    bool isSequence = false;
    bool started = false;  // the start value was captured (single) / the timeline began (sequence)
    bool paused = false;
    bool killed = false;  // finished or killed; freed once no callback is running
    bool unscaled = false;
    bool resting = false;  // outside the manager's focus: its clock runs, its value waits
    ObjectId anchor;       // the transform the focus is measured at, found once
    // While resting and left as it was: the anchor's world version and the focus epoch at the last
    // full look, and the focus travel below which it is sure to lie outside still (see TweenManager).
    bool restKnown = false;
    uint64_t restVersion = 0;
    uint64_t restEpoch = 0;
    double restUntil = 0;
    TweenPhase phase = TweenPhase::NotStarted;

    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    int loops = 1;           // −1: endless
    double duration = 0;     // one cycle (a sequence: its timeline)
    double delay = 0;
    double elapsed = 0;      // a top-level tween: seconds advanced, delay included
    uint64_t firstFrame = 0; // the first frame whose tween update may advance it
    ObjectId target;
    // The other records aimed at an object of the same table index (TweenManager's target index).
    uint32_t prevWithTarget = kNoSlot, nextWithTarget = kNoSlot;

    std::function<void()> onUpdate, onComplete, onKill;

    // Sequences.
    std::vector<SequenceItem> items;  // ordered by start; ties keep the order they were added in
    double lastAppendAt = 0;
    int64_t loop = 0;       // cycle last rendered
    double position = 0;    // timeline position last rendered
};

struct TweenRecord : TweenRecordState {
    TweenValueSlot value;  // single tweens

    /// Back to a free record. The value's room and the timeline's storage are kept for the next
    /// tween made in this slot, so steady play does not allocate for them.
    void Reset() {
        value.Reset();
        std::vector<SequenceItem> kept = std::move(items);
        kept.clear();
        static_cast<TweenRecordState&>(*this) = TweenRecordState{};
        items = std::move(kept);
    }
};

}  // namespace engine::detail
