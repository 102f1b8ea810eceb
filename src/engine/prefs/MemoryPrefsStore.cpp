/*
 * Typed reads and change tracking over one sorted key-value table. The getters share Find, which
 * copes with absent keys and mismatched types, while the setters funnel into Set. The dirty flag
 * rises only when the table's content really changes and stays up until a save, so a derived store
 * can skip needless writes.
 */
#include "engine/prefs/MemoryPrefsStore.h"

#include <bit>

namespace engine {

namespace {
// Floats compare by bits: NaN stays "unchanged" when set again, and -0 differs from +0.
bool SameValue(const PrefsValue& a, const PrefsValue& b) {
    // Int 1 and float 1.0 therefore differ. This check also keeps std::get<float>(b) below from
    // throwing.
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
    return a == b;
}

template <typename T>
const T* Find(const MemoryPrefsStore::ValueMap& values, std::string_view key) {
    auto it = values.find(key);
    // A key stored as int 5 yields null when read as a string, so GetString returns its default
    // although HasKey is true. The pointer refers into the map, so callers copy the value at once.
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
}  // namespace

std::string MemoryPrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* value = Find<std::string>(values_, key);
    return value ? *value : std::string(defaultValue);
}

int32_t MemoryPrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
    const int32_t* value = Find<int32_t>(values_, key);
    return value ? *value : defaultValue;
}

float MemoryPrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* value = Find<float>(values_, key);
    return value ? *value : defaultValue;
}

void MemoryPrefsStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void MemoryPrefsStore::SetInt(std::string_view key, int32_t value) { Set(key, value); }
void MemoryPrefsStore::SetFloat(std::string_view key, float value) { Set(key, value); }

void MemoryPrefsStore::Set(std::string_view key, PrefsValue value) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        // The game re-sets toggles every time a screen opens; that alone should not cost a write.
        if (SameValue(it->second, value)) return;
        // The new value may have another type; a key holds one type at a time.
        it->second = std::move(value);
    }
    dirty_ = true;
}

bool MemoryPrefsStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void MemoryPrefsStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void MemoryPrefsStore::DeleteAll() {
    // Returns without touching dirty_, so an earlier unsaved deletion still counts.
    if (values_.empty()) return;
    values_.clear();
    dirty_ = true;
}

bool MemoryPrefsStore::Save() {
    dirty_ = false;
    return true;
}

}  // namespace engine
