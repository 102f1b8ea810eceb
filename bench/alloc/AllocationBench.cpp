// Allocation benchmark: heap allocations in the played frames of a headless level-1 run, as the
// autoplay bot plays it (SteadyHeadlessFrameAllocations); the same for other levels (RunAllocations/N:
// 8 opens the rate prompt, which the bot answers, and 15 and 27 have barriers, bombs, cutters, kickers
// and a patrol), and for a level-1 run lost on a red gate, replayed from an input script
// (LostRunAllocations). This executable replaces malloc (and with it operator new, which calls it,
// and Bullet's btAlignedAlloc) with a counting one (only here, never in the game). The played frames
// run from the one after the character first moved to the one in which the character crosses the
// finish line, or the one in which the character dies: what follows (the finish sequence, the
// result screen) is no longer play, and loading the next screen is allowed to allocate.
//
// The bot steers between frames and allocates for its own search; it is not part of the game, so
// each allocation's call stack is kept and the ones that pass through Autoplay are counted apart.
// With FR_ALLOC_SOURCES=N in the environment the N most frequent call stacks of the game's own
// allocations are printed to stderr, and with FR_ALLOC_BOT_SOURCES=N those of the bot's (build with symbols, e.g. RelWithDebInfo, for file and line via
// addr2line; function names come from the exported symbols).
//
// Run in Release: ./build/bench/bench/alloc_bench

#include <benchmark/benchmark.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <stdlib.h>  // mkdtemp, getenv
#include <unistd.h>  // sysconf

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/Application.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/core/WorldSubsystem.h"
#include "engine/scene/SceneManager.h"
#include "level/FinishLine.h"
#include "player/Player.h"
#include "player/PlayerController.h"

namespace {

/// The most played frames kept apart per call stack (the bot crosses level 1's finish line near
/// frame 785); a longer run's later frames share the last bits.
constexpr int MEASURED_FRAMES = 2048;
/// Frames the run may take at most.
constexpr int FRAME_LIMIT = 3600;

/// Frames kept from each call stack; the first ones are the counting operator itself.
constexpr int STACK_DEPTH = 32;
constexpr int SKIPPED_FRAMES = 2;
/// Frames of each call stack printed.
const int PRINTED_FRAMES = std::getenv("FR_ALLOC_DEPTH") ? std::atoi(std::getenv("FR_ALLOC_DEPTH")) : 10;
/// Distinct call stacks kept; allocations from further ones are counted as "unrecorded".
constexpr size_t STACK_SLOTS = 8192;

constexpr size_t FRAME_WORDS = (MEASURED_FRAMES + 63) / 64;

struct Stack {
    void* frames[STACK_DEPTH];
    int depth;
    uint64_t count;
    uint64_t bytes;
    /// The measured frames this stack allocated in, one bit each.
    uint64_t inFrame[FRAME_WORDS];
};

// Zero-initialised statics: nothing here allocates, so the counting operator can use them freely.
Stack stacks[STACK_SLOTS];
std::atomic<bool> counting{false};
std::atomic<uint64_t> allocations{0};
std::atomic<uint64_t> unrecorded{0};
/// Set once the last measured frame ended (a run that stops sooner measured too little).
std::atomic<bool> windowClosed{false};
/// The measured frame now running, from 0.
std::atomic<int> measuredFrame{0};
/// Frames from the first played one to the finish, both included.
std::atomic<int> playedFrames{0};
thread_local bool inHook = false;

uint64_t Hash(void* const* frames, int depth) {
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < depth; ++i) hash = (hash ^ reinterpret_cast<uintptr_t>(frames[i])) * 1099511628211ull;
    return hash;
}

/// Counts one allocation and files its call stack (one thread at a time is enough: a headless run
/// allocates on the main thread only, and a race costs at most one miscounted stack).
void Note(size_t size) {
    if (!counting.load(std::memory_order_relaxed) || inHook) return;
    inHook = true;
    allocations.fetch_add(1, std::memory_order_relaxed);
    void* frames[STACK_DEPTH + SKIPPED_FRAMES];
    const int got = backtrace(frames, STACK_DEPTH + SKIPPED_FRAMES);
    const int depth = std::max(0, got - SKIPPED_FRAMES);
    void* const* kept = frames + SKIPPED_FRAMES;
    size_t slot = Hash(kept, depth) % STACK_SLOTS;
    bool filed = false;
    for (size_t probe = 0; probe < STACK_SLOTS && !filed; ++probe, slot = (slot + 1) % STACK_SLOTS) {
        Stack& stack = stacks[slot];
        if (stack.count == 0) {
            std::memcpy(stack.frames, kept, sizeof(void*) * static_cast<size_t>(depth));
            stack.depth = depth;
        } else if (stack.depth != depth || std::memcmp(stack.frames, kept, sizeof(void*) * static_cast<size_t>(depth)) != 0) {
            continue;
        }
        ++stack.count;
        stack.bytes += size;
        const size_t frame = std::min(static_cast<size_t>(measuredFrame.load(std::memory_order_relaxed)),
                                      static_cast<size_t>(MEASURED_FRAMES - 1));
        stack.inFrame[frame / 64] |= uint64_t{1} << (frame % 64);
        filed = true;
    }
    if (!filed) unrecorded.fetch_add(1, std::memory_order_relaxed);
    inHook = false;
}

}  // namespace

