/*
 * Lays tweens, gaps and callbacks out on a sequence's timeline. Each building method first
 * resolves the handle's id to its live record through Edit, then changes that record or has the
 * manager add an item to it. It returns *this either way, so a chain of calls continues even after
 * one was refused. The record's duration marks where the next append goes, lastAppendAt where a
 * Join starts.
 */
#include "engine/tween/TweenSequence.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

struct Editable {
    TweenManager* manager = nullptr;
    detail::TweenRecord* sequence = nullptr;
    explicit operator bool() const { return sequence != nullptr; }
};

// The sequence, if it can still be built on. An empty or ended handle is reported, because a tween
// meant for it would otherwise quietly play on its own.
Editable Edit(uint64_t id, const char* caller) {
    TweenManager* manager = TweenManager::Current();
    detail::TweenRecord* r = manager ? manager->Find(id) : nullptr;
    if (!r) {
        Log::Warning(std::string("TweenSequence::") + caller +
                     ": the sequence is not active (an empty handle, finished or killed); make it with "
                     "Tweens::Sequence()");
        return {};
    }
    if (!manager->CanEdit(*r, caller)) return {};
    return {manager, r};
}

}  // namespace

TweenSequence& TweenSequence::Append(Tween tween) {
    if (Editable e = Edit(id_, "Append")) {
        const double at = e.sequence->duration;
        // `at` is read before Nest, which may lengthen the timeline. lastAppendAt moves only when
        // the tween was accepted, so a Join after a refused Append still lines up with the last
        // accepted one.
        if (e.manager->Nest(*e.sequence, tween.Id(), at, "Append")) e.sequence->lastAppendAt = at;
    }
    return *this;
}

TweenSequence& TweenSequence::Join(Tween tween) {
    if (Editable e = Edit(id_, "Join")) e.manager->Nest(*e.sequence, tween.Id(), e.sequence->lastAppendAt, "Join");
    return *this;
}

TweenSequence& TweenSequence::Insert(float atSeconds, Tween tween) {
    if (Editable e = Edit(id_, "Insert")) e.manager->Nest(*e.sequence, tween.Id(), atSeconds, "Insert");
    return *this;
}

TweenSequence& TweenSequence::AppendInterval(float seconds) {
    // A negative or NaN length adds nothing. lastAppendAt stays, so a following Join starts with
    // the last appended tween, not after the gap.
    if (Editable e = Edit(id_, "AppendInterval")) e.sequence->duration += seconds > 0 ? seconds : 0;
    return *this;
}

TweenSequence& TweenSequence::PrependInterval(float seconds) {
    Editable e = Edit(id_, "PrependInterval");
    // Written as !(seconds > 0) so that NaN is turned away too.
    if (!e || !(seconds > 0)) return *this;
    // One shift for all items keeps their order by start and their lengths: with 1 second
    // prepended, an item at 0 to 1.25 moves to 1 to 2.25.
    for (detail::SequenceItem& item : e.sequence->items) {
        item.start += seconds;
        item.end += seconds;
    }
    e.sequence->lastAppendAt += seconds;
    e.sequence->duration += seconds;
    return *this;
}

TweenSequence& TweenSequence::AppendCallback(std::function<void()> callback) {
    if (Editable e = Edit(id_, "AppendCallback"))
        e.manager->AddCallback(*e.sequence, e.sequence->duration, std::move(callback));
    return *this;
}

TweenSequence& TweenSequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (Editable e = Edit(id_, "InsertCallback")) e.manager->AddCallback(*e.sequence, atSeconds, std::move(callback));
    return *this;
}

}  // namespace engine
