#include "engine/core/Coroutine.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/log/Log.h"
#include "engine/time/Time.h"

// A pooled frame is not heap memory, so the address sanitizer would not see one used after its
// sequence ended; the pool tells it which slots are free.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define FR_FRAME_FREED(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define FR_FRAME_TAKEN(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define FR_FRAME_FREED(p, n) ((void)(p), (void)(n))
#define FR_FRAME_TAKEN(p, n) ((void)(p), (void)(n))
#endif

namespace engine {

namespace detail {
// A wait begun inside frame k may resume from frame k + 1 on; one begun between frames (start-up,
// tests) from the next frame on. Stamping with the first frame allowed to resume keeps both cases
// one comparison.
uint64_t CurrentFrame() { return Time::FrameCount() + (Time::InFrame() ? 1 : 0); }
double CurrentTime() { return Time::GetTime(); }
double CurrentUnscaledTime() { return Time::UnscaledTime(); }
}  // namespace detail

namespace {

using FramePool = Coroutine::promise_type;
alignas(std::max_align_t) unsigned char g_frameSlots[FramePool::FRAME_SLOTS][FramePool::FRAME_SLOT_SIZE];
// One bit a slot, set while in use; atomic because a frame may be made on any thread.
std::atomic<uint32_t> g_framesInUse{0};
static_assert(FramePool::FRAME_SLOTS == 32, "the in-use mask holds one bit a slot, every bit a slot");

bool InPool(const void* frame) {
    const auto* p = static_cast<const unsigned char*>(frame);
    return p >= &g_frameSlots[0][0] && p < &g_frameSlots[0][0] + sizeof(g_frameSlots);
}

}  // namespace

void* Coroutine::promise_type::operator new(std::size_t size) {
    if (size <= FRAME_SLOT_SIZE) {
        uint32_t used = g_framesInUse.load(std::memory_order_relaxed);
        while (used != ~uint32_t{0}) {
            const int slot = std::countr_one(used);
            if (g_framesInUse.compare_exchange_weak(used, used | (uint32_t{1} << slot), std::memory_order_acquire)) {
                FR_FRAME_TAKEN(g_frameSlots[slot], FRAME_SLOT_SIZE);
                return g_frameSlots[slot];
            }
        }
    }
    return ::operator new(size);
}

void Coroutine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    if (!InPool(frame)) {
        ::operator delete(frame, size);
        return;
    }
    const auto slot = static_cast<size_t>(static_cast<unsigned char*>(frame) - &g_frameSlots[0][0]) / FRAME_SLOT_SIZE;
    FR_FRAME_FREED(g_frameSlots[slot], FRAME_SLOT_SIZE);
    g_framesInUse.fetch_and(~(uint32_t{1} << slot), std::memory_order_release);
}

std::size_t Coroutine::promise_type::PooledFrames() {
    return static_cast<std::size_t>(std::popcount(g_framesInUse.load(std::memory_order_relaxed)));
}

void Coroutine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("timed sequence stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("timed sequence stopped by an unknown exception");
    }
}

Coroutine& Coroutine::operator=(Coroutine&& other) noexcept {
    if (this != &other) {
        if (frame_) frame_.destroy();
        frame_ = other.frame_;
        other.frame_ = {};
    }
    return *this;
}

Coroutine::~Coroutine() {
    // A sequence that was never started is simply dropped.
    if (frame_) frame_.destroy();
}

CoroutineScheduler::~CoroutineScheduler() { StopAll(); }

CoroutineHandle CoroutineScheduler::Start(Component* owner, Coroutine sequence) {
    Coroutine::Frame frame = sequence.Release();
    if (!frame) return {};
    if (!owner) {
        Log::Error("StartSequence: no component to run the sequence on; it was not started");
        frame.destroy();
        return {};
    }
    if (!owner->GetGameObject()->IsActiveInHierarchy()) {
        Log::Error("StartSequence: object '" + owner->GetName() +
                   "' is inactive, so the sequence was not started; activate it first");
        frame.destroy();
        return {};
    }
    return {StartInternal(owner, frame)};
}

uint64_t CoroutineScheduler::StartInternal(Component* owner, Coroutine::Frame frame) {
    uint64_t id = nextId_++;
    frame.promise().scheduler = this;
    frame.promise().id = id;
    frame.promise().owner = owner;
    entries_.push_back(Entry{id, frame, Handle<Component>(owner), owner});
    Resume(entries_.size() - 1);
    return id;
}

