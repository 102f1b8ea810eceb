#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "engine/core/Transform.h"
#include "engine/log/Log.h"
#include "engine/time/Coroutine.h"
#include "engine/time/Time.h"

namespace engine {

World* World::current_ = nullptr;

namespace {
/// What is set while no world is current: the next world's set-up.
WorldLocals& OutsideLocals() {
    // Never destroyed: what is left here at exit (a cache of templates holding objects, a log-writing
    // sink) would otherwise be freed after the object table or the log it needs, in whatever order
    // the statics happened to be built.
    static WorldLocals& outside = *new WorldLocals;
    return outside;
}

constexpr uint32_t Bit(HookList list) { return 1u << static_cast<uint32_t>(list); }
constexpr uint32_t kFrameHooks = Bit(HookList::Start) | Bit(HookList::FixedUpdate) | Bit(HookList::Update) |
                                 Bit(HookList::LateUpdate);
}  // namespace

// --- World-local values ------------------------------------------------------------------------

void* WorldLocals::Put(size_t index, std::shared_ptr<void> value) {
    if (index >= slots_.size()) slots_.resize(index + 1);
    slots_[index] = std::move(value);
    order_.push_back(index);
    return slots_[index].get();
}

void WorldLocals::Clear() {
    // A value's destructor may make another (a sink that logs as it closes): loop until none is left.
    while (!order_.empty()) {
        const size_t index = order_.back();
        order_.pop_back();
        std::shared_ptr<void> value = std::move(slots_[index]);
        value.reset();
    }
    slots_.clear();
}

WorldLocals& CurrentWorldLocals() {
    World* world = World::Current();
    return world ? world->GetLocals() : OutsideLocals();
}

size_t NextWorldLocalIndex() {
    static std::atomic<size_t> next{0};
    return next++;
}

// --- Lifetime ----------------------------------------------------------------------------------

World::World()
    : keptScene_(new Scene("KeptAcrossLoads", 0)),
      coroutines_(new CoroutineScheduler),
      locals_(std::exchange(OutsideLocals(), WorldLocals{})) {
    previous_ = current_;
    current_ = this;
    Time::Reset();
}

World::~World() {
    coroutines_->StopAll();
    while (!scenes_.empty()) UnloadSceneNow(scenes_.back().get());
    {
        std::vector<GameObject*> roots = keptScene_->GetRootGameObjects();
        for (GameObject* root : roots) DestroyGameObjectNow(root);
    }
    FlushDestroyed();
    coroutines_->StopAll();
    // Modules go last: the hooks above may still have used them.
    subsystems_.clear();
    ownedSubsystems_.clear();
    locals_.Clear();
    if (current_ == this) current_ = previous_;
}

// --- The frame ---------------------------------------------------------------------------------
// Subsystems are walked by index everywhere: a hook may add one (a click that puts an ad's overlay on
// screen), and the push can move the list under a range-for.

void World::Frame(double unscaledDeltaSeconds) {
    Time::BeginFrame(unscaledDeltaSeconds);

    // 1. Pending scene loads and unloads: new objects get Awake/OnEnable, then the scene-loaded notification.
    if (!sceneOperations_.empty()) {
        std::vector<std::function<void()>> operations;
        operations.swap(sceneOperations_);  // what these queue runs next frame
        for (auto& operation : operations) operation();
    }

    // 2. Input for this frame.
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->PollInput();

    // 3. Start of every component enabled since the last frame.
    RunStarts();

    // 4. Fixed steps from the accumulator: FixedUpdate hooks, the physics step, then its contacts.
    const double fixedStep = Time::FixedDeltaTime();
    fixedAccumulator_ += Time::DeltaTime();
    int steps = 0;
    // The tolerance keeps 1/60 s frames at exactly five steps per six frames despite rounding.
    while (fixedAccumulator_ + 1e-9 >= fixedStep && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= fixedStep;
        ++steps;
        Time::BeginFixedStep();
        RunList(HookList::FixedUpdate, [](Component* c) { c->FixedUpdate(); });
        for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->FixedStep(static_cast<float>(fixedStep));
        for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->DispatchContacts();
        Time::EndFixedStep();
    }
    if (steps == kMaxFixedStepsPerFrame && fixedAccumulator_ >= fixedStep) fixedAccumulator_ = 0;

    // 5. Update of every enabled, started component (what is created now starts next frame).
    RunList(HookList::Update, [](Component* c) { c->Update(); });

    // 6. Tweens with their callbacks, then timed sequences, then animation clips pose their objects
    //    (after all of these, so LateUpdate sees the frame's pose).
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->UpdateTweens(Time::DeltaTime(), Time::UnscaledDeltaTime());
    coroutines_->ResumeFrameWaits();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->ResumeSequences();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Animate(Time::DeltaTime());

    // 7. LateUpdate.
    RunList(HookList::LateUpdate, [](Component* c) { c->LateUpdate(); });

    // 8. Destroy flush: OnDisable and OnDestroy, then free.
    FlushDestroyed();

    // 9. Render. Particles advance first: after every update, so an effect started this frame is seen
    //    this frame, and only where a renderer is, so a headless run simulates nothing that only draws.
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->SimulateEffects(Time::DeltaTime());
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->Render();

    // 10. End-of-frame waits (screen captures read the rendered frame here).
    coroutines_->ResumeEndOfFrameWaits();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->EndOfFrame();

    Time::EndFrame();
}

template <class F>
void World::RunList(HookList which, F&& call) {
    List& list = lists_[static_cast<int>(which)];
    if (list.iterating == 0) CompactList(list);
    // Only what was enrolled when the phase began is visited; a component withdrawn meanwhile
    // reads as a hole, so nothing runs twice or after it was disabled.
    const size_t count = list.items.size();
    ++list.iterating;
    for (size_t i = 0; i < count; ++i) {
        Component* c = list.items[i];
        if (c && c->started_) call(c);
    }
    --list.iterating;
}

void World::RunStarts() {
    List& list = lists_[static_cast<int>(HookList::Start)];
    ++list.iterating;
    // By index to the end: a Start that enables new components has them started in this phase too.
    for (size_t i = 0; i < list.items.size(); ++i) {
        Component* c = list.items[i];
        if (!c) continue;
        Withdraw(*c, HookList::Start);
        c->started_ = true;
        if (c->hookMask_ & Bit(HookList::Start)) c->Start();
    }
    --list.iterating;
    list.items.clear();
    list.holes = 0;
}

// --- Frame lists -------------------------------------------------------------------------------

void World::Enrol(Component& c, HookList which) {
    int k = static_cast<int>(which);
    if (c.listSlots_[k] >= 0) return;
    List& list = lists_[k];
    c.listSlots_[k] = static_cast<int32_t>(list.items.size());
    list.items.push_back(&c);
}

void World::Withdraw(Component& c, HookList which) {
    int k = static_cast<int>(which);
    int32_t slot = c.listSlots_[k];
    if (slot < 0) return;
    List& list = lists_[k];
    list.items[slot] = nullptr;
    c.listSlots_[k] = -1;
    ++list.holes;
}

void World::CompactList(List& list) {
    if (list.holes == 0) return;
    int k = static_cast<int>(&list - lists_);
    size_t out = 0;
    for (Component* c : list.items) {
        if (!c) continue;
        c->listSlots_[k] = static_cast<int32_t>(out);
        list.items[out++] = c;
    }
    list.items.resize(out);
    list.holes = 0;
}

size_t World::GetHookListSize(HookList which) const {
    const List& list = lists_[static_cast<int>(which)];
    return list.items.size() - list.holes;
}

// --- Activation --------------------------------------------------------------------------------

void World::RefreshComponent(Component& c) {
    GameObject* go = c.gameObject_;
    if (go->activeInHierarchy_ && !c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    // Awake may have changed the switch or the object's activation: read them again.
    bool shouldRun = c.enabled_ && go->activeInHierarchy_;
    if (shouldRun && !c.enabledState_) {
        c.enabledState_ = true;
        for (HookList h : {HookList::FixedUpdate, HookList::Update, HookList::LateUpdate, HookList::ApplicationPause,
                           HookList::ApplicationQuit})
            if (c.hookMask_ & Bit(h)) Enrol(c, h);
        if (!c.started_ && (c.hookMask_ & kFrameHooks)) Enrol(c, HookList::Start);
        c.OnEnable();
    } else if (!shouldRun && c.enabledState_) {
        c.enabledState_ = false;
        for (int k = 0; k < static_cast<int>(HookList::Count); ++k) Withdraw(c, static_cast<HookList>(k));
        c.OnDisable();
    }
}

void World::OnActivationChanged(const std::vector<GameObject*>& changed, bool active) {
    // Parents before children, components in the order they were added. Hooks may change the
    // hierarchy; each component is refreshed against the state current at its turn.
    for (GameObject* go : changed) {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component& c = *go->components_[i];
            RefreshComponent(c);
            if (!active) StopComponent(c);
        }
    }
}

void World::StopComponent(Component& c) {
    coroutines_->StopAllOwnedBy(&c);
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->OnComponentStopped(c);
}

// --- Objects -----------------------------------------------------------------------------------

GameObject* World::CreateGameObject(const std::string& name) {
    return Attach(GameObject::CreateDetached(name), nullptr, nullptr);
}

GameObject* World::Attach(std::unique_ptr<GameObject> object, GameObject* parent, Scene* scene) {
    if (parent) return parent->AddChild(std::move(object));
    if (!scene) scene = activeScene_ ? activeScene_ : CreateScene("Untitled");
    GameObject* raw = object.get();
    if (raw->parent_ || raw->scene_) {
        Log::Error("World::Attach: '" + raw->name_ + "' is already in the hierarchy");
        return raw;
    }
    scene->roots_.push_back(std::move(object));
    raw->ForEachInHierarchy([&](GameObject& go) { go.scene_ = scene; });
    raw->transform_->Reparented();
    std::vector<GameObject*> changed;
    raw->SetActiveInHierarchyRecursive(true, changed);
    GameObject::NotifyActivation(changed);
    return raw;
}

void World::Destroy(Object* object) {
    if (!object || object->destroyQueued_) return;
    if (dynamic_cast<Transform*>(object)) {
        Log::Error("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject instead");
        return;
    }
    object->destroyQueued_ = true;
    destroyQueue_.push_back(object->GetInstanceId());
}

void World::FlushDestroyed() {
    // Hooks run here may queue more; keep going until the queue is empty.
    while (!destroyQueue_.empty()) {
        flushBatch_.swap(destroyQueue_);
        for (ObjectId id : flushBatch_)
            if (Object* object = Object::Resolve(id)) DestroyNow(object);
        flushBatch_.clear();
    }
}

void World::DestroyNow(Object* object) {
    if (auto* go = dynamic_cast<GameObject*>(object))
        DestroyGameObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(object))
        DestroyComponentNow(c);
}

