/*
 * Copies a GameObject tree in two passes and hands the result to the current World. CopyStructure
 * first builds the objects and components, recording original ids and component pairs; Clone then
 * copies the fields and redirects references through that map. Until Attach passes it to the
 * World, the copy is detached and owned by a unique_ptr, and PlaceAt sets its transform in that
 * state.
 */
#include "engine/content/ObjectCloner.h"

#include <utility>
#include <vector>

#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;

// Calls itself for the children with the same `map` and `pairs`, so both cover the whole tree when
// the outermost call returns.
std::unique_ptr<GameObject> CopyStructure(const GameObject& original, ReferenceMap& map, ComponentPairs& pairs) {
    auto copy = GameObject::CreateDetached(original.GetName());
    copy->SetTag(original.GetTag());
    copy->SetLayer(original.GetLayer());
    copy->SetActive(original.IsActiveSelf());
    const Transform* from = original.GetTransform();
    Transform* to = copy->GetTransform();
    to->SetLocalPositionAndRotation(from->GetLocalPosition(), from->GetLocalRotation());
    to->SetLocalScale(from->GetLocalScale());
    map[original.GetInstanceId().Value()] = copy.get();
    map[from->GetInstanceId().Value()] = to;

    for (size_t i = 0; i < original.GetComponentCount(); ++i) {
        const Component* component = original.GetComponentAt(i);
        // The copy already has its own Transform, filled in and mapped above; creating another
        // would duplicate it.
        if (component == from) continue;
        const Type* type = TypeRegistry::FindFor(*component);
        std::unique_ptr<Component> made = type ? type->CreateComponent() : nullptr;
        if (!made) {
            Log::Error("Instantiate: '" + original.GetName() + "' has a component of unregistered type " +
                       TypeRegistry::NameOf(std::type_index(typeid(*component))) +
                       "; the copy has none (register the type to copy it)");
            // Skipped components enter neither `map` nor `pairs`. Copied handles to them therefore
            // keep pointing at the original component.
            continue;
        }
        made->SetEnabled(component->IsEnabled());
        Component* added = copy->AddComponent(std::move(made));
        map[component->GetInstanceId().Value()] = added;
        pairs.emplace_back(component, added);
    }
    for (size_t i = 0; i < original.GetChildCount(); ++i)
        copy->AddChild(CopyStructure(*original.GetChild(i), map, pairs));
    return copy;
}

}  // namespace

std::unique_ptr<GameObject> ObjectCloner::Clone(const GameObject& original) {
    // Every object exists before any field is copied, so references can be remapped to any copy.
    ReferenceMap map;
    ComponentPairs pairs;
    std::unique_ptr<GameObject> copy = CopyStructure(original, map, pairs);
    for (const auto& [from, to] : pairs) {
        // Not null here, because only components whose type was found were added to `pairs`.
        const Type* type = TypeRegistry::FindFor(*from);
        void* object = type->ObjectOf(*to);
        type->CopyFields(object, type->ObjectOf(*from));
        // Must follow CopyFields: it looks up the original ids that the copy has just brought in,
        // and copying afterwards would overwrite the redirected handles.
        type->RemapReferences(object, map);
    }
    return copy;
}

GameObject* ObjectCloner::Attach(std::unique_ptr<GameObject> copy, GameObject* parent) {
    World* world = World::Current();
    if (!world) {
        Log::Error("Instantiate '" + copy->GetName() + "' with no world; create an engine::World first");
        // Returning here destroys the copy, which `copy` still owns.
        return nullptr;
    }
    return world->Attach(std::move(copy), parent, nullptr);
}

void ObjectCloner::PlaceAt(GameObject& root, Vector3 position, Quaternion rotation, const GameObject* parent) {
    Transform* t = root.GetTransform();
    if (!parent) {
        t->SetLocalPositionAndRotation(position, rotation);
        return;
    }
    const Transform* p = parent->GetTransform();
    // Converts world values to local ones. Under an unrotated, unscaled parent at (10, 0, 0),
    // position (12, 0, 0) becomes (2, 0, 0); if parent and request are both turned 90 degrees
    // about Y, the local rotation is identity. The scale is untouched.
    t->SetLocalPositionAndRotation(p->InverseTransformPoint(position), Quaternion::Inverse(p->GetRotation()) * rotation);
}

GameObject* Instantiate(const GameObject* original, GameObject* parent) {
    if (!original) {
        Log::Error("Instantiate: the original is null");
        return nullptr;
    }
    return ObjectCloner::Attach(ObjectCloner::Clone(*original), parent);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, GameObject* parent) {
    if (!original) {
        Log::Error("Instantiate: the original is null");
        return nullptr;
    }
    std::unique_ptr<GameObject> copy = ObjectCloner::Clone(*original);
    // Placed before attaching, so the World receives the copy already in position. Both calls need
    // the same parent, or the local values would be relative to the wrong one.
    ObjectCloner::PlaceAt(*copy, position, rotation, parent);
    return ObjectCloner::Attach(std::move(copy), parent);
}

}  // namespace engine
