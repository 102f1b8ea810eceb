#pragma once
// Scenes by name: content files "Scenes/<Name>.json". Loads and unloads are asynchronous: they are
// queued and complete in the next frame's scene phase (never inside the call), so a frame's hooks
// always see a stable set of scenes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Scene;

enum class LoadSceneMode { Single, Additive };

/// Progress of a queued load or unload.
class SceneOperation {
public:
    bool IsDone() const { return state_ && state_->done; }
    /// Done and it did what was asked (false for a missing or invalid scene file).
    bool Succeeded() const { return state_ && state_->done && state_->succeeded; }

private:
    friend class SceneManager;
    struct State {
        bool done = false;
        bool succeeded = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class SceneManager {
public:
    using SceneLoadedListener = std::function<void(Scene& scene, LoadSceneMode mode)>;

    /// Queues a load of the scene file `name`. Single: when it completes every loaded scene, with every
    /// object not kept across loads, is gone first, and the new scene becomes the active one.
    /// Additive: the scene is added after the loaded ones. A name with no scene file is reported now
    /// and nothing is queued.
    static SceneOperation LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Queues the unload of every scene of that name loaded at the time of the call; nothing if none.
    static SceneOperation UnloadScene(const std::string& name);

    /// Loaded scenes, in load order (the keep-across-loads scene is not among them).
    static std::vector<Scene*> GetLoadedScenes();
    static size_t GetSceneCount();
    static Scene* GetSceneAt(size_t index);
    static Scene* GetActiveScene();

    /// Called after each load completes, once the new scene's objects have run Awake and OnEnable.
    /// Returns a token for RemoveSceneLoadedListener.
    static int AddSceneLoadedListener(SceneLoadedListener listener);
    static void RemoveSceneLoadedListener(int token);

private:
    static void CompleteLoad(const std::string& name, LoadSceneMode mode, const SceneOperation& operation);
};

}  // namespace engine
