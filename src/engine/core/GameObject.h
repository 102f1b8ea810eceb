#pragma once
// A node of the scene graph: name, tag, layer, activation, parent and ordered children, components.
// The world owns scenes, a scene its root objects, an object its children and components.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {

class Scene;
class Transform;

class GameObject final : public Object {
public:
    /// A new active root object in the world's active scene (the world must exist).
    static GameObject* Create(const std::string& name = "GameObject");
    /// A new object in no scene: inactive in the hierarchy (no hooks run) until attached with
    /// World::Attach. Templates are built this way, then attached in one go.
    static std::unique_ptr<GameObject> CreateDetached(const std::string& name = "GameObject");
    ~GameObject() override;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& GetTag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    /// Layer number, 0 to 31.
    int GetLayer() const { return layer_; }
    void SetLayer(int layer);

    bool IsActiveSelf() const { return activeSelf_; }
    /// Active itself, with every ancestor active, and in a loaded scene.
    bool IsActiveInHierarchy() const { return activeInHierarchy_; }
    /// Activating runs Awake/OnEnable below it (parents first); deactivating runs OnDisable (parents first)
    /// and stops the timed sequences of its components.
    void SetActive(bool active);

    Transform* GetTransform() const { return transform_; }
    GameObject* GetParent() const { return parent_; }
    size_t GetChildCount() const { return children_.size(); }
    GameObject* GetChild(size_t index) const { return children_[index].get(); }
    /// Index among the parent's children (or the scene's roots).
    size_t GetSiblingIndex() const;
    /// Moves this object under `parent` (nullptr: a root of its scene), as the last child.
    /// With worldPositionStays the world position, rotation and scale are kept.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    /// Adds a detached object (and its subtree) as the last child; if this object is active in the
    /// hierarchy, the new subtree's Awake/OnEnable hooks run before the call returns.
    GameObject* AddChild(std::unique_ptr<GameObject> child);
    /// The descendant at a "/"-separated path of child names ("Panel/Text"); nullptr if none.
    GameObject* Find(const std::string& path) const;
    /// The scene this object is in, or nullptr for a detached object.
    Scene* GetScene() const { return scene_; }

    /// Adds a component; on an object active in the hierarchy its Awake and OnEnable run before the call returns.
    template <class T> T* AddComponent();
    /// Adds a component made elsewhere (by the type registry, which set its hook mask); same hooks as above.
    Component* AddComponent(std::unique_ptr<Component> component);
    size_t GetComponentCount() const { return components_.size(); }
    Component* GetComponentAt(size_t index) const { return components_[index].get(); }

    /// First component of type T on this object (enabled or not).
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    /// First T on this object or a descendant, depth first, the object itself first;
    /// only objects active in the hierarchy unless includeInactive.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    /// First T on this object or the nearest ancestor that has one.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;

    /// Calls f on this object and every descendant, depth first, the object itself first.
    template <class F> void ForEachInHierarchy(F&& f, bool includeInactive = true);

private:
    friend class World;
    friend class Scene;
    explicit GameObject(std::string name);
    void SetActiveInHierarchyRecursive(bool active, std::vector<GameObject*>& changed);
    std::unique_ptr<GameObject> DetachFromOwner();
    static void NotifyActivation(const std::vector<GameObject*>& changed);

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    Transform* transform_ = nullptr;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent<T> needs a Component type");
    auto component = std::make_unique<T>();
    T* raw = component.get();
    static_cast<Component*>(raw)->hookMask_ = Component::HookMaskOf<T>();
    AddComponent(std::unique_ptr<Component>(std::move(component)));
    return raw;
}

template <class T>
T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    const_cast<GameObject*>(this)->ForEachInHierarchy(
        [&](GameObject& go) {
            for (const auto& c : go.components_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        },
        includeInactive);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
    for (const GameObject* go = this; go; go = go->parent_) {
        if (!includeInactive && !go->activeInHierarchy_) continue;
        if (T* t = go->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class F>
void GameObject::ForEachInHierarchy(F&& f, bool includeInactive) {
    if (!includeInactive && !activeInHierarchy_) return;
    f(*this);
    // By index: f may add children, which are then visited too.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEachInHierarchy(f, includeInactive);
}

// Component's lookups, here because they need the complete GameObject.

template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return gameObject_->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
