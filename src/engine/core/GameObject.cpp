/*
 * Builds and edits the object tree: each object owns its children and components, while parent,
 * scene and transform are plain pointers back into it. Changes to the tree follow one order: move
 * ownership, stamp the scene, tell the transform, then work out the active flags and only then let
 * the world run hooks. An object is active in the hierarchy when its own switch and its parent's
 * state are both on; the change is collected in a list that is handed to the world in one call.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

/// The list an activation change collects its objects in, kept between changes so that taking a gate
/// or a gem mid-run does not allocate. A change made from inside an activation hook finds it taken and
/// uses a list of its own.
thread_local std::vector<GameObject*> spareChanged;

// Swapping leaves the spare empty for a nested change, and clear() drops the old pointers but
// keeps the capacity that saves the allocation.
std::vector<GameObject*> TakeChangedList() {
    std::vector<GameObject*> list;
    list.swap(spareChanged);
    list.clear();
    return list;
}

void ReturnChangedList(std::vector<GameObject*>& list) {
    // The larger buffer wins. If a nested change returns room for 4 and the outer one then returns
    // room for 64, the 64 is kept and the 4 is freed with the caller's list.
    if (list.capacity() > spareChanged.capacity()) spareChanged.swap(list);
}

}  // namespace

GameObject::GameObject(std::string name) : name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform_ = transform.get();
    transform->gameObject_ = this;
    // The transform goes in first, so the destructor, which pops from the back, frees it after the
    // other components.
    components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
    // Children first, then components in reverse order of addition; no hooks run here (the world
    // ran OnDisable/OnDestroy before freeing).
    while (!children_.empty()) children_.pop_back();
    while (!components_.empty()) components_.pop_back();
}

GameObject* GameObject::Create(const std::string& name) {
    World* world = World::Current();
    if (!world) {
        Log::Error("GameObject::Create('" + name + "') called with no world; create an engine::World first");
        return nullptr;
    }
    return world->CreateGameObject(name);
}

std::unique_ptr<GameObject> GameObject::CreateDetached(const std::string& name) {
    return std::unique_ptr<GameObject>(new GameObject(name));
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("GameObject '" + name_ + "': layer " + std::to_string(layer) + " is outside 0..31; kept " +
                   std::to_string(layer_));
        return;
    }
    // Setting the same layer again returns here, so the listener hears of real changes only.
    if (layer == layer_) return;
    layer_ = layer;
    if (transform_ && transform_->listener_) transform_->listener_->OnTransformChanged(*transform_);
}

void GameObject::SetActiveInHierarchyRecursive(bool active, std::vector<GameObject*>& changed) {
    bool now = active && activeSelf_;
    // An unchanged object ends the walk for its whole subtree. Switching on a parent whose child
    // has its own switch off leaves that child, and everything below it, untouched and out of the
    // list.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Added before its children, so the list runs from parent to child.
    changed.push_back(this);
    for (auto& child : children_) child->SetActiveInHierarchyRecursive(now, changed);
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // A root counts as having an active parent once it is in a scene; without one, only the
    // object's own switch is recorded.
    bool parentActive = parent_ ? parent_->activeInHierarchy_ : scene_ != nullptr;
    // Flags first, hooks after: inside OnDisable the object already reads as inactive.
    std::vector<GameObject*> changed = TakeChangedList();
    SetActiveInHierarchyRecursive(parentActive, changed);
    NotifyActivation(changed);
    ReturnChangedList(changed);
}

void GameObject::NotifyActivation(const std::vector<GameObject*>& changed) {
    if (changed.empty() || !World::Current()) return;
    // Everything in one list changed in the same direction, so the first object's flag speaks for
    // all of them.
    World::Current()->OnActivationChanged(changed, changed.front()->activeInHierarchy_);
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    if (raw->parent_ || raw->scene_) {
        Log::Error("GameObject '" + raw->name_ + "' is already in the hierarchy; use SetParent to move it");
        return raw;
    }
    raw->parent_ = this;
    children_.push_back(std::move(child));
    // The whole subtree gets the scene before any hook can run and look at it.
    raw->ForEachInHierarchy([&](GameObject& go) { go.scene_ = scene_; });
    raw->transform_->Reparented();
    std::vector<GameObject*> changed = TakeChangedList();
    raw->SetActiveInHierarchyRecursive(activeInHierarchy_, changed);
    NotifyActivation(changed);
    ReturnChangedList(changed);
    return raw;
}

size_t GameObject::GetSiblingIndex() const {
    const auto& siblings = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this) return i;
    return 0;
}

std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
    auto& siblings = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& p) { return p.get() == this; });
    // Ownership must be taken out before the erase, which would otherwise destroy the object.
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings.erase(it);
    return self;
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // Walks up from the new parent, which also catches an object given itself. A loop would cut
    // the subtree off from the scene and leave it owning itself.
    for (GameObject* p = parent; p; p = p->parent_) {
        if (p == this) {
            Log::Error("GameObject '" + name_ + "' cannot become a child of its own descendant '" + parent->name_ + "'");
            return;
        }
    }
    if (!parent_ && !scene_) {
        Log::Error("GameObject '" + name_ + "' is detached; attach it with World::Attach instead of SetParent");
        return;
    }
    // Read before the move, while the old parent still determines these values.
    Vector3 worldPosition = transform_->GetPosition();
    Quaternion worldRotation = transform_->GetRotation();
    Vector3 worldScale = transform_->GetLossyScale();

    std::unique_ptr<GameObject> self = DetachFromOwner();
    Scene* newScene = parent ? parent->scene_ : scene_;
    if (parent)
        parent->children_.push_back(std::move(self));
    else
        scene_->roots_.push_back(std::move(self));
    parent_ = parent;
    if (newScene != scene_) ForEachInHierarchy([&](GameObject& go) { go.scene_ = newScene; });

    if (worldPositionStays) {
        Transform* pt = parent ? parent->transform_ : nullptr;
        Vector3 ps = pt ? pt->GetLossyScale() : Vector3::One();
        // World scale 6 under a parent of scale 2 gives local scale 3. A zero parent scale cannot
        // be divided out, so the world value is used as it is.
        auto safeDiv = [](float a, float b) { return b != 0 ? a / b : a; };
        transform_->localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        transform_->localRotation_ = pt ? (Quaternion::Inverse(pt->GetRotation()) * worldRotation).Normalized() : worldRotation;
        transform_->localPosition_ = pt ? pt->InverseTransformPoint(worldPosition) : worldPosition;
    }
    transform_->Reparented();

    std::vector<GameObject*> changed = TakeChangedList();
    SetActiveInHierarchyRecursive(parent ? parent->activeInHierarchy_ : scene_ != nullptr, changed);
    NotifyActivation(changed);
    ReturnChangedList(changed);
}

GameObject* GameObject::Find(const std::string& path) const {
    const GameObject* current = this;
    size_t start = 0;
    // Start may equal the size, so a trailing slash yields one last empty part. Empty parts are
    // skipped: "a//b/" finds the same object as "a/b", and an empty path returns this object.
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty()) {
            const GameObject* next = nullptr;
            for (const auto& child : current->children_)
                if (child->name_ == part) {
                    next = child.get();
                    break;
                }
            // No match makes this null, which ends the loop and is returned. Among children of the
            // same name the first wins, active or not.
            current = next;
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(current);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject_ = this;
    components_.push_back(std::move(component));
    // The owner is set and the component stored by now, so hooks run from here can already reach
    // the object.
    if (activeInHierarchy_ && World::Current()) World::Current()->RefreshComponent(*raw);
    return raw;
}

}  // namespace engine
