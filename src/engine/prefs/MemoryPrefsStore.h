#pragma once
// Preferences kept in memory only: the store tests use, and the value table FilePrefsStore persists.

#include <functional>
#include <map>
#include <string>

#include "engine/prefs/PrefsStore.h"

namespace engine {

class MemoryPrefsStore : public PrefsStore {
public:
    /// Keys in sorted order, so a saved file comes out the same for the same values.
    using ValueMap = std::map<std::string, PrefsValue, std::less<>>;

    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const override;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const override;

    /// Setting the value a key already holds (same type, same bits) is not a change.
    void SetString(std::string_view key, std::string_view value) override;
    void SetInt(std::string_view key, int32_t value) override;
    void SetFloat(std::string_view key, float value) override;

    bool HasKey(std::string_view key) const override;
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    /// Nothing to write: marks the store clean and succeeds.
    bool Save() override;
    bool Dirty() const override { return dirty_; }

    const ValueMap& Values() const { return values_; }

protected:
    /// Replaces every value without counting it as a change (loading).
    void ReplaceValues(ValueMap values) { values_ = std::move(values); }
    void MarkDirty() { dirty_ = true; }
    void MarkSaved() { dirty_ = false; }

private:
    void Set(std::string_view key, PrefsValue value);

    ValueMap values_;
    bool dirty_ = false;
};

}  // namespace engine
