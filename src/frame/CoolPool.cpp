#include "frame/CoolPool.h"

#include <algorithm>

#include "engine/content/ObjectCloner.h"
#include "engine/log/Log.h"

using engine::GameObject;
using engine::Handle;

namespace {

/// Gone for the pool's purposes: freed, or queued to be freed at this frame's end.
bool IsGone(const Handle<GameObject>& object) { return !object || object->IsDestroyQueued(); }

}  // namespace

void CoolPool::Init(const std::string& tag, const engine::Template* objectToPool, int size) {
    if (!objectToPool) {
        engine::Log::Error("CoolPool.Init('" + tag + "'): the template is missing; pass a loaded template");
        return;
    }
    InitWith(tag, size, [objectToPool] { return objectToPool->InstantiateDetached(); });
}

void CoolPool::Init(const std::string& tag, const GameObject* objectToPool, int size) {
    if (!objectToPool || objectToPool->IsDestroyQueued()) {
        engine::Log::Error("CoolPool.Init('" + tag + "'): the object to pool is " +
                           (objectToPool ? "being destroyed" : "missing") + "; pass a live object or a template");
        return;
    }
    InitWith(tag, size, [objectToPool] { return engine::ObjectCloner::Clone(*objectToPool); });
}

void CoolPool::InitWith(const std::string& tag, int size,
                        const std::function<std::unique_ptr<GameObject>()>& makeCopy) {
    auto [entry, added] = pooledDict.try_emplace(tag);
    std::vector<Handle<GameObject>>& list = entry->second;
    if (added) {
        list.reserve(static_cast<size_t>(std::max(size, 0)));
    } else {
        std::erase_if(list, IsGone);
        // A copy: OnDisable hooks may reach back into the pool.
        const std::vector<Handle<GameObject>> copies = list;
        for (const Handle<GameObject>& object : copies)
            if (GameObject* live = object.Get()) live->SetActive(false);
    }
    while (list.size() < static_cast<size_t>(std::max(size, 0))) {
        GameObject* copy = AddInactive(makeCopy());
        if (!copy) break;  // no world to put it in: the error line is already out
        list.emplace_back(copy);
    }
}

GameObject* CoolPool::AddInactive(std::unique_ptr<GameObject> copy) {
    // Instantiated as the template has it, then deactivated: a pooled copy has run its Awake (and
    // its enable/disable hooks once) before it is first spawned, as a freshly made object would.
    GameObject* attached = engine::ObjectCloner::Attach(std::move(copy), GetGameObject());
    if (attached) attached->SetActive(false);
    return attached;
}

GameObject* CoolPool::SpawnObject(const std::string& tag) {
    auto entry = pooledDict.find(tag);
    if (entry == pooledDict.end()) return nullptr;
    std::vector<Handle<GameObject>>& list = entry->second;
    std::erase_if(list, IsGone);
    for (size_t i = 0; i < list.size(); ++i) {
        if (!list[i]->IsActiveInHierarchy()) {
            // Held apart from the list, which the copy's OnEnable may grow.
            Handle<GameObject> taken = list[i];
            taken->SetActive(true);
            return taken.Get();
        }
    }
    if (list.empty()) {
        engine::Log::Error("CoolPool.Spawn('" + tag + "'): the list holds no object to copy; Init it with a size above 0");
        return nullptr;
    }
    GameObject* copy = engine::Instantiate(list.front().Get(), GetGameObject());
    if (!copy) return nullptr;
    copy->SetActive(true);
    // Looked up again: the copy's Awake/OnEnable may have cleared the pool meanwhile.
    if (auto again = pooledDict.find(tag); again != pooledDict.end()) again->second.emplace_back(copy);
    return copy;
}

void CoolPool::Despawn(const std::string& tag, GameObject* objectToDespawn, float delay) {
    if (!objectToDespawn || !pooledDict.contains(tag)) return;
    if (delay > 0) {
        StartSequence(IEDespawn(objectToDespawn, delay));
    } else {
        objectToDespawn->SetActive(false);
    }
}

engine::Coroutine CoolPool::IEDespawn(Handle<GameObject> target, float delay) {
    co_await engine::WaitSeconds(delay);
    if (GameObject* object = target.Get()) object->SetActive(false);
}

void CoolPool::Clear() {
    // Emptied first, so OnDisable hooks that reach back into the pool see it cleared.
    const auto lists = std::move(pooledDict);
    pooledDict.clear();
    for (const auto& [tag, list] : lists)
        for (const Handle<GameObject>& object : list)
            if (GameObject* live = object.Get()) live->SetActive(false);
}
