#pragma once
// Base of every behaviour attached to a GameObject, with the engine's lifecycle hooks.
//
// Hooks are public virtual functions; override them in the public section of the derived class
// (the engine takes their address at compile time to enrol the component only in the frame lists
// whose hook it overrides, so an object without Update costs nothing per frame).
//
// When each hook runs, and what exists then:
//   Awake                 once, when the component's object is first active in the hierarchy (at
//                         AddComponent on an active object, at instantiation, or at first activation),
//                         even if the component itself is disabled. Other components on the object exist.
//   OnEnable / OnDisable  each time the component becomes (or stops being) enabled on an active object;
//                         OnEnable follows Awake directly. Parents are handled before their children.
//   Start                 once, in the frame's first-frame phase after the first OnEnable, before the
//                         first Update / FixedUpdate / LateUpdate; only while enabled.
//   FixedUpdate           every fixed step (0.02 s of game time), before the physics step.
//   Update, LateUpdate    every frame; LateUpdate after every Update, tween and timed sequence.
//   OnTriggerEnter        once per trigger contact, after the physics step.
//   OnApplicationPause    with true when the application loses focus or is minimised, false on return.
//   OnApplicationQuit     once, before everything is destroyed at exit.
//   OnDestroy             once, at the destroy phase, if Awake ran; every object of the subtree still exists.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"

namespace engine {

class Collider;
class GameObject;
class Transform;

/// Frame lists a component can be enrolled in.
enum class HookList : uint8_t { Start, FixedUpdate, Update, LateUpdate, ApplicationPause, ApplicationQuit, Count };

class Component : public Object {
public:
    ~Component() override;

    GameObject* GetGameObject() const { return gameObject_; }
    Transform* GetTransform() const;
    /// The object's name (components have none of their own).
    const std::string& GetName() const;
    const std::string& GetTag() const;
    bool CompareTag(const std::string& tag) const;

    /// The component's own switch; a disabled component gets no per-frame hooks.
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy (OnEnable has run, OnDisable has not).
    bool IsActiveAndEnabled() const { return enabledState_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    /// Starts a timed sequence on this component (see Coroutine.h); refused if the object is inactive.
    CoroutineHandle StartSequence(Coroutine sequence);
    void StopSequence(CoroutineHandle handle);
    /// Stops every sequence started on this component.
    void StopAllSequences();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

    /// Bit mask of HookList values whose hooks T overrides.
    template <class T> static constexpr uint32_t HookMaskOf();
    /// Stamps T's hook mask on a T made outside AddComponent<T> (the type registry's factories).
    template <class T> static void SetHookMask(T& c) { static_cast<Component&>(c).hookMask_ = HookMaskOf<T>(); }

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class World;

    GameObject* gameObject_ = nullptr;
    uint32_t hookMask_ = 0;
    int32_t listSlots_[static_cast<int>(HookList::Count)] = {-1, -1, -1, -1, -1, -1};
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;
};

template <class T>
constexpr uint32_t Component::HookMaskOf() {
    using Plain = void (Component::*)();
    uint32_t mask = 0;
    auto bit = [](HookList h) { return 1u << static_cast<uint32_t>(h); };
    if constexpr (!std::is_same_v<decltype(&T::Start), Plain>) mask |= bit(HookList::Start);
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), Plain>) mask |= bit(HookList::FixedUpdate);
    if constexpr (!std::is_same_v<decltype(&T::Update), Plain>) mask |= bit(HookList::Update);
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), Plain>) mask |= bit(HookList::LateUpdate);
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationPause), void (Component::*)(bool)>)
        mask |= bit(HookList::ApplicationPause);
    if constexpr (!std::is_same_v<decltype(&T::OnApplicationQuit), Plain>) mask |= bit(HookList::ApplicationQuit);
    return mask;
}

}  // namespace engine

// The member templates above are defined at the end of GameObject.h, where GameObject is complete.
#include "engine/core/GameObject.h"
