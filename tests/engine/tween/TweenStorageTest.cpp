// How the tween manager stores what a tween plays: each value inside its pooled record, and a freed
// record handed to the next tween clean but with its storage kept. What this buys (no allocation in
// steady play) is measured by bench/alloc; these tests hold the behaviour it rests on.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/TweenValueSlot.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

using engine::GameObject;
using engine::LoopType;
using engine::Quaternion;
using engine::Transform;
using engine::Tween;
using engine::TweenManager;
using engine::Tweens;
using engine::Vector3;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The low 24 bits of an id name the slot. Two tweens made in one slot agree under this mask, which
// is how the tests see that a record was taken again.
constexpr uint64_t kSlotMask = (uint64_t{1} << 24) - 1;

struct TweenStorageTest : ::testing::Test {
    World world;
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Frame(kFrame);
    }
    // Goes behind the public handle to the manager's own record, so a test can look at storage
    // that `Tween` does not show. Gives null when no manager is current, so callers assert on the
    // result before they read it.
    engine::detail::TweenRecord* Record(const Tween& tween) {
        TweenManager* manager = TweenManager::Current();
        return manager ? manager->Find(tween.Id()) : nullptr;
    }
};

TEST_F(TweenStorageTest, EveryKindOfTweenKeepsItsValueInsideItsRecord) {
    Transform* t = GameObject::Create("mover")->GetTransform();
    auto* group = GameObject::Create("panel")->AddComponent<engine::CanvasGroup>();
    float sink = 0;
    Quaternion turned;
    // Each case holds a factory instead of a finished tween, so the tween is made inside the loop
    // under its own trace label. The factories capture the locals above by reference and are
    // called while those are still in scope.
    struct Case {
        const char* label;
        std::function<Tween()> make;
    };
    const Case cases[] = {
        {"Value float", [&] { return Tweens::Value(0.0f, 1.0f, 1, [&](float v) { sink = v; }); }},
        {"Value quaternion",
         [&] { return Tweens::Value(Quaternion(), Quaternion::Euler({0, 90, 0}), 1, [&](Quaternion q) { turned = q; }); }},
        {"To vector", [&] {
             return Tweens::To<Vector3>([t] { return t->GetPosition(); }, [t](Vector3 v) { t->SetPosition(v); },
                                        Vector3{1, 2, 3}, 1);
         }},
        {"Move", [&] { return Tweens::Move(t, {1, 0, 0}, 1); }},
        {"MoveLocal", [&] { return Tweens::MoveLocal(t, {1, 0, 0}, 1); }},
        {"Scale", [&] { return Tweens::Scale(t, 2.0f, 1); }},
        {"Rotate", [&] { return Tweens::Rotate(t, {0, 90, 0}, 1); }},
        {"RotateLocal beyond 360", [&] { return Tweens::RotateLocal(t, {0, 720, 0}, 1, engine::RotateMode::FastBeyond360); }},
        {"Fade", [&] { return Tweens::Fade(group, 0, 1); }},
        {"Jump", [&] { return Tweens::Jump(t, {0, 0, 5}, 1, 2, 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Tween tween = c.make();
        engine::detail::TweenRecord* record = Record(tween);
        // An ASSERT leaves the whole test, so a null record also skips the remaining kinds. No
        // frame is run here: the check is on where the value lies right after the tween is made.
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->value.HoldsInline());
    }
}

TEST_F(TweenStorageTest, AFreedRecordServesTheNextTweenWithNothingLeftOverFromTheLast) {
    int oldUpdates = 0, oldCompletions = 0, oldKills = 0;
    float old = 0;
    // Sets options whose leftovers would show in the next tween. An old delay of 2 s would hold
    // its value at -1 through the first frame, and three old cycles would leave it uncompleted
    // after 60 frames.
    Tween first = Tweens::Value(0.0f, 1.0f, 0.5f, [&](float v) { old = v; })
                      .SetDelay(2)
                      .SetLoops(3, LoopType::Yoyo)
                      .SetEase(engine::Ease::InOutSine)
                      .SetUpdate(true)
                      .OnUpdate([&] { ++oldUpdates; })
                      .OnComplete([&] { ++oldCompletions; })
                      .OnKill([&] { ++oldKills; });
    // `OnKill` runs for this kill, but the slot is not free yet. Without the frame that follows,
    // the second tween would have to take another slot and the test would prove nothing about
    // reuse.
    first.Kill();
    Frames(1);  // the update's end frees the record

    float value = -1;
    int completions = 0;
    Tween second = Tweens::Value(10.0f, 20.0f, 1.0f, [&](float v) { value = v; }).OnComplete([&] { ++completions; });
    ASSERT_EQ(second.Id() & kSlotMask, first.Id() & kSlotMask) << "the freed slot is taken again";
    EXPECT_FALSE(first.IsActive()) << "the old handle does not name the new tween";

    // One frame is 1/60 of the tween's second, which the out-quad ease turns into about 0.033 of
    // the way: 10 becomes roughly 10.33. With the frames below it makes 60, the full duration.
    Frames(1);
    EXPECT_GT(value, 10.0f) << "no delay carried over";
    Frames(59);
    EXPECT_EQ(value, 20.0f);
    EXPECT_EQ(completions, 1) << "one cycle, not the old three";
    EXPECT_EQ(oldKills, 1);
    // The first tween was killed before any frame ran, so its update and completion counts must
    // stay at zero. Anything else would mean its callbacks had been called from the reused record.
    EXPECT_EQ(oldUpdates + oldCompletions, 0);
    EXPECT_EQ(old, 0.0f);
}

TEST_F(TweenStorageTest, AReusedSequenceRecordStartsEmptyButKeepsItsTimelinesRoom) {
    Transform* t = GameObject::Create("mover")->GetTransform();
    int oldCallbacks = 0;
    engine::TweenSequence first = Tweens::Sequence();
    first.Append(Tweens::MoveLocal(t, {1, 0, 0}, 1)).AppendCallback([&] { ++oldCallbacks; }).AppendInterval(1);
    first.Kill();
    Frames(1);

    engine::TweenSequence second = Tweens::Sequence();
    ASSERT_EQ(second.Id() & kSlotMask, first.Id() & kSlotMask);
    engine::detail::TweenRecord* record = Record(second);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->items.empty());
    EXPECT_GE(record->items.capacity(), 2u) << "the tween and the callback (an interval only moves the end)";
    EXPECT_EQ(record->ease, engine::Ease::Linear) << "a sequence's own default, not a single tween's";

    int callbacks = 0;
    second.AppendInterval(0.5f).AppendCallback([&] { ++callbacks; });
    // The callback sits at 0.5 s, about 30 frames in. Forty frames pass it and the end of the
    // sequence, so a callback left from the first timeline would have had its chance to run as
    // well.
    Frames(40);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(oldCallbacks, 0);
    EXPECT_FALSE(second.IsActive());
}

/// Counts how often a value is destroyed; `Padding` makes it too large for the slot when wanted.
template <size_t Padding>
class CountedValue final : public engine::detail::TweenValue {
public:
    // The counter lives outside the value and is held by reference, so it can still be read once
    // the value is gone. It must outlive the slot holding the value.
    explicit CountedValue(int& destroyed) : destroyed_(destroyed) {}
    ~CountedValue() override { ++destroyed_; }
    void Apply(float, int) override {}

private:
    int& destroyed_;
    char padding_[Padding] = {};
};

TEST(TweenValueSlotTest, HoldsSmallValuesInlineLargeOnesOnTheHeapAndDestroysEachOnce) {
    using Small = CountedValue<8>;
    using Large = CountedValue<2 * engine::detail::TweenValueSlot::CAPACITY>;
    int smallGone = 0, largeGone = 0;
    {
        // The inner block ends the slot's life before the last two checks. The small counter then
        // reads 2, one for the replaced value and one for the value still held at the end.
        engine::detail::TweenValueSlot slot;
        EXPECT_FALSE(slot);
        slot.Emplace<Small>(smallGone);
        EXPECT_TRUE(slot.HoldsInline());
        slot.Emplace<Large>(largeGone);  // replaces the small one
        EXPECT_EQ(smallGone, 1);
        EXPECT_TRUE(slot);
        EXPECT_FALSE(slot.HoldsInline());
        slot.Reset();
        EXPECT_EQ(largeGone, 1);
        EXPECT_FALSE(slot);
        slot.Reset();  // an empty slot resets harmlessly
        slot.Emplace<Small>(smallGone);
    }
    EXPECT_EQ(smallGone, 2) << "the slot's end destroys what it holds";
    EXPECT_EQ(largeGone, 1);
}

TEST_F(TweenStorageTest, ReservedRoomHandsOutSlotsAsGrowthWouldAndMoreStillComesFromTheHeap) {
    std::vector<float> values(8, -1);
    // Each setter writes to its own element and -1 marks one that never ran. The vector has its
    // full size from the start, and `i` is captured by value because the loop variable changes.
    auto make = [&](size_t i) { return Tweens::Value(0.0f, 1.0f, 0.5f, [&values, i](float v) { values[i] = v; }); };
    Tween first = make(0);
    Tween second = make(1);
    first.Kill();
    Frames(1);  // frees the first slot
    TweenManager& manager = *TweenManager::Current();
    // Slot 0 is free and slot 1 still belongs to `second`, so room for three needs two more
    // records. `Reserve` asks for a total of free records, not for that many extra.
    manager.Reserve(3);
    EXPECT_EQ(manager.Room(), 3u) << "the freed slot and two made records";
    manager.Reserve(2);
    EXPECT_EQ(manager.Room(), 3u) << "enough room already: nothing more is made";

    // Freed slots first, then the next new slot numbers, as if nothing had been reserved; the fifth
    // tween is past the reservation.
    std::vector<Tween> later;
    for (size_t i = 2; i < 8; ++i) later.push_back(make(i));
    // Slot 1 is absent because `second` still holds it.
    const uint64_t expected[] = {0, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < later.size(); ++i) EXPECT_EQ(later[i].Id() & kSlotMask, expected[i]) << "tween " << i;
    EXPECT_EQ(manager.Room(), 0u);
    EXPECT_NE(second.Id() & kSlotMask, later[1].Id() & kSlotMask);

    // Half a second is 30 frames, so one is to spare. `values[0]` keeps its -1 because that tween
    // was killed before its first step, and the seven slots 0 to 6 all come back.
    Frames(31);
    for (size_t i = 1; i < 8; ++i) EXPECT_EQ(values[i], 1.0f) << "tween " << i << " played to its end";
    EXPECT_EQ(values[0], -1.0f);
    EXPECT_EQ(manager.Room(), 7u) << "every ended tween's slot is free again";
}

}  // namespace
