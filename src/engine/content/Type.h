#pragma once
// Runtime description of a registered type: a component or a plain record, its serialised fields in
// declaration order and its content-bound methods. Built once by TypeInfo<T> (see TypeRegistry.h).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/content/FieldInfo.h"

namespace engine {

class Component;

/// Argument of a content-bound method: none, an int, a float or a string.
using MethodArg = std::variant<std::monostate, int, float, std::string>;

/// A method content can call by name: `void()`, `void(int)`, `void(float)` or `void(const std::string&)`.
struct MethodInfo {
    std::string name;
    /// MethodArg alternative the method takes (0: no argument).
    size_t argumentIndex = 0;
    /// Calls the method on an object of the declaring type (as Type::ObjectOf gives it).
    std::function<void(void* object, const MethodArg& argument)> call;
};

class Type {
public:
    virtual ~Type() = default;
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    /// The name content files use ("GateThing"), unique in the registry.
    const std::string& GetName() const { return name_; }
    std::type_index GetTypeIndex() const { return typeIndex_; }
    bool IsComponent() const { return isComponent_; }

    const std::vector<std::unique_ptr<FieldInfo>>& GetFields() const { return fields_; }
    const FieldInfo* FindField(std::string_view name) const;
    const std::vector<MethodInfo>& GetMethods() const { return methods_; }
    const MethodInfo* FindMethod(std::string_view name) const;

    /// A new component of this type with its hook mask set, not yet on an object (nullptr for records
    /// and abstract components).
    std::unique_ptr<Component> CreateComponent() const;
    /// A new default-constructed record (nullptr for components).
    std::shared_ptr<void> CreateRecord() const;
    /// The component as the object pointer FieldInfo and MethodInfo take; it must be of this type.
    void* ObjectOf(Component& component) const { return fromComponent_(&component); }
    const void* ObjectOf(const Component& component) const {
        return fromComponent_(const_cast<Component*>(&component));
    }

    /// Calls a content-bound method. A method without argument ignores `argument`; one with an argument
    /// needs a matching one. False (with an error line) when there is no such method or the argument does not fit.
    bool Invoke(Component& component, std::string_view method, const MethodArg& argument = {}) const;

    /// Sets fields from a JSON object, by key; missing keys leave fields as they are, unknown keys are
    /// errors in a strict context and skipped otherwise. False after the first failure (recorded in context).
    bool ReadFields(void* object, const JsonValue& fields, ReadContext& context) const;
    /// Every field, keys in declaration order.
    JsonValue WriteFields(const void* object) const;
    void CopyFields(void* destination, const void* source) const;
    void RemapReferences(void* object, const ReferenceMap& map) const;

protected:
    Type(std::string name, std::type_index typeIndex) : name_(std::move(name)), typeIndex_(typeIndex) {}

    void AddField(std::unique_ptr<FieldInfo> field);
    void AddMethod(MethodInfo method);
    /// A check ReadFields runs once the fields are read: what is wrong with the object, or empty.
    void AddCheck(std::function<std::string(const void* object)> check) { checks_.push_back(std::move(check)); }
    std::vector<std::unique_ptr<FieldInfo>> TakeFields() { return std::move(fields_); }

    bool isComponent_ = false;
    std::function<std::unique_ptr<Component>()> createComponent_;
    std::function<std::shared_ptr<void>()> createRecord_;
    void* (*fromComponent_)(Component*) = [](Component*) -> void* { return nullptr; };

private:
    std::string name_;
    std::type_index typeIndex_;
    std::vector<std::unique_ptr<FieldInfo>> fields_;
    std::vector<MethodInfo> methods_;
    std::vector<std::function<std::string(const void* object)>> checks_;
};

}  // namespace engine
