#pragma once
// State of one read of JSON into reflected fields: where in the document the reader is (for error
// lines), whether unknown keys are errors, and how reference paths resolve.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class GameObject;
class Object;

/// JSON as the content layer reads and writes it: objects keep their keys in insertion order.
using JsonValue = nlohmann::ordered_json;

/// Original object id (ObjectId::Value) → its copy, for pointing references at copies after a clone.
using ReferenceMap = std::unordered_map<uint64_t, Object*>;

class ReadContext {
public:
    /// strict: unknown keys and fields are errors (content files); otherwise they are skipped (saved records).
    explicit ReadContext(bool strict) : strict_(strict) {}

    bool IsStrict() const { return strict_; }

    /// What content (a strict read) may ask for at most, so that no file can make the game allocate
    /// without end or hand the physics numbers it cannot add up; saved records are not held to these.
    /// Fields that count or size something carry their own, smaller caps (TypeInfo::Range).
    /// Every decimal number, and each number of a vector, colour or rotation.
    static constexpr double MAX_MAGNITUDE = 1e6;
    /// Entries of a list field.
    static constexpr size_t MAX_LIST_ENTRIES = 10000;
    /// Bytes of a string field.
    static constexpr size_t MAX_TEXT_BYTES = 10000;

    /// Resolves a reference path to an object of the file being read; unset where references cannot
    /// appear (records read from saved text), which makes every reference an error.
    std::function<GameObject*(std::string_view path)> resolvePath;

    /// A step into a key or array index of the document, undone when the scope ends.
    class [[nodiscard]] Scope {
    public:
        explicit Scope(ReadContext& context, size_t previousLength) : context_(context), length_(previousLength) {}
        ~Scope() { context_.pointer_.resize(length_); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& context_;
        size_t length_;
    };
    Scope Enter(std::string_view key);
    Scope Enter(size_t index);

    /// JSON pointer of the current place ("/children/1/fields/calculation"; "" for the whole document).
    const std::string& Pointer() const { return pointer_; }
    /// Moves to a place remembered earlier (reads deferred until the whole tree exists).
    void SetPointer(std::string pointer) { pointer_ = std::move(pointer); }

    /// In a strict context, fails on the first key of `object` that is not in `allowed` (a misspelt key
    /// would otherwise drop a setting without a word).
    bool CheckKeys(const JsonValue& object, std::initializer_list<std::string_view> allowed);

    /// Records the first failure as "<pointer>: <message>"; always returns false.
    bool Fail(std::string_view message);
    bool Failed() const { return failed_; }
    /// The first failure, or empty.
    const std::string& Error() const { return error_; }

private:
    bool strict_;
    bool failed_ = false;
    std::string pointer_;
    std::string error_;
};

}  // namespace engine
