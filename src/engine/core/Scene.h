#pragma once
// A loaded scene: a name and its root objects, in order.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

class Scene {
public:
    const std::string& GetName() const { return name_; }
    /// Unique for the life of the process; two loads of one scene file have different handles.
    int GetHandle() const { return handle_; }
    /// False once the scene has been unloaded (pointers to it are not kept across frames).
    bool IsLoaded() const { return loaded_; }
    size_t GetRootCount() const { return roots_.size(); }
    GameObject* GetRoot(size_t index) const { return roots_[index].get(); }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class World;
    friend class GameObject;
    Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

    std::string name_;
    int handle_;
    bool loaded_ = true;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