void World::DestroyGameObjectNow(GameObject* go) {
    if (!go->parent_ && !go->scene_) {
        Log::Error("Destroy: '" + go->name_ + "' is detached; its owner frees it");
        return;
    }
    std::vector<GameObject*> subtree;
    go->ForEachInHierarchy([&](GameObject& o) { subtree.push_back(&o); });
    // Disable pass, parents first: flags first so OnDisable reads the object as inactive.
    for (GameObject* o : subtree) o->activeInHierarchy_ = false;
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            RefreshComponent(*o->components_[i]);
            StopComponent(*o->components_[i]);
        }
    // Destroy pass, parents first; the whole subtree still exists during every OnDestroy.
    for (GameObject* o : subtree)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.awoken_) c.OnDestroy();
            for (size_t k = 0; k < subsystems_.size(); ++k) subsystems_[k]->OnComponentDestroyed(c);
        }
    std::unique_ptr<GameObject> owned = go->DetachFromOwner();
    owned.reset();
}

void World::DestroyComponentNow(Component* c) {
    GameObject* go = c->gameObject_;
    if (c->enabledState_) {
        c->enabled_ = false;
        RefreshComponent(*c);
    }
    StopComponent(*c);
    if (c->awoken_) c->OnDestroy();
    for (size_t i = 0; i < subsystems_.size(); ++i) subsystems_[i]->OnComponentDestroyed(*c);
    for (int k = 0; k < static_cast<int>(HookList::Count); ++k) Withdraw(*c, static_cast<HookList>(k));
    auto it = std::find_if(go->components_.begin(), go->components_.end(),
                           [c](const auto& p) { return p.get() == c; });
    if (it != go->components_.end()) go->components_.erase(it);
}

