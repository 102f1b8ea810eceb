#pragma once
// The world: scenes and their objects, the frame lists of every hook, the destroy queue, and the
// frame function that runs one frame in the engine's fixed order.
//
// One world is current at a time (the one constructed last and not yet destroyed); game code reaches
// it through the static helpers (GameObject::Create, Destroy, FindObjectsOfType, ...). `current_` is
// the one process-wide pointer to it: every other piece of mutable engine and game state is a
// WorldLocal the world owns (time, screen, resource roots and caches, the store, the SDK stand-ins,
// the game's class-wide values), so worlds made one after another or one inside another share none.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/state/WorldLocal.h"
#include "engine/core/WorldSubsystem.h"

namespace engine {

class CoroutineScheduler;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The current world, or nullptr.
    static World* Current() { return current_; }
    /// Unique per world made in this process (1, 2, ...): state kept per application run can tell
    /// a new world (a test's) from the one it was set in.
    uint64_t GetSerial() const { return serial_; }
    /// This world's values of every WorldLocal (WorldLocal::Get reaches them).
    WorldLocals& GetLocals() { return locals_; }

    // --- The frame -----------------------------------------------------------------------------
    /// Runs one frame of `unscaledDeltaSeconds` of real time (headless: exactly 1/60).
    void Frame(double unscaledDeltaSeconds);
    /// Number of fixed steps at most in one frame; the rest of a long frame's time is dropped.
    static constexpr int kMaxFixedStepsPerFrame = 16;

    // --- Objects -------------------------------------------------------------------------------
    /// A new active root object in the active scene (created if there is none yet).
    GameObject* CreateGameObject(const std::string& name);
    /// Puts a detached object into the world, as the last child of `parent` or (parent null) as a
    /// root of `scene` (null: the active scene), and runs the hooks of everything that became active.
    GameObject* Attach(std::unique_ptr<GameObject> object, GameObject* parent, Scene* scene = nullptr);
    /// Queues a GameObject (with its subtree) or a Component for destruction at this frame's destroy phase.
    void Destroy(Object* object);
    /// Runs OnDisable/OnDestroy and frees everything queued, including what those hooks queue.
    void FlushDestroyed();

    // --- Scenes --------------------------------------------------------------------------------
    /// A new, empty, loaded scene at the end of the loaded list.
    Scene* CreateScene(const std::string& name);
    /// Destroys every object of the scene now (OnDisable, OnDestroy) and removes it from the list.
    void UnloadSceneNow(Scene* scene);
    /// Loaded scenes in load order (the keep-across-loads scene is not among them).
    size_t GetSceneCount() const { return scenes_.size(); }
    Scene* GetSceneAt(size_t index) const { return scenes_[index].get(); }
    /// Where new objects go; the first loaded scene unless changed.
    Scene* GetActiveScene() const { return activeScene_; }
    void SetActiveScene(Scene* scene);
    /// Moves the object's root into the scene that survives single-scene loads.
    void KeepAcrossLoads(GameObject* object);
    Scene* GetKeptScene() const { return keptScene_.get(); }
    /// Queues work for the next frame's scene phase (scene loads complete there, never sooner).
    void QueueSceneOperation(std::function<void()> operation);

    /// Calls f on every object of every loaded scene and the keep-across-loads scene, depth first.
    template <class F> void ForEachObject(F&& f, bool includeInactive);
    /// Every T in the loaded scenes: enabled ones on active objects (already during their Awake),
    /// or every one with includeInactive.
    template <class T> std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    /// The first T that FindObjectsOfType would list, or nullptr.
    template <class T> T* FindObjectOfType(bool includeInactive = false);

    // --- Application events --------------------------------------------------------------------
    /// OnApplicationPause(paused) on every enabled component that has it.
    void SetApplicationPaused(bool paused);
    /// OnApplicationQuit on every enabled component that has it; once per world.
    void Quit();
    bool HasQuit() const { return quit_; }

