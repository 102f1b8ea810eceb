#pragma once
// The preferences the game reads and writes, through the current world's store. Main thread only.

#include <memory>

#include "engine/prefs/PrefsStore.h"

namespace engine {

class Prefs {
public:
    /// Longest time an unsaved change waits for Tick to write it, in unscaled seconds.
    static constexpr double SAVE_DELAY = 1.0;

    static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
        return Store().GetString(key, defaultValue);
    }
    static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) { return Store().GetInt(key, defaultValue); }
    static float GetFloat(std::string_view key, float defaultValue = 0.0f) { return Store().GetFloat(key, defaultValue); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    /// Saves the current store now (pause, quit); false when that failed.
    static bool Save();

    /// Makes `store` current; nullptr gives a fresh in-memory store. The previous store is
    /// dropped without saving: save it first if its changes matter.
    static void SetStore(std::unique_ptr<PrefsStore> store);
    /// The current world's store; an in-memory one of its own until SetStore is called. Valid until
    /// the next SetStore or the world's end.
    static PrefsStore& Store();

    /// Called every frame with the unscaled time in seconds: saves once an unsaved change is
    /// SAVE_DELAY old. A change is timed from the last Tick before it (or, before any Tick since
    /// SetStore, from the first), so frame length does not add to the wait. A failed save is
    /// retried SAVE_DELAY later, not every frame.
    static void Tick(double unscaledNow);
};

}  // namespace engine
