#pragma once
// Copies of objects through the type registry: the subtree's objects, their registered fields and
// their transforms. References into the copied subtree point at the copies; references elsewhere
// stay as they were. Unregistered components cannot be copied (an error line names them).

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class ObjectCloner {
public:
    /// A detached copy of `original` and its subtree: no hooks have run, nothing is in a scene.
    static std::unique_ptr<GameObject> Clone(const GameObject& original);
    /// Puts a detached copy into the current world under `parent` (nullptr: a root of the active scene),
    /// then runs the hooks of what became active. nullptr (with an error line) without a world.
    static GameObject* Attach(std::unique_ptr<GameObject> copy, GameObject* parent);
    /// Sets a detached root's local placement so that it lands at a world pose under `parent`.
    static void PlaceAt(GameObject& root, Vector3 position, Quaternion rotation, const GameObject* parent);
};

/// Clones a live object (see ObjectCloner) as the last child of `parent`, or a root of the active
/// scene; Awake/OnEnable of the copies run after every field is set.
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr);
/// As above, placed at a world position and rotation.
GameObject* Instantiate(const GameObject* original, Vector3 position, Quaternion rotation, GameObject* parent = nullptr);

}  // namespace engine
