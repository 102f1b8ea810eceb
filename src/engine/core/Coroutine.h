#pragma once
// Timed sequences: C++20 coroutines started on a component.
//
//   engine::Coroutine Door::IEOpen() {
//       co_await engine::WaitSeconds(0.5f);
//       ...
//   }
//   StartSequence(IEOpen());
//
// A sequence runs at once up to its first co_await, then is resumed by the world: next-frame, game-time,
// unscaled-time and condition waits after the frame's tweens (phase 6), end-of-frame waits after rendering
// (phase 10). It stops when its component's object is deactivated or the component is destroyed, and is
// never resumed once its component is gone. Disabling the component alone does not stop it.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

class Component;
class CoroutineScheduler;

namespace detail {
struct Wait {
    enum class Kind : uint8_t { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Until, Child };
    Kind kind = Kind::None;
    uint64_t frame = 0;   // first frame in which it may resume (always a later frame than the one it began in)
    double until = 0;     // Seconds / SecondsRealtime
    std::function<bool()> condition;  // Until: resume once true
    uint64_t child = 0;   // Child: resume once this sequence has ended
};
}  // namespace detail

/// Identifies a started sequence; stays valid (and inert) after the sequence ended.
struct CoroutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const CoroutineHandle&) const = default;
};

/// The return type of a timed sequence function. Move-only; starting it hands it to the scheduler.
class [[nodiscard]] Coroutine {
public:
    struct promise_type {
        Coroutine get_return_object() { return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        /// Frames up to FRAME_SLOT_SIZE bytes come from a kept pool of FRAME_SLOTS, so that starting a
        /// sequence during play allocates nothing; larger ones, or more at once, from the heap.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
        static constexpr std::size_t FRAME_SLOT_SIZE = 2048;
        static constexpr std::size_t FRAME_SLOTS = 32;
        /// Pool slots in use (tests).
        static std::size_t PooledFrames();

        detail::Wait wait;
        CoroutineScheduler* scheduler = nullptr;
        uint64_t id = 0;
        Handle<Component> owner;
    };
    using Frame = std::coroutine_handle<promise_type>;

    Coroutine(Coroutine&& other) noexcept : frame_(other.frame_) { other.frame_ = {}; }
    Coroutine& operator=(Coroutine&& other) noexcept;
    Coroutine(const Coroutine&) = delete;
    Coroutine& operator=(const Coroutine&) = delete;
    ~Coroutine();

    /// Awaiting a sequence inside another starts it on the same component and resumes when it ends.
    auto operator co_await() &&;

private:
    friend class CoroutineScheduler;
    explicit Coroutine(Frame frame) : frame_(frame) {}
    Frame Release() {
        Frame f = frame_;
        frame_ = {};
        return f;
    }
    Frame frame_;
};

/// Runs the world's timed sequences. Owned by the world.
class CoroutineScheduler {
public:
    CoroutineScheduler() = default;
    ~CoroutineScheduler();
    CoroutineScheduler(const CoroutineScheduler&) = delete;
    CoroutineScheduler& operator=(const CoroutineScheduler&) = delete;

    /// Starts `sequence` on `owner` and runs it to its first wait. Refused with an error (the sequence
    /// is dropped) if the owner is missing or its object is inactive.
    CoroutineHandle Start(Component* owner, Coroutine sequence);
    /// Stops one sequence (inert if it already ended).
    void Stop(CoroutineHandle handle);
    /// Stops every sequence started on `owner`.
    void StopAllOwnedBy(const Component* owner);
    bool IsRunning(CoroutineHandle handle) const;
    /// Number of sequences not yet ended.
    size_t RunningCount() const;

    /// Phase 6: resumes next-frame, time, condition and child waits that are due.
    void ResumeFrameWaits();
    /// Phase 10: resumes end-of-frame waits.
    void ResumeEndOfFrameWaits();
    /// Ends every sequence without resuming it (world shutdown).
    void StopAll();

private:
    struct Entry {
        uint64_t id;
        Coroutine::Frame frame;
        Handle<Component> owner;
        const Component* ownerKey;  // compared only, never dereferenced
        bool stopRequested = false;
    };

    uint64_t StartInternal(Component* owner, Coroutine::Frame frame);
    void Resume(size_t index);
    void Finish(Entry& entry);
    bool IsDue(const detail::Wait& wait) const;
    void ResumeDue(bool endOfFrame);
    void Compact();

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    uint64_t running_ = 0;
    int depth_ = 0;
    friend class Coroutine;
    friend struct ChildAwaiter;
};

// --- Waits --------------------------------------------------------------------------------------

namespace detail {
template <class Setup>
struct WaitAwaiter {
    Setup setup;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Coroutine::Frame frame) { setup(frame.promise().wait); }
    void await_resume() const noexcept {}
};
template <class Setup>
WaitAwaiter<Setup> MakeWait(Setup s) { return {std::move(s)}; }
uint64_t CurrentFrame();
double CurrentTime();
double CurrentUnscaledTime();
inline void Begin(Wait& w, Wait::Kind kind, double until = 0) {
    w = Wait{};
    w.kind = kind;
    w.frame = CurrentFrame();
    w.until = until;
}
}  // namespace detail

/// Resumes in the next frame.
inline auto NextFrame() {
    return detail::MakeWait([](detail::Wait& w) { detail::Begin(w, detail::Wait::Kind::NextFrame); });
}
/// Resumes in the first later frame at which `seconds` of game time have passed.
inline auto WaitSeconds(float seconds) {
    return detail::MakeWait([seconds](detail::Wait& w) {
        detail::Begin(w, detail::Wait::Kind::Seconds, detail::CurrentTime() + seconds);
    });
}
/// As WaitSeconds, on unscaled (real) time.
inline auto WaitRealSeconds(float seconds) {
    return detail::MakeWait([seconds](detail::Wait& w) {
        detail::Begin(w, detail::Wait::Kind::SecondsRealtime, detail::CurrentUnscaledTime() + seconds);
    });
}
/// Resumes after this frame has been rendered.
inline auto WaitEndOfFrame() {
    return detail::MakeWait([](detail::Wait& w) { detail::Begin(w, detail::Wait::Kind::EndOfFrame); });
}
/// Resumes in the first later frame at which `condition` is true (checked once per frame).
inline auto WaitUntil(std::function<bool()> condition) {
    return detail::MakeWait([c = std::move(condition)](detail::Wait& w) mutable {
        detail::Begin(w, detail::Wait::Kind::Until);
        w.condition = std::move(c);
    });
}
/// Resumes in the first later frame at which `condition` is false.
inline auto WaitWhile(std::function<bool()> condition) {
    return WaitUntil([c = std::move(condition)] { return !c(); });
}

struct ChildAwaiter {
    Coroutine::Frame child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Coroutine::Frame parent);
    void await_resume() const noexcept {}
};

inline auto Coroutine::operator co_await() && { return ChildAwaiter{Release()}; }

}  // namespace engine
