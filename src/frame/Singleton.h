#pragma once
// Base of the game's managers: exactly one live instance per type, reached through T::Instance(),
// found in the loaded scenes or made on first use, and gone for good once destroyed or quit.
//
//   class Profile : public Singleton<Profile> { ... };
//   if (Profile* profile = Profile::Instance()) profile->Coins(profile->Coins() + 5);
//
// Every read after the manager was destroyed, or after the application quit, logs a warning and
// returns nullptr: callers that can run during teardown (OnDisable unsubscribing from the bus) test
// the result and stop quietly.

#include <mutex>
#include <string>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/World.h"
#include "engine/state/WorldLocal.h"
#include "engine/log/Log.h"

template <class T>
class Singleton : public engine::Component {
public:
    /// The one live T, adopted from the loaded scenes or created (as "<T> (Singleton)", kept across
    /// scene loads, its Awake already run); nullptr, with a warning, once T shut down.
    static T* Instance();

    /// Marks T as shut down (also done when any T is destroyed). A manager with its own quit handling
    /// overrides this without calling it; its flag is then set when it is destroyed.
    void OnApplicationQuit() override { ShuttingDown() = true; }
    /// Derived managers that add their own OnDestroy call this one too.
    void OnDestroy() override { ShuttingDown() = true; }

protected:
    Singleton() = default;

private:
    // Per type T and per world: a new world (each test makes one) starts the type afresh, which a real
    // run never sees.
    struct TypeState {
        bool shuttingDown = false;
        engine::Handle<T> instance;
    };
    static TypeState& State() {
        static engine::WorldLocal<TypeState> state;
        return *state;
    }
    static bool& ShuttingDown() { return State().shuttingDown; }
    /// The bare class name ("Profile"), worked out once: Instance() is read every frame by some callers.
    static const std::string& TypeName() {
        static const std::string name = engine::TypeRegistry::NameOf(typeid(T));
        return name;
    }
    static std::recursive_mutex& Lock() {
        static std::recursive_mutex lock;
        return lock;
    }
};

template <class T>
T* Singleton<T>::Instance() {
    TypeState& state = State();
    if (state.shuttingDown) {
        engine::Log::Warning("[Singleton] Instance '" + TypeName() + "' already destroyed. Returning null.");
        return nullptr;
    }
    std::lock_guard lock(Lock());
    if (T* live = state.instance.Get()) return live;
    const std::string typeName = TypeName();
    engine::World* world = engine::World::Current();
    if (!world) {
        engine::Log::Error("[Singleton] Instance '" + typeName + "' asked for with no world; create the world first");
        return nullptr;
    }
    if (T* found = world->FindObjectOfType<T>()) {
        state.instance = found;
        return found;
    }
    // Built detached and registered before it is attached, so T's own Awake (which runs inside
    // Attach) already finds itself through Instance() instead of making a second one.
    auto object = engine::GameObject::CreateDetached(typeName + " (Singleton)");
    T* created = object->AddComponent<T>();
    state.instance = created;
    world->Attach(std::move(object), nullptr, world->GetKeptScene());
    return state.instance.Get();
}
