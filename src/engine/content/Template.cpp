/*
 * Wraps a tree of detached objects built once from JSON and hands out copies of it. Parsing yields
 * a template only if the builder returns a root; each instantiation clones the tree and works on
 * the clone, so the stored objects stay detached.
 */
#include "engine/content/Template.h"

#include "engine/content/Json.h"
#include "engine/content/ObjectCloner.h"
#include "engine/content/TemplateBuilder.h"
#include "engine/log/Log.h"

namespace engine {

Template::Template(std::string name, std::unique_ptr<GameObject> root) : name_(std::move(name)), root_(std::move(root)) {}

Template::~Template() = default;

std::shared_ptr<Template> Template::Parse(std::string name, std::string_view text, const std::string& file) {
    JsonValue json;
    std::string error;
    if (!Json::ParseObject(text, json, &error)) {
        Log::Error(file + ": " + error);
        return nullptr;
    }
    std::unique_ptr<GameObject> root = TemplateBuilder(file).BuildTemplate(json);
    if (!root) return nullptr;
    return std::make_shared<Template>(std::move(name), std::move(root));
}

GameObject* Template::Instantiate(GameObject* parent) const {
    return ObjectCloner::Attach(InstantiateDetached(), parent);
}

GameObject* Template::Instantiate(Vector3 position, Quaternion rotation, GameObject* parent) const {
    std::unique_ptr<GameObject> copy = InstantiateDetached();
    // Placed before attaching, so the hooks that Attach runs already see the final pose.
    ObjectCloner::PlaceAt(*copy, position, rotation, parent);
    return ObjectCloner::Attach(std::move(copy), parent);
}

std::unique_ptr<GameObject> Template::InstantiateDetached() const { return ObjectCloner::Clone(*root_); }

}  // namespace engine
