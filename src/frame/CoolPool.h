#pragma once
// The tagged object pool: named lists of copies kept (inactive) under the pool's own object and handed
// out again instead of instantiating and destroying.
//
//   CoolPool::Instance()->Init("Spark", sparkTemplate.get(), 10);
//   if (auto* spark = CoolPool::Instance()->Spawn<SparkEffect>("Spark")) spark->Play();
//   CoolPool::Instance()->Despawn("Spark", spark->GetGameObject(), 0.5f);
//
// Copies are made from an object template or from a live object (copied through the type registry,
// see engine/content/ObjectCloner.h). They are made inactive, so their Awake and OnEnable first run
// when they are spawned. The lists hold weak handles: a copy destroyed elsewhere simply drops out.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/content/Template.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "frame/Singleton.h"

class CoolPool : public Singleton<CoolPool> {
public:
    /// Tag → the pooled copies, in the order they were made.
    std::map<std::string, std::vector<engine::Handle<engine::GameObject>>> pooledDict;

    /// Makes the list of `tag` hold at least `size` copies of `objectToPool`, every one inactive (copies
    /// already there are deactivated, never removed). A null or doomed `objectToPool` is refused with an
    /// error line naming the tag, changing nothing.
    void Init(const std::string& tag, const engine::Template* objectToPool, int size);
    void Init(const std::string& tag, const engine::GameObject* objectToPool, int size);

    /// Activates and returns an inactive copy of `tag`'s list, growing the list by a copy of its first
    /// object when all are in use. Typed: T = GameObject gives the object, a component type gives that
    /// component of it (nullptr if it has none; the object is taken all the same). nullptr when `tag`
    /// has no list, or (with an error line) when its list holds no live object to copy.
    template <class T = engine::GameObject> T* Spawn(const std::string& tag);

    /// Deactivates `objectToDespawn` now, or (delay > 0) once `delay` seconds of game time have passed
    /// if it still exists then. Does nothing for a null object or a tag without a list; the object is
    /// not checked against the list.
    void Despawn(const std::string& tag, engine::GameObject* objectToDespawn, float delay = 0);

    /// Deactivates every pooled copy and forgets every list; the copies are not destroyed.
    void Clear();

    static void Reflect(engine::TypeInfo<CoolPool>&) {}

private:
    /// `makeCopy` gives a detached copy of the object to pool.
    void InitWith(const std::string& tag, int size, const std::function<std::unique_ptr<engine::GameObject>()>& makeCopy);
    engine::GameObject* SpawnObject(const std::string& tag);
    /// Puts a detached copy under the pool's object, inactive.
    engine::GameObject* AddInactive(std::unique_ptr<engine::GameObject> copy);
    engine::Coroutine IEDespawn(engine::Handle<engine::GameObject> target, float delay);
};

template <class T>
T* CoolPool::Spawn(const std::string& tag) {
    engine::GameObject* taken = SpawnObject(tag);
    if constexpr (std::is_same_v<T, engine::GameObject>) {
        return taken;
    } else {
        static_assert(std::is_base_of_v<engine::Component, T>, "Spawn<T>: T is GameObject or a component type");
        return taken ? taken->GetComponent<T>() : nullptr;
    }
}
