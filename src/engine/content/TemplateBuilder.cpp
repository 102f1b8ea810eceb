/*
 * Turns parsed template or scene JSON into detached GameObject trees. BuildNode recurses through
 * BuildObject and BuildInstance, which create objects at once but queue component fields and
 * instance overrides. The entry points then install context_.resolvePath over the finished tree
 * and let SetFields work through both queues. The queues hold raw pointers into the JSON and the
 * new objects, so both must outlive SetFields. A failing helper records the problem in context_
 * and returns false or nullptr, which unwinds to the entry point, where Report logs it. Counters,
 * queues and reported_ are not reset, so one builder serves one build.
 */
#include "engine/content/TemplateBuilder.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/FieldTraits.h"
#include "engine/content/ObjectCloner.h"
#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/content/TypeRegistry.h"
#include "engine/core/Transform.h"
#include "engine/log/Log.h"

namespace engine {

namespace {

struct TreeSize {
    /// Levels from the top object down, the top one counted.
    size_t height = 0;
    size_t objects = 0;
};

// Measures a tree by recursion. For a root with two leaf children, each leaf returns height 1 and
// 1 object, so the root ends with height 2 and 3 objects.
TreeSize SizeOf(const GameObject& object) {
    TreeSize size{0, 1};
    for (size_t i = 0; i < object.GetChildCount(); ++i) {
        const TreeSize child = SizeOf(*object.GetChild(i));
        size.height = std::max(size.height, child.height);
        size.objects += child.objects;
    }
    ++size.height;
    return size;
}

/// The object at a path below `root`: "" or "." is the root itself.
GameObject* FindBelow(GameObject& root, std::string_view path) {
    // An override that gives no "path" arrives here as an empty string and so targets the instance
    // root.
    if (path.empty() || path == ".") return &root;
    return root.Find(std::string(path));
}

}  // namespace

std::unique_ptr<GameObject> TemplateBuilder::BuildTemplate(const JsonValue& json) {
    std::unique_ptr<GameObject> root = BuildNode(json);
    if (root) {
        GameObject* r = root.get();
        // Must be set before SetFields, which reads references. Paths start below the root, so the
        // root's own name is not part of them.
        context_.resolvePath = [r](std::string_view path) { return FindBelow(*r, path); };
        if (SetFields()) return root;
    }
    Report();
    return nullptr;
}

bool TemplateBuilder::BuildScene(const JsonValue& json, std::vector<std::unique_ptr<GameObject>>& roots) {
    roots.clear();
    auto objects = json.find("objects");
    bool built = context_.CheckKeys(json, {"objects"});
    if (built && (objects == json.end() || !objects->is_array())) built = context_.Fail("expected {\"objects\": [...]}");
    if (built) {
        auto scope = context_.Enter("objects");
        for (size_t i = 0; i < objects->size() && built; ++i) {
            auto item = context_.Enter(i);
            std::unique_ptr<GameObject> root = BuildNode((*objects)[i]);
            built = root != nullptr;
            if (built) roots.push_back(std::move(root));
        }
    }
    if (built) {
        // "Canvas/Panel/Text": the first step names a root of the scene.
        context_.resolvePath = [&roots](std::string_view path) -> GameObject* {
            // For "Canvas/Panel/Text" slash is 6, first is "Canvas" and "Panel/Text" is searched
            // below that root. With no slash the whole path is the root's name.
            size_t slash = path.find('/');
            std::string_view first = path.substr(0, slash);
            // When two roots share a name the earlier one is taken. An empty path or "." has no
            // special meaning at this level and is compared like a name.
            for (const auto& root : roots)
                if (root->GetName() == first)
                    return slash == std::string_view::npos ? root.get() : FindBelow(*root, path.substr(slash + 1));
            return nullptr;
        };
        built = SetFields();
    }
    if (built) return true;
    roots.clear();
    Report();
    return false;
}

std::unique_ptr<GameObject> TemplateBuilder::BuildNode(const JsonValue& json) {
    if (!json.is_object()) {
        context_.Fail("expected an object or an instance");
        return nullptr;
    }
    // Tested before the increment: a node entered with depth_ 47 becomes level 48 and is built,
    // while one entered with 48 would be level 49 and fails.
    if (depth_ >= MAX_OBJECT_DEPTH) {
        context_.Fail("objects nested more than " + std::to_string(MAX_OBJECT_DEPTH) + " deep");
        return nullptr;
    }
    ++depth_;
    // Presence of the key alone picks the form; BuildInstance checks its value. depth_ includes
    // this node during the call, and failures return nullptr, so the decrement below runs for them
    // too.
    std::unique_ptr<GameObject> node = json.contains("instance") ? BuildInstance(json) : BuildObject(json);
    --depth_;
    return node;
}

std::unique_ptr<GameObject> TemplateBuilder::BuildObject(const JsonValue& json) {
    if (!context_.CheckKeys(json, {"name", "tag", "layer", "active", "transform", "components", "children"}))
        return nullptr;
    std::string name = "GameObject";
    if (auto it = json.find("name"); it != json.end()) {
        auto scope = context_.Enter("name");
        if (!FieldTraits<std::string>::Read(*it, name, context_)) return nullptr;
    }
    if (!CountObjects(1)) return nullptr;
    std::unique_ptr<GameObject> object = GameObject::CreateDetached(name);
    if (!ReadNodeSettings(json, *object)) return nullptr;
    if (auto it = json.find("tag"); it != json.end()) {
        auto scope = context_.Enter("tag");
        std::string tag;
        if (!FieldTraits<std::string>::Read(*it, tag, context_)) return nullptr;
        object->SetTag(tag);
    }
    if (auto it = json.find("layer"); it != json.end()) {
        auto scope = context_.Enter("layer");
        int32_t layer = 0;
        if (!FieldTraits<int32_t>::Read(*it, layer, context_)) return nullptr;
        if (layer < 0 || layer > 31) {
            context_.Fail("expected a layer number from 0 to 31");
            return nullptr;
        }
        object->SetLayer(layer);
    }
    if (auto it = json.find("components"); it != json.end()) {
        auto scope = context_.Enter("components");
        if (!it->is_array()) {
            context_.Fail("expected an array of components");
            return nullptr;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            auto item = context_.Enter(i);
            if (!ReadComponent((*it)[i], *object)) return nullptr;
        }
    }
    if (auto it = json.find("children"); it != json.end()) {
        auto scope = context_.Enter("children");
        if (!it->is_array()) {
            context_.Fail("expected an array of children");
            return nullptr;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            auto item = context_.Enter(i);
            std::unique_ptr<GameObject> child = BuildNode((*it)[i]);
            if (!child) return nullptr;
            // The child's whole subtree is complete by now. Moving the unique_ptr hands over
            // ownership without moving the object, so pointers queued for it stay valid.
            object->AddChild(std::move(child));
        }
    }
    return object;
}

// Copies a template's tree into this one and applies what the JSON gives on top: name, active and
// transform at once, overrides in the second pass. Call it only when json has an "instance" key,
// since the const operator[] below needs the key to exist.
std::unique_ptr<GameObject> TemplateBuilder::BuildInstance(const JsonValue& json) {
    if (!context_.CheckKeys(json, {"instance", "name", "active", "transform", "overrides"})) return nullptr;
    std::shared_ptr<const Template> nested;
    std::string name;
    {
        auto scope = context_.Enter("instance");
        if (!FieldTraits<std::string>::Read(json["instance"], name, context_)) return nullptr;
        Resources::LoadResult result;
        std::string detail;
        nested = Resources::LoadNestedTemplate(name, result, detail);
        switch (result) {
            case Resources::LoadResult::Loaded: break;
            case Resources::LoadResult::Missing: context_.Fail("template '" + name + "' not found"); return nullptr;
            case Resources::LoadResult::Rejected:
                context_.Fail("template name '" + name + "' rejected: " + detail);
                return nullptr;
            case Resources::LoadResult::Cyclic:
                context_.Fail("template '" + name + "' includes itself (" + detail + ")");
                return nullptr;
            case Resources::LoadResult::TooDeep:
                context_.Fail("templates nested more than " + std::to_string(Resources::MAX_TEMPLATE_NESTING) +
                              " deep (" + detail + ")");
                return nullptr;
            case Resources::LoadResult::Invalid:
                // Its own load logged the problem, with its file and path; one line is enough.
                context_.Fail("template '" + name + "' is invalid");
                reported_ = true;
                return nullptr;
        }
    }
    const TreeSize size = SizeOf(nested->GetRoot());
    // depth_ already counts the instance's root and so does height, hence the -1. At depth_ 46 a
    // template of height 3 reaches level 48 and fits; height 4 would reach 49 and fails.
    if (depth_ - 1 + size.height > MAX_OBJECT_DEPTH) {
        context_.Fail("template '" + name + "' here nests objects more than " + std::to_string(MAX_OBJECT_DEPTH) +
                      " deep");
        return nullptr;
    }
    // The whole copy is counted before cloning, so a template that does not fit costs no
    // allocation of its objects.
    if (!CountObjects(size.objects)) return nullptr;
    // The clone comes with the fields its own file set; later changes here touch the copy and
    // leave the shared template as it was.
    std::unique_ptr<GameObject> object = ObjectCloner::Clone(nested->GetRoot());
    if (auto it = json.find("name"); it != json.end()) {
        auto scope = context_.Enter("name");
        std::string rename;
        if (!FieldTraits<std::string>::Read(*it, rename, context_)) return nullptr;
        object->SetName(rename);
    }
    if (!ReadNodeSettings(json, *object)) return nullptr;
    if (auto it = json.find("overrides"); it != json.end()) {
        auto scope = context_.Enter("overrides");
        if (!it->is_array()) {
            context_.Fail("expected an array of overrides");
            return nullptr;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            auto item = context_.Enter(i);
            // The scopes that form the pointer are gone by the second pass, so its text is saved
            // here along with the entry.
            overrides_.push_back({object.get(), name, &(*it)[i], context_.Pointer()});
        }
    }
    return object;
}

bool TemplateBuilder::CountObjects(size_t more) {
    // With 19990 objects built, 10 more reach 20000 and pass; 11 more give 20001 and fail.
    objects_ += more;
    if (objects_ <= MAX_OBJECTS) return true;
    return context_.Fail("more than " + std::to_string(MAX_OBJECTS) + " objects, the most a file may build");
}

// Shared by plain objects and instances. An absent key leaves the object as it is, which for an
// instance means the template's value.
bool TemplateBuilder::ReadNodeSettings(const JsonValue& json, GameObject& object) {
    if (auto it = json.find("active"); it != json.end()) {
        auto scope = context_.Enter("active");
        bool active = true;
        if (!FieldTraits<bool>::Read(*it, active, context_)) return false;
        object.SetActive(active);
    }
    if (auto it = json.find("transform"); it != json.end()) {
        auto scope = context_.Enter("transform");
        if (!ReadTransform(*it, *object.GetTransform())) return false;
    }
    return true;
}

bool TemplateBuilder::ReadTransform(const JsonValue& json, Transform& transform) {
    if (!json.is_object()) return context_.Fail("expected {\"position\": .., \"rotation\": .., \"scale\": ..}");
    if (!context_.CheckKeys(json, {"position", "rotation", "scale"})) return false;
    // Keys that are absent keep the current value (an instance's transform replaces only what it names).
    Vector3 position = transform.GetLocalPosition();
    Quaternion rotation = transform.GetLocalRotation();
    Vector3 scale = transform.GetLocalScale();
    if (auto it = json.find("position"); it != json.end()) {
        auto scope = context_.Enter("position");
        if (!FieldTraits<Vector3>::Read(*it, position, context_)) return false;
    }
    if (auto it = json.find("rotation"); it != json.end()) {
        auto scope = context_.Enter("rotation");
        if (!FieldTraits<Quaternion>::Read(*it, rotation, context_)) return false;
    }
    if (auto it = json.find("scale"); it != json.end()) {
        auto scope = context_.Enter("scale");
        if (!FieldTraits<Vector3>::Read(*it, scale, context_)) return false;
    }
    // Written only after all given keys have parsed, so a bad scale does not leave a new position
    // behind.
    transform.SetLocalPositionAndRotation(position, rotation);
    transform.SetLocalScale(scale);
    return true;
}

// Creates the component now and queues its fields. True does not imply that one was added: an
// unknown type is skipped and still counts as success.
bool TemplateBuilder::ReadComponent(const JsonValue& json, GameObject& object) {
    if (!json.is_object()) return context_.Fail("expected {\"type\": name, \"fields\": {...}}");
    if (!context_.CheckKeys(json, {"type", "enabled", "fields"})) return false;
    const Type* type = nullptr;
    {
        auto scope = context_.Enter("type");
        auto it = json.find("type");
        if (it == json.end() || !it->is_string()) return context_.Fail("expected a component type name");
        const std::string& name = it->get_ref<const std::string&>();
        type = TypeRegistry::Find(name);
        if (!type || !type->IsComponent()) {
            // Content made for a newer build, or a misspelt type: the rest of the object and the file are
            // still worth playing, so this one is reported and left out rather than failing the whole load.
            Log::Error(file_ + ": " + context_.Pointer() + ": unknown component type '" + name +
                       "' (is it registered with TypeRegistry?); the object '" + object.GetName() +
                       "' is built without it");
            return true;
        }
    }
    std::unique_ptr<Component> component = type->CreateComponent();
    if (!component) return context_.Fail(type->GetName() + " is abstract and cannot be placed on an object");
    if (auto it = json.find("enabled"); it != json.end()) {
        auto scope = context_.Enter("enabled");
        bool enabled = true;
        if (!FieldTraits<bool>::Read(*it, enabled, context_)) return false;
        component->SetEnabled(enabled);
    }
    Component* added = object.AddComponent(std::move(component));
    if (auto it = json.find("fields"); it != json.end()) {
        auto scope = context_.Enter("fields");
        // A component without "fields" queues nothing and keeps the values it was created with.
        fields_.push_back({added, type, &*it, context_.Pointer()});
    }
    return true;
}

bool TemplateBuilder::SetFields() {
    for (const PendingFields& pending : fields_) {
        // Puts the context back at the place noted in the first pass, so an error names the entry
        // at fault.
        context_.SetPointer(pending.pointer);
        if (!pending.type->ReadFields(pending.type->ObjectOf(*pending.component), *pending.fields, context_))
            return false;
    }
    // Overrides run in the order they were queued, so if two set the same field the later one
    // stands.
    for (const PendingOverride& pending : overrides_) {
        context_.SetPointer(pending.pointer);
        if (!ApplyOverride(pending)) return false;
    }
    return true;
}

// Finds one component inside an instance's copy and changes it there. Unlike ReadComponent, it
// fails the build for an unknown type, and also when the object has no such component.
bool TemplateBuilder::ApplyOverride(const PendingOverride& pending) {
    const JsonValue& json = *pending.entry;
    if (!json.is_object()) return context_.Fail("expected {\"path\": .., \"type\": .., \"fields\": {...}}");
    if (!context_.CheckKeys(json, {"path", "type", "enabled", "fields"})) return false;
    std::string path;
    if (auto it = json.find("path"); it != json.end()) {
        auto scope = context_.Enter("path");
        if (!FieldTraits<std::string>::Read(*it, path, context_)) return false;
    }
    // The search starts at the instance's root, so the path is relative to it and not to the
    // file's root.
    GameObject* object = FindBelow(*pending.instance, path);
    if (!object) {
        auto scope = context_.Enter("path");
        return context_.Fail("no object at '" + path + "' in instance of '" + pending.templateName + "'");
    }
    const Type* type = nullptr;
    {
        auto scope = context_.Enter("type");
        auto it = json.find("type");
        if (it == json.end() || !it->is_string()) return context_.Fail("expected a component type name");
        type = TypeRegistry::Find(it->get_ref<const std::string&>());
        if (!type || !type->IsComponent())
            return context_.Fail("unknown component type '" + it->get<std::string>() + "'");
    }
    Component* component = nullptr;
    // Stops at the first match, so with two components of the type on one object the first is
    // changed.
    for (size_t i = 0; i < object->GetComponentCount() && !component; ++i) {
        Component* candidate = object->GetComponentAt(i);
        // Compares the exact runtime type: a component of a derived class does not match its
        // base's name, and ObjectOf gets the type it requires.
        if (std::type_index(typeid(*candidate)) == type->GetTypeIndex()) component = candidate;
    }
    if (!component) {
        auto scope = context_.Enter("type");
        return context_.Fail("no " + type->GetName() + " component on '" + path + "' in instance of '" +
                             pending.templateName + "'");
    }
    if (auto it = json.find("enabled"); it != json.end()) {
        auto scope = context_.Enter("enabled");
        bool enabled = true;
        if (!FieldTraits<bool>::Read(*it, enabled, context_)) return false;
        component->SetEnabled(enabled);
    }
    if (auto it = json.find("fields"); it != json.end()) {
        auto scope = context_.Enter("fields");
        // Only the given fields change; the rest keep the template's values. The type's checks
        // then run on the combined result.
        if (!type->ReadFields(type->ObjectOf(*component), *it, context_)) return false;
    }
    return true;
}

void TemplateBuilder::Report() {
    if (reported_) return;
    reported_ = true;
    // The fallback text covers a failure that left no message in context_.
    Log::Error(file_ + ": " + (context_.Failed() ? context_.Error() : std::string("invalid content")));
}

}  // namespace engine
