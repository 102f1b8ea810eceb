/*
 * Loads and unloads scenes in the current world and tells registered listeners about each load
 * that succeeds. A request is checked at once, then queued on the world. The queued step does the
 * actual work and reports through the operation's state_, which the caller's copy shares. The
 * queries read the current world directly and give an empty result when there is none.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>

#include "engine/content/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/state/WorldLocal.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
struct Listener {
    int token;
    SceneManager::SceneLoadedListener callback;
};

std::vector<Listener>& Listeners() {
    static WorldLocal<std::vector<Listener>> listeners;
    return *listeners;
}

// One counter serves every registration, so a token is not handed out again after its listener is
// removed. The first is 1.
int g_nextToken = 1;

World* RequireWorld(const char* what, const std::string& name) {
    World* world = World::Current();
    if (!world) Log::Error(std::string("SceneManager::") + what + "('" + name + "'): no world exists");
    return world;
}
}  // namespace

SceneOperation SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    SceneOperation operation;
    World* world = RequireWorld("LoadScene", name);
    if (!world) return operation;
    // The name becomes part of a content path, so it is checked before the lookup. A refusal ends
    // the operation at once, with nothing queued and the loaded scenes untouched.
    if (!Resources::IsSafeName(name) || !Resources::Exists("Scenes/" + name)) {
        Log::Error("Scene '" + name + "' couldn't be loaded: there is no scene file 'Scenes/" + name +
                   ".json' in the content folder");
        operation.state_->done = true;
        return operation;
    }
    world->QueueSceneOperation([name, mode, operation] { CompleteLoad(name, mode, operation); });
    return operation;
}

// Runs from the world's queue. In Single mode the old scenes are already gone when the new file is
// read, so a failed load does not bring them back.
void SceneManager::CompleteLoad(const std::string& name, LoadSceneMode mode, const SceneOperation& operation) {
    World* world = World::Current();
    if (mode == LoadSceneMode::Single) {
        // Everything not kept across loads goes before the new scene's objects wake up.
        while (world->GetSceneCount() > 0) world->UnloadSceneNow(world->GetSceneAt(world->GetSceneCount() - 1));
    }
    Scene* scene = world->CreateScene(name);
    if (!Resources::InstantiateScene(name, *world, *scene)) {
        // The loader has reported what was wrong; an empty scene would only mislead.
        world->UnloadSceneNow(scene);
        operation.state_->done = true;
        return;
    }
    if (mode == LoadSceneMode::Single) world->SetActiveScene(scene);
    // Set before the listeners run, so one that looks at the operation finds it finished.
    operation.state_->done = true;
    operation.state_->succeeded = true;

    // Listeners may add or remove listeners; those added now hear the next load.
    std::vector<Listener> listeners = Listeners();
    for (const Listener& listener : listeners) {
        // Looks in the live list, not the copy. If listener 1 removes 2 and adds 4, then 3 is
        // still called but 2 and 4 are not.
        bool stillThere = std::any_of(Listeners().begin(), Listeners().end(),
                                      [&](const Listener& l) { return l.token == listener.token; });
        if (stillThere && scene->IsLoaded()) listener.callback(*scene, mode);
    }
}

SceneOperation SceneManager::UnloadScene(const std::string& name) {
    SceneOperation operation;
    World* world = RequireWorld("UnloadScene", name);
    if (!world) return operation;
    // Several scenes may share the name, and all of them go. Handles are kept rather than pointers
    // because a scene may be gone by the time the queue runs; its handle then matches nothing and
    // is skipped.
    std::vector<int> handles;
    for (size_t i = 0; i < world->GetSceneCount(); ++i)
        if (world->GetSceneAt(i)->GetName() == name) handles.push_back(world->GetSceneAt(i)->GetHandle());
    if (handles.empty()) {
        operation.state_->done = true;
        return operation;
    }
    world->QueueSceneOperation([handles, operation] {
        World* w = World::Current();
        for (int handle : handles) {
            // Searched afresh for each handle, since every unload changes the list being indexed.
            for (size_t i = 0; i < w->GetSceneCount(); ++i) {
                if (w->GetSceneAt(i)->GetHandle() == handle) {
                    w->UnloadSceneNow(w->GetSceneAt(i));
                    break;
                }
            }
        }
        operation.state_->done = true;
        operation.state_->succeeded = true;
    });
    return operation;
}

std::vector<Scene*> SceneManager::GetLoadedScenes() {
    std::vector<Scene*> out;
    if (World* world = World::Current())
        for (size_t i = 0; i < world->GetSceneCount(); ++i) out.push_back(world->GetSceneAt(i));
    return out;
}

size_t SceneManager::GetSceneCount() {
    World* world = World::Current();
    return world ? world->GetSceneCount() : 0;
}

Scene* SceneManager::GetSceneAt(size_t index) {
    World* world = World::Current();
    // An index past the end gives nullptr, as does having no world.
    return world && index < world->GetSceneCount() ? world->GetSceneAt(index) : nullptr;
}

Scene* SceneManager::GetActiveScene() {
    World* world = World::Current();
    return world ? world->GetActiveScene() : nullptr;
}

int SceneManager::AddSceneLoadedListener(SceneLoadedListener listener) {
    int token = g_nextToken++;
    Listeners().push_back({token, std::move(listener)});
    return token;
}

// A token that matches no listener changes nothing, so removing twice is harmless.
void SceneManager::RemoveSceneLoadedListener(int token) {
    std::erase_if(Listeners(), [token](const Listener& l) { return l.token == token; });
}

}  // namespace engine