    // --- Engine modules ------------------------------------------------------------------------
    /// Adds a module to the frame, at its kind's place in each phase (WorldSubsystem::Order; of one
    /// kind, in the order added). Not owned.
    void AddSubsystem(WorldSubsystem* subsystem);
    void RemoveSubsystem(WorldSubsystem* subsystem);
    /// The world's own instance of module T, made (and added to the frame) on first use and destroyed
    /// with the world. Engine modules reach their per-world state this way (tweens, physics, input).
    template <class T> T& GetOrAddSubsystem();
    /// The world's instance of T if it was made, else nullptr.
    template <class T> T* FindSubsystem() const;
    CoroutineScheduler& GetCoroutines() { return *coroutines_; }
    /// The modules in the order each phase calls them.
    const std::vector<WorldSubsystem*>& GetSubsystems() const { return subsystems_; }

    /// Number of components enrolled in a frame list (tests, the developer overlay).
    size_t GetHookListSize(HookList list) const;

    // --- Used by GameObject and Component --------------------------------------------------------
    /// Brings a component's enabled state in line with its switch and its object's activation.
    void RefreshComponent(Component& component);
    /// Runs the hooks of objects whose activation changed (pre-order list).
    void OnActivationChanged(const std::vector<GameObject*>& changed, bool active);

private:
    struct List {
        std::vector<Component*> items;
        size_t holes = 0;
        int iterating = 0;
    };

    void Enrol(Component& c, HookList list);
    void Withdraw(Component& c, HookList list);
    void CompactList(List& list);
    template <class F> void RunList(HookList list, F&& call);
    /// Calls every module in order; safe against hooks that add or remove modules.
    template <class F> void ForEachSubsystem(F&& call);
    void RunStarts();
    void StopComponent(Component& c);
    void DestroyNow(Object* object);
    void DestroyGameObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);

    static World* current_;
    static inline uint64_t nextSerial_ = 1;
    World* previous_ = nullptr;
    uint64_t serial_ = nextSerial_++;

    List lists_[static_cast<int>(HookList::Count)];
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::unique_ptr<Scene> keptScene_;
    Scene* activeScene_ = nullptr;
    int nextSceneHandle_ = 1;
    std::vector<std::function<void()>> sceneOperations_;
    std::vector<ObjectId> destroyQueue_;
    std::vector<ObjectId> flushBatch_;
    std::vector<WorldSubsystem*> subsystems_;
    std::vector<std::unique_ptr<WorldSubsystem>> ownedSubsystems_;
    std::unique_ptr<CoroutineScheduler> coroutines_;
    WorldLocals locals_;
    double fixedAccumulator_ = 0;
    bool quit_ = false;
};

template <class T>
T& World::GetOrAddSubsystem() {
    if (T* found = FindSubsystem<T>()) return *found;
    auto owned = std::make_unique<T>();
    T* raw = owned.get();
    ownedSubsystems_.push_back(std::move(owned));
    AddSubsystem(raw);
    return *raw;
}

template <class T>
T* World::FindSubsystem() const {
    for (const auto& s : ownedSubsystems_)
        if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
}

/// Queues an object or component for destruction in the current world.
void Destroy(Object* object);

template <class F>
void World::ForEachObject(F&& f, bool includeInactive) {
    auto visit = [&](Scene& scene) {
        for (size_t i = 0; i < scene.roots_.size(); ++i) scene.roots_[i]->ForEachInHierarchy(f, includeInactive);
    };
    for (size_t i = 0; i < scenes_.size(); ++i) visit(*scenes_[i]);
    visit(*keptScene_);
}

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    ForEachObject(
        [&](GameObject& go) {
            for (size_t i = 0; i < go.GetComponentCount(); ++i)
                if (auto* t = dynamic_cast<T*>(go.GetComponentAt(i))) {
                    if (includeInactive || t->IsEnabled()) out.push_back(t);
                }
        },
        includeInactive);
    return out;
}

template <class T>
T* World::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    ForEachObject(
        [&](GameObject& go) {
            for (size_t i = 0; i < go.GetComponentCount() && !found; ++i)
                if (auto* t = dynamic_cast<T*>(go.GetComponentAt(i))) {
                    if (includeInactive || t->IsEnabled()) found = t;
                }
        },
        includeInactive);
    return found;
}

}  // namespace engine
