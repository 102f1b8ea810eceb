/*
 * Reuses copies of templates through a table from template address to pool. The static Spawn makes
 * the pool on demand and passes the request on; a PoolMember added to each new copy links back
 * weakly, so the static Despawn finds the pool from the object alone. A copy is either in use or
 * waiting on its pool's stack, and its waiting flag has to change along with the stack.
 */
#include "frame/SimplePool.h"

#include <string>
#include <utility>

#include "engine/state/WorldLocal.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

using engine::GameObject;
using engine::Handle;

SimplePool::Pool::Pool(std::shared_ptr<const engine::Template> objectTemplate, int initialQty)
    : objectTemplate(std::move(objectTemplate)) {
    // Reserves memory only and makes no copies; a negative quantity counts as 0, since cast to
    // size_t it would become a huge size.
    inactive.reserve(static_cast<size_t>(initialQty > 0 ? initialQty : 0));
}

GameObject* SimplePool::Pool::Spawn(engine::Vector3 pos, engine::Quaternion rot) {
    GameObject* obj = nullptr;
    while (!obj && !inactive.empty()) {
        Handle<GameObject> top = inactive.back();
        inactive.pop_back();
        // One destroyed while it waited (or in a world gone since) is dropped; the next one is tried.
        if (top && !top->IsDestroyQueued()) obj = top.Get();
    }
    if (!obj) {
        obj = objectTemplate->Instantiate(pos, rot);
        if (!obj) return nullptr;
        obj->SetName(objectTemplate->GetRoot().GetName() + " (" + std::to_string(nextId) + ")");
        ++nextId;
        // This relies on Init creating pools with make_shared: without an owning shared_ptr,
        // weak_from_this is empty and Despawn would destroy the copy.
        obj->AddComponent<PoolMember>()->myPool = weak_from_this();
    }
    if (PoolMember* member = obj->GetComponent<PoolMember>()) member->waiting = false;
    // A reused copy is still inactive here, so it becomes active at its new pose, not where it was
    // despawned.
    obj->GetTransform()->SetPositionAndRotation(pos, rot);
    obj->SetActive(true);
    return obj;
}

void SimplePool::Pool::Despawn(GameObject* obj) {
    PoolMember* member = obj->GetComponent<PoolMember>();
    if (member && member->waiting) {
        // Pushing it again would hand the same copy to two spawners.
        engine::Log::Warning("SimplePool.Despawn: '" + obj->GetName() +
                             "' is already back in its pool, so this second despawn is ignored; despawn a copy "
                             "once per spawn");
        return;
    }
    // Flag before deactivation, push after it: a despawn repeated during SetActive is ignored, and
    // a spawn during it can't take this copy yet.
    if (member) member->waiting = true;
    obj->SetActive(false);
    inactive.emplace_back(obj);
}

SimplePool::Table& SimplePool::Pools() {
    // The copies live in one world and die with it.
    static engine::WorldLocal<Table> pools;
    return *pools;
}

void SimplePool::Init(const std::shared_ptr<const engine::Template>& objectTemplate, int qty) {
    if (!objectTemplate) return;
    Table& pools = Pools();
    if (pools.contains(objectTemplate.get())) return;
    // The pool shares ownership of its template, so the address used as key can't pass to another
    // template while the entry exists.
    pools.emplace(objectTemplate.get(), std::make_shared<Pool>(objectTemplate, qty));
}

void SimplePool::Preload(const std::shared_ptr<const engine::Template>& objectTemplate, int qty) {
    Init(objectTemplate, qty);
    std::vector<Handle<GameObject>> copies;
    copies.reserve(static_cast<size_t>(qty > 0 ? qty : 0));
    // Spawns the whole batch before returning any; despawning inside this loop would hand out the
    // same copy each time. With 2 live copies waiting and qty 3, it reuses 2, makes 1 and ends
    // with 3 waiting.
    for (int i = 0; i < qty; ++i)
        copies.emplace_back(Spawn(objectTemplate, engine::Vector3(), engine::Quaternion::Identity()));
    for (const Handle<GameObject>& copy : copies)
        if (GameObject* live = copy.Get()) Despawn(live);
}

GameObject* SimplePool::Spawn(const std::shared_ptr<const engine::Template>& objectTemplate, engine::Vector3 pos,
                              engine::Quaternion rot) {
    if (!objectTemplate) {
        engine::Log::Error("SimplePool.Spawn: the template is missing; pass a loaded template");
        return nullptr;
    }
    Init(objectTemplate, DEFAULT_POOL_SIZE);
    // Held while it spawns: a hook of the new copy may Reset the table.
    std::shared_ptr<Pool> pool = Pools().at(objectTemplate.get());
    return pool->Spawn(pos, rot);
}

void SimplePool::Despawn(GameObject* obj) {
    if (!obj) {
        engine::Log::Error("SimplePool.Despawn: the object is null; nothing to return");
        return;
    }
    PoolMember* member = obj->GetComponent<PoolMember>();
    if (!member) {
        engine::Log::Info("Object '" + obj->GetName() + "' wasn't spawned from a pool. Destroying it instead.");
        engine::Destroy(obj);
        return;
    }
    std::shared_ptr<Pool> pool = member->myPool.lock();
    if (!pool) {
        engine::Log::Info("Object '" + obj->GetName() + "' came from a pool that was reset. Destroying it instead.");
        engine::Destroy(obj);
        return;
    }
    pool->Despawn(obj);
}

SimplePool::Pool* SimplePool::GetPool(const engine::Template* objectTemplate) {
    Table& pools = Pools();
    auto found = pools.find(objectTemplate);
    return found == pools.end() ? nullptr : found->second.get();
}

void SimplePool::Reset() { Pools().clear(); }