void Destroy(Object* object) {
    if (World* world = World::Current()) world->Destroy(object);
}

// --- Scenes ------------------------------------------------------------------------------------

Scene* World::CreateScene(const std::string& name) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(name, nextSceneHandle_++)));
    Scene* scene = scenes_.back().get();
    if (!activeScene_) activeScene_ = scene;
    return scene;
}

void World::UnloadSceneNow(Scene* scene) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [scene](const auto& p) { return p.get() == scene; });
    if (it == scenes_.end()) return;
    // Roots in reverse, so each destruction leaves the earlier indices in place.
    while (!scene->roots_.empty()) DestroyGameObjectNow(scene->roots_.back().get());
    scene->loaded_ = false;
    it = std::find_if(scenes_.begin(), scenes_.end(), [scene](const auto& p) { return p.get() == scene; });
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    if (activeScene_ == scene) activeScene_ = scenes_.empty() ? nullptr : scenes_.front().get();
}

void World::SetActiveScene(Scene* scene) {
    for (const auto& s : scenes_)
        if (s.get() == scene) {
            activeScene_ = scene;
            return;
        }
    Log::Error("SetActiveScene: the scene is not loaded");
}

void World::KeepAcrossLoads(GameObject* object) {
    if (!object) return;
    GameObject* root = object;
    while (root->parent_) root = root->parent_;
    if (root->scene_ == keptScene_.get()) return;
    if (!root->scene_) {
        Log::Error("KeepAcrossLoads: '" + root->name_ + "' is detached; attach it first");
        return;
    }
    std::unique_ptr<GameObject> owned = root->DetachFromOwner();
    keptScene_->roots_.push_back(std::move(owned));
    root->ForEachInHierarchy([&](GameObject& go) { go.scene_ = keptScene_.get(); });
}