// glibc's own allocator under the counting one: the executable's malloc is the one every library
// calls (Bullet's btAlignedAlloc, the C++ runtime's operator new), and these reach the real one.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) {
    Note(size);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Note(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    Note(size);
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t size) {
    Note(size);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Note(size);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    Note(size);
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) {
    Note(size);
    return __libc_memalign(static_cast<size_t>(sysconf(_SC_PAGESIZE)), size);
}
}

namespace {

void* Allocate(size_t size) {
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
    const size_t align = static_cast<size_t>(alignment);
    if (void* p = std::aligned_alloc(align, (std::max<size_t>(size, 1) + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(size_t size) { return Allocate(size); }
void* operator new[](size_t size) { return Allocate(size); }
void* operator new(size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateAligned(size, alignment); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

/// The readable name of the function a return address lies in ("?" when it exports none).
std::string FunctionAt(void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_sname) {
        char text[64];
        std::snprintf(text, sizeof text, "? (%s+%#lx)", info.dli_fname ? std::filesystem::path(info.dli_fname).filename().c_str() : "?",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address) -
                                                 reinterpret_cast<uintptr_t>(info.dli_fbase)));
        return text;
    }
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    return name;
}

bool FromTheBot(const Stack& stack) {
    for (int i = 0; i < stack.depth; ++i)
        if (FunctionAt(stack.frames[i]).find("Autoplay::") != std::string::npos) return true;
    return false;
}

/// Counts from the frame after the character first moved to the one that crosses the finish or dies.
class AllocationWindow final : public engine::WorldSubsystem {
public:
    engine::SubsystemOrder Order() const override { return engine::SubsystemOrder::Test; }
    void EndOfFrame() override {
        ++frames_;
        if (!started_) {
            // The run begins when the character first moves: the screens over the level load before.
            engine::World* world = engine::World::Current();
            PlayerController* controller = character_.Get();
            if (!controller && world) character_ = controller = world->FindObjectOfType<PlayerController>();
            if (!controller) return;
            // Looked for here, before counting starts: a search may allocate.
            if (!body_.Get() && world) body_ = world->FindObjectOfType<Player>();
            const float z = controller->GetTransform()->GetPosition().z;
            if (!standing_) standing_ = z;
            if (z == *standing_) return;
            started_ = true;
            first_ = frames_ + 1;
            counting.store(true);
            return;
        }
        measuredFrame.store(frames_ + 1 - first_);
        const Player* body = body_.Get();
        if (!windowClosed.load() && (FinishLine::Finished || (body && body->Dead()))) {
            counting.store(false);
            windowClosed.store(true);
            playedFrames.store(frames_ + 1 - first_);
        }
    }

private:
    int frames_ = 0;
    int first_ = 0;
    bool started_ = false;
    engine::Handle<PlayerController> character_;
    engine::Handle<Player> body_;
    std::optional<float> standing_;
};

void PrintSources(const char* whose, const std::vector<const Stack*>& game, size_t shown) {
    std::fprintf(stderr, "\nLargest sources of %s allocations (per measured frame):\n", whose);
    for (size_t i = 0; i < std::min(shown, game.size()); ++i) {
        const Stack& stack = *game[i];
        std::string frames;
        for (size_t f = 0; f < MEASURED_FRAMES; ++f)
            if (stack.inFrame[f / 64] & (uint64_t{1} << (f % 64))) frames += (frames.empty() ? "" : ",") + std::to_string(f);
        std::fprintf(stderr, "\n%llu allocations (%.3f a frame), %llu bytes, in played frames %s:\n",
                     static_cast<unsigned long long>(stack.count),
                     static_cast<double>(stack.count) / std::max(1, playedFrames.load()), static_cast<unsigned long long>(stack.bytes),
                     frames.c_str());
        for (int f = 0; f < std::min(stack.depth, PRINTED_FRAMES); ++f) {
            const std::string name = FunctionAt(stack.frames[f]);
            std::fprintf(stderr, "    %p %.100s%s\n", stack.frames[f], name.c_str(), name.size() > 100 ? "..." : "");
        }
    }
}

/// A lost level-1 run: held in the middle, then steered onto the red gate on the right.
constexpr const char* LOSING_INPUT =
    "{\"frame\": 0, \"down\": true, \"x\": 540, \"y\": 960}\n"
    "{\"frame\": 30, \"down\": true, \"x\": 900, \"y\": 960}\n";

/// Counts the allocations of one headless run of `level`, played by the bot, or by `input` (an input
/// script's text) when that is given.
void MeasureRun(benchmark::State& state, int level, const char* input) {
    // The first backtrace loads the unwinder, which allocates: done here, before anything counts.
    void* warm[4];
    backtrace(warm, 4);
    std::string folder = (std::filesystem::temp_directory_path() / "fr-alloc-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("cannot make a temporary data folder");
        return;
    }
    const std::string frames = std::to_string(FRAME_LIMIT);
    const std::string levelText = std::to_string(level);
    const std::string inputFile = folder + "/input.jsonl";
    const std::string dataFolder = folder + "/data";
    if (input) {
        FILE* script = std::fopen(inputFile.c_str(), "w");
        if (!script || std::fputs(input, script) < 0) {
            if (script) std::fclose(script);
            state.SkipWithError("cannot write the input script");
            return;
        }
        std::fclose(script);
    }
    std::memset(static_cast<void*>(stacks), 0, sizeof stacks);
    allocations = unrecorded = 0;
    measuredFrame = 0;
    playedFrames = 0;
    windowClosed = false;
    bool measured = false;
    for (auto _ : state) {
        std::vector<const char*> argv = {"formula-runner", "--headless", "--level", levelText.c_str(), "--frames",
                                         frames.c_str(),   "--data-dir", dataFolder.c_str()};
        if (input) {
            argv.push_back("--input");
            argv.push_back(inputFile.c_str());
        } else {
            argv.push_back("--autoplay");
        }
        const int code = app::RunApplication(static_cast<int>(argv.size()), argv.data(), [&](engine::World& world) {
            world.GetOrAddSubsystem<AllocationWindow>();
            // In place of the game's own start, so the same scenes as a player's run.
            engine::SceneManager::LoadScene("Startup");
            engine::SceneManager::LoadScene("Gameplay");
        });
        counting.store(false);
        if (code != 0 || !windowClosed.load()) {
            state.SkipWithError(code != 0 ? "the run failed" : "the run neither crossed the finish line nor ended in a death");
            break;
        }
        measured = true;
    }
    std::filesystem::remove_all(folder);
    if (!measured) return;
    uint64_t bot = 0, gameBytes = 0;
    uint64_t gameFrames[FRAME_WORDS] = {};
    std::vector<const Stack*> game, botStacks;
    for (const Stack& stack : stacks) {
        if (stack.count == 0) continue;
        if (FromTheBot(stack)) {
            bot += stack.count;
            botStacks.push_back(&stack);
        } else {
            game.push_back(&stack);
            gameBytes += stack.bytes;
            for (size_t w = 0; w < FRAME_WORDS; ++w) gameFrames[w] |= stack.inFrame[w];
        }
    }
    const auto mostFirst = [](const Stack* a, const Stack* b) { return a->count > b->count; };
    std::sort(game.begin(), game.end(), mostFirst);
    std::sort(botStacks.begin(), botStacks.end(), mostFirst);
    const double total = static_cast<double>(allocations.load());
    const double played = std::max(1, playedFrames.load());
    state.counters["allocations"] = total - static_cast<double>(bot);
    state.counters["allocations_per_frame"] = (total - static_cast<double>(bot)) / played;
    state.counters["bot_allocations_per_frame"] = static_cast<double>(bot) / played;
    state.counters["bytes_per_frame"] = static_cast<double>(gameBytes) / played;
    state.counters["frames"] = played;
    int framesWithAllocations = 0;
    for (uint64_t word : gameFrames) framesWithAllocations += __builtin_popcountll(word);
    state.counters["frames_with_allocations"] = framesWithAllocations;
    state.counters["unrecorded_stacks"] = static_cast<double>(unrecorded.load());
    if (const char* shown = std::getenv("FR_ALLOC_SOURCES"))
        PrintSources("the game's", game, std::strtoul(shown, nullptr, 10));
    if (const char* shown = std::getenv("FR_ALLOC_BOT_SOURCES"))
        PrintSources("the bot's", botStacks, std::strtoul(shown, nullptr, 10));
}
void BM_SteadyHeadlessFrameAllocations(benchmark::State& state) { MeasureRun(state, 1, nullptr); }
BENCHMARK(BM_SteadyHeadlessFrameAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RunAllocations(benchmark::State& state) { MeasureRun(state, static_cast<int>(state.range(0)), nullptr); }
BENCHMARK(BM_RunAllocations)->Arg(8)->Arg(15)->Arg(27)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LostRunAllocations(benchmark::State& state) { MeasureRun(state, 1, LOSING_INPUT); }
BENCHMARK(BM_LostRunAllocations)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
