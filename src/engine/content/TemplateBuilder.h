#pragma once
// Builds detached object trees from template and scene JSON, for Template and Resources.
// Two passes: every object and component is created first (nested instances copied in), then
// fields and overrides are set, so a reference can name any object of the file, earlier or later.
// The first problem fails the build with one error line naming the file and the JSON path, except a
// component of an unknown type: that one gets its own error line and the object is built without it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/ReadContext.h"

namespace engine {

class Component;
class GameObject;
class Transform;
class Type;

class TemplateBuilder {
public:
    /// Deepest object tree a template or scene may build, the trees of nested instances counted in:
    /// copies, searches, transforms and destruction all walk the hierarchy recursively.
    static constexpr size_t MAX_OBJECT_DEPTH = 48;
    /// Most objects one template or scene may build, nested instances' objects counted in.
    static constexpr size_t MAX_OBJECTS = 20000;

    /// `file` names the source in error lines ("content/Levels/Level03.json").
    explicit TemplateBuilder(std::string file) : file_(std::move(file)) {}

    /// A template file: one object or instance. nullptr after its error line.
    std::unique_ptr<GameObject> BuildTemplate(const JsonValue& json);
    /// A scene file, {"objects": [...]}: one root per entry, in order; reference paths start with a
    /// root's name. False after its error line (and `roots` is left empty).
    bool BuildScene(const JsonValue& json, std::vector<std::unique_ptr<GameObject>>& roots);

private:
    struct PendingFields {
        Component* component;
        const Type* type;
        const JsonValue* fields;
        std::string pointer;
    };
    struct PendingOverride {
        GameObject* instance;
        std::string templateName;
        const JsonValue* entry;
        std::string pointer;
    };

    std::unique_ptr<GameObject> BuildNode(const JsonValue& json);
    std::unique_ptr<GameObject> BuildObject(const JsonValue& json);
    std::unique_ptr<GameObject> BuildInstance(const JsonValue& json);
    /// Adds objects about to be built to the count; false, after the failure, past MAX_OBJECTS.
    bool CountObjects(size_t more);
    bool ReadNodeSettings(const JsonValue& json, GameObject& object);
    bool ReadTransform(const JsonValue& json, Transform& transform);
    bool ReadComponent(const JsonValue& json, GameObject& object);
    bool ApplyOverride(const PendingOverride& pending);
    /// Second pass: fields of every component, then the instances' overrides.
    bool SetFields();
    /// Logs the failure once, unless a nested template's own load already did.
    void Report();

    std::string file_;
    ReadContext context_{true};
    bool reported_ = false;
    /// Levels of the object being built, the root being 1.
    size_t depth_ = 0;
    /// Objects built so far, nested instances' included.
    size_t objects_ = 0;
    std::vector<PendingFields> fields_;
    std::vector<PendingOverride> overrides_;
};

}  // namespace engine
