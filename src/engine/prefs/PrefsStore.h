#pragma once
// The key-value preferences store: typed values (text, 32-bit int, float) under string keys,
// with change tracking so the application can flush shortly after a change.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

/// One stored value; the alternative is the type it was set with.
using PrefsValue = std::variant<std::string, int32_t, float>;

class PrefsStore {
public:
    virtual ~PrefsStore() = default;

    /// The text under `key`, or `defaultValue` when the key is missing or holds another type.
    virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
    /// The int under `key`, or `defaultValue` when the key is missing or holds another type.
    virtual int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const = 0;
    /// The float under `key`, or `defaultValue` when the key is missing or holds another type.
    virtual float GetFloat(std::string_view key, float defaultValue = 0.0f) const = 0;

    /// Stores `value` under `key`, replacing a value of any type.
    virtual void SetString(std::string_view key, std::string_view value) = 0;
    virtual void SetInt(std::string_view key, int32_t value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;

    /// Whether `key` holds a value of any type.
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    /// Makes the current values durable; false (with an error logged) when that failed, in which
    /// case the values stay in memory and the store stays dirty so a later Save can retry.
    virtual bool Save() = 0;
    /// True while there are changes that no successful Save has written yet.
    virtual bool Dirty() const = 0;
};

}  // namespace engine
