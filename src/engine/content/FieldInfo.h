#pragma once
// One serialised field of a reflected type, type-erased: the object pointer passed in points at the
// type the field was declared on (Type::ObjectOf turns a Component into it).

#include <string>

#include "engine/content/ReadContext.h"

namespace engine {

class FieldInfo {
public:
    explicit FieldInfo(std::string name) : name_(std::move(name)) {}
    virtual ~FieldInfo() = default;
    FieldInfo(const FieldInfo&) = delete;
    FieldInfo& operator=(const FieldInfo&) = delete;

    const std::string& GetName() const { return name_; }

    /// The least and the most the field's numbers may be (each number of a vector, of each entry of a
    /// list): a read outside fails with the path and the range, and leaves the field as it was.
    void SetRange(double min, double max) {
        min_ = min;
        max_ = max;
    }
    bool HasRange() const { return min_ <= max_; }
    double RangeMin() const { return min_; }
    double RangeMax() const { return max_; }

    /// Sets the field from JSON; on a value of the wrong kind records the failure in `context` and returns false.
    virtual bool Read(void* object, const JsonValue& value, ReadContext& context) const = 0;
    /// The field's value as JSON (references as null: they only mean something inside a file).
    virtual JsonValue Write(const void* object) const = 0;
    /// Copies the field's value from one object of the type to another.
    virtual void Copy(void* destination, const void* source) const = 0;
    /// Points every reference held in the field whose target is a key of `map` at the mapped object.
    virtual void RemapReferences(void* object, const ReferenceMap& map) const = 0;

private:
    std::string name_;
    // Empty (min above max) until SetRange.
    double min_ = 1;
    double max_ = 0;
};

}  // namespace engine
