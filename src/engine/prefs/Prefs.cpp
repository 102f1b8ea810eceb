#include "engine/prefs/Prefs.h"

#include <optional>

#include "engine/state/WorldLocal.h"
#include "engine/platform/SavedData.h"
#include "engine/prefs/MemoryPrefsStore.h"

namespace engine {

namespace {
struct PrefsState {
    std::unique_ptr<PrefsStore> store;
    std::optional<double> lastTick;
    // When the oldest unsaved change is counted from; empty while the store is clean.
    std::optional<double> dirtySince;
};

PrefsState& State() {
    static WorldLocal<PrefsState> state;
    return *state;
}
}  // namespace

PrefsStore& Prefs::Store() {
    PrefsState& s = State();
    if (!s.store) s.store = std::make_unique<MemoryPrefsStore>();
    return *s.store;
}

void Prefs::SetStore(std::unique_ptr<PrefsStore> store) {
    PrefsState& s = State();
    s.store = std::move(store);
    // The new store may arrive dirty (a repaired file); its wait starts at the next Tick.
    s.lastTick.reset();
    s.dirtySince.reset();
}

namespace {
/// Saves the store, then has the platform make a save that wrote something durable.
bool SaveStore(PrefsStore& store) {
    const bool wrote = store.Dirty();
    if (!store.Save()) return false;
    if (wrote) PersistSavedData();
    return true;
}
}  // namespace

bool Prefs::Save() {
    State().dirtySince.reset();
    return SaveStore(Store());
}

void Prefs::Tick(double unscaledNow) {
    PrefsState& s = State();
    PrefsStore& store = Store();
    std::optional<double> previousTick = s.lastTick;
    s.lastTick = unscaledNow;
    if (!store.Dirty()) {
        s.dirtySince.reset();
        return;
    }
    // The store was clean at the previous tick, so the change came after it: counting from
    // there keeps the write within SAVE_DELAY of the change rather than of this frame.
    if (!s.dirtySince) s.dirtySince = previousTick.value_or(unscaledNow);
    if (unscaledNow - *s.dirtySince < SAVE_DELAY) return;
    if (SaveStore(store))
        s.dirtySince.reset();
    else
        s.dirtySince = unscaledNow;  // the store logged the error; try again after another delay, not every frame
}

}  // namespace engine