void CoroutineScheduler::Resume(size_t index) {
    // entries_ may grow while the sequence runs (it can start others), so only the id is kept across it.
    uint64_t id = entries_[index].id;
    Coroutine::Frame frame = entries_[index].frame;
    uint64_t outer = running_;
    running_ = id;
    ++depth_;
    frame.resume();
    --depth_;
    running_ = outer;
    auto it = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
    if (it != entries_.end() && it->frame && (it->frame.done() || it->stopRequested)) Finish(*it);
}

void CoroutineScheduler::Finish(Entry& entry) {
    if (!entry.frame) return;
    Coroutine::Frame frame = entry.frame;
    entry.frame = {};
    frame.destroy();
}

bool CoroutineScheduler::IsDue(const detail::Wait& wait) const {
    using Kind = detail::Wait::Kind;
    const bool laterFrame = wait.frame <= Time::FrameCount();
    switch (wait.kind) {
        case Kind::None: return laterFrame;
        case Kind::NextFrame: return laterFrame;
        case Kind::Seconds: return laterFrame && Time::GetTime() >= wait.until;
        case Kind::SecondsRealtime: return laterFrame && Time::UnscaledTime() >= wait.until;
        case Kind::Until: return laterFrame && wait.condition && wait.condition();
        case Kind::Child: return !IsRunning({wait.child});
        case Kind::EndOfFrame: return false;
    }
    return false;
}

void CoroutineScheduler::ResumeFrameWaits() { ResumeDue(false); }

void CoroutineScheduler::ResumeEndOfFrameWaits() { ResumeDue(true); }

void CoroutineScheduler::ResumeDue(bool endOfFrame) {
    // Only sequences present when the phase begins are visited, each once: one started or re-waiting
    // meanwhile resumes in a later phase, so none resumes twice in one frame.
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        Entry& e = entries_[i];
        if (!e.frame || e.stopRequested) continue;
        if (!e.owner) {
            // The component is gone: drop the frame without resuming into it.
            Finish(e);
            continue;
        }
        const detail::Wait& w = e.frame.promise().wait;
        // At the end of the frame every end-of-frame wait is due, and nothing else.
        bool isEndOfFrame = w.kind == detail::Wait::Kind::EndOfFrame;
        if (endOfFrame ? isEndOfFrame : !isEndOfFrame && IsDue(w)) Resume(i);
    }
    Compact();
}

void CoroutineScheduler::Stop(CoroutineHandle handle) {
    for (Entry& e : entries_) {
        if (e.id != handle.id || !e.frame) continue;
        // A sequence on the call stack (it stopped itself, or a child it awaits did) is ended
        // when control comes back to the scheduler, never while its frame is executing.
        if (depth_ > 0) {
            e.stopRequested = true;
        } else {
            Finish(e);
        }
        return;
    }
}

void CoroutineScheduler::StopAllOwnedBy(const Component* owner) {
    for (Entry& e : entries_) {
        if (e.ownerKey != owner || !e.frame) continue;
        if (depth_ > 0)
            e.stopRequested = true;
        else
            Finish(e);
    }
}

bool CoroutineScheduler::IsRunning(CoroutineHandle handle) const {
    for (const Entry& e : entries_)
        if (e.id == handle.id) return e.frame && !e.stopRequested;
    return false;
}

size_t CoroutineScheduler::RunningCount() const {
    size_t n = 0;
    for (const Entry& e : entries_)
        if (e.frame && !e.stopRequested) ++n;
    return n;
}

void CoroutineScheduler::StopAll() {
    for (Entry& e : entries_) {
        if (depth_ > 0)
            e.stopRequested = true;
        else
            Finish(e);
    }
    Compact();
}

void CoroutineScheduler::Compact() {
    if (depth_ > 0) return;
    // Requested stops that could not be honoured mid-resume are honoured here.
    for (Entry& e : entries_)
        if (e.stopRequested) Finish(e);
    std::erase_if(entries_, [](const Entry& e) { return !e.frame; });
}

bool ChildAwaiter::await_suspend(Coroutine::Frame parent) {
    Coroutine::promise_type& p = parent.promise();
    if (!p.scheduler || !child) return false;
    Component* owner = p.owner.Get();
    if (!owner) {
        child.destroy();
        return false;
    }
    uint64_t childId = p.scheduler->StartInternal(owner, child);
    child = {};
    if (!p.scheduler->IsRunning({childId})) return false;  // ended at once: carry on without a frame's delay
    detail::Begin(p.wait, detail::Wait::Kind::Child);
    p.wait.child = childId;
    return true;
}

}  // namespace engine
