#pragma once
// An object template: a tree of objects read from a JSON file under the content folder, kept as
// detached objects that never run a hook. Instantiating copies the tree (see ObjectCloner), so every
// reference inside a copy points into that copy.
//
// File form of an object:
//   {"name": "Gate", "tag": "Untagged", "layer": 0, "active": true,
//    "transform": {"position": [x, y, z], "rotation": [Euler degrees], "scale": [x, y, z]},
//    "components": [{"type": "TallGate", "enabled": true, "fields": {"calculation": "+10", ...}}],
//    "children": [ objects or instances ]}
// An instance of another template (also allowed as a file's top level):
//   {"instance": "Props/Panel", "name"?, "active"?, "transform"? (keys given replace the instance root's),
//    "overrides": [{"path": "Text", "type": "TextThing", "enabled"?, "fields": {...}}]}
// A reference field names a path from the file's root: {"ref": "Panel/Text"} ("" or "." is the root;
// a path through an instance uses the instance's name); the field's type picks the component there.

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Template {
public:
    Template(std::string name, std::unique_ptr<GameObject> root);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    /// Builds a template from JSON text; `file` names it in error lines. nullptr after one error line
    /// (through Log::Error) when the text is invalid. A component of an unknown type is left out, after an
    /// error line of its own, and the rest is built.
    static std::shared_ptr<Template> Parse(std::string name, std::string_view text, const std::string& file);

    /// The resource name it was loaded as ("Levels/Level03").
    const std::string& GetName() const { return name_; }
    /// The template's own objects: detached, never active, never to be changed or attached.
    const GameObject& GetRoot() const { return *root_; }

    /// A copy as the last child of `parent` (nullptr: a root of the active scene), keeping the template's
    /// local placement; its Awake/OnEnable run after every field is set, if the root is active.
    GameObject* Instantiate(GameObject* parent = nullptr) const;
    /// As above, placed at a world position and rotation.
    GameObject* Instantiate(Vector3 position, Quaternion rotation, GameObject* parent = nullptr) const;
    /// A detached copy, for callers that attach it themselves with World::Attach.
    std::unique_ptr<GameObject> InstantiateDetached() const;

private:
    std::string name_;
    std::unique_ptr<GameObject> root_;
};

}  // namespace engine
