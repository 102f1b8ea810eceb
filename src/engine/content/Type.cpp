/*
 * Implements what a reflected type offers at run time: name lookup of fields and methods,
 * creation, checked method calls, and field reading, writing and copying. The registered FieldInfo
 * and MethodInfo entries do the typed work on a void* object, so for a component the pointer must
 * come from ObjectOf. AddField and AddMethod fill the lists that the other methods walk.
 */
#include "engine/content/Type.h"

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/log/Log.h"

namespace engine {

namespace {
// The numbers follow the order of alternatives in MethodArg, so a change there must be made here
// too.
const char* ArgumentName(size_t index) {
    switch (index) {
        case 1: return "an int";
        case 2: return "a float";
        case 3: return "a string";
        default: return "no argument";
    }
}
}  // namespace

const FieldInfo* Type::FindField(std::string_view name) const {
    for (const auto& field : fields_)
        if (field->GetName() == name) return field.get();
    return nullptr;
}

const MethodInfo* Type::FindMethod(std::string_view name) const {
    for (const auto& method : methods_)
        if (method.name == name) return &method;
    return nullptr;
}

std::unique_ptr<Component> Type::CreateComponent() const {
    return createComponent_ ? createComponent_() : nullptr;
}

std::shared_ptr<void> Type::CreateRecord() const { return createRecord_ ? createRecord_() : nullptr; }

bool Type::Invoke(Component& component, std::string_view method, const MethodArg& argument) const {
    const MethodInfo* info = FindMethod(method);
    if (!info) {
        Log::Error("Invoke: " + name_ + " on '" + component.GetName() + "' has no method '" + std::string(method) +
                   "'; declare it with Method() in " + name_ + "::Reflect");
        return false;
    }
    // Index 0 takes any argument and ignores it. Otherwise nothing is converted: a method taking
    // an int (1) called with a float (2) is refused.
    if (info->argumentIndex != 0 && info->argumentIndex != argument.index()) {
        Log::Error("Invoke: " + name_ + "::" + info->name + " takes " + ArgumentName(info->argumentIndex) +
                   " but was called with " + ArgumentName(argument.index()));
        return false;
    }
    info->call(ObjectOf(component), argument);
    return true;
}

bool Type::ReadFields(void* object, const JsonValue& fields, ReadContext& context) const {
    if (!fields.is_object()) return context.Fail("expected an object of fields");
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        auto scope = context.Enter(it.key());
        const FieldInfo* field = FindField(it.key());
        if (!field) {
            if (context.IsStrict()) return context.Fail("unknown field '" + it.key() + "' of " + name_);
            continue;
        }
        // Fields are set one by one, so those read before a failure keep their new values.
        if (!field->Read(object, it.value(), context)) return false;
    }
    // Checks run after all keys, so they may compare fields with each other, including fields this
    // JSON did not name.
    for (const auto& check : checks_)
        if (std::string problem = check(object); !problem.empty()) return context.Fail(problem);
    return true;
}

JsonValue Type::WriteFields(const void* object) const {
    JsonValue out = JsonValue::object();
    for (const auto& field : fields_) out[field->GetName()] = field->Write(object);
    return out;
}

void Type::CopyFields(void* destination, const void* source) const {
    for (const auto& field : fields_) field->Copy(destination, source);
}

void Type::RemapReferences(void* object, const ReferenceMap& map) const {
    for (const auto& field : fields_) field->RemapReferences(object, map);
}

void Type::AddField(std::unique_ptr<FieldInfo> field) {
    // The first declaration wins, which keeps names unique for FindField and for the keys of
    // WriteFields.
    if (FindField(field->GetName())) {
        Log::Error("Reflect of " + name_ + ": field '" + field->GetName() + "' is declared twice; the second is ignored");
        return;
    }
    fields_.push_back(std::move(field));
}

void Type::AddMethod(MethodInfo method) {
    if (FindMethod(method.name)) {
        Log::Error("Reflect of " + name_ + ": method '" + method.name + "' is declared twice; the second is ignored");
        return;
    }
    methods_.push_back(std::move(method));
}

}  // namespace engine