void World::QueueSceneOperation(std::function<void()> operation) { sceneOperations_.push_back(std::move(operation)); }

// --- Application events ------------------------------------------------------------------------

void World::SetApplicationPaused(bool paused) {
    List& list = lists_[static_cast<int>(HookList::ApplicationPause)];
    if (list.iterating == 0) CompactList(list);
    const size_t count = list.items.size();
    ++list.iterating;
    for (size_t i = 0; i < count; ++i)
        if (Component* c = list.items[i]) c->OnApplicationPause(paused);
    --list.iterating;
}

void World::Quit() {
    if (quit_) return;
    quit_ = true;
    List& list = lists_[static_cast<int>(HookList::ApplicationQuit)];
    if (list.iterating == 0) CompactList(list);
    const size_t count = list.items.size();
    ++list.iterating;
    for (size_t i = 0; i < count; ++i)
        if (Component* c = list.items[i]) c->OnApplicationQuit();
    --list.iterating;
}

// --- Modules -----------------------------------------------------------------------------------

void World::AddSubsystem(WorldSubsystem* subsystem) {
    if (std::find(subsystems_.begin(), subsystems_.end(), subsystem) == subsystems_.end())
        subsystems_.push_back(subsystem);
}

void World::RemoveSubsystem(WorldSubsystem* subsystem) { std::erase(subsystems_, subsystem); }

}  // namespace engine
