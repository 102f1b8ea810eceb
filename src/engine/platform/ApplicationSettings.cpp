/*
 * Loads the published application's settings on first use, repairs unusable fields and keeps the
 * result for the world. Data fills the slot that Cache returns, with Checked doing the repairs on
 * a private copy, and ClearCache empties the slot so that the next Data loads again.
 */
#include "engine/platform/ApplicationSettings.h"

#include "engine/content/FieldCode.h"
#include "engine/content/Resources.h"
#include "engine/state/WorldLocal.h"
#include "engine/log/Log.h"
#include "engine/platform/Application.h"

namespace engine {

namespace {

// Returned by reference so that Data can fill the slot and ClearCache can empty it; null means not
// loaded yet.
std::shared_ptr<const ApplicationSettings>& Cache() {
    static WorldLocal<std::shared_ptr<const ApplicationSettings>> data;
    return *data;
}

// Accepts "org.a_1" but refuses "org..a", where the second dot finds a dot in previous. The empty
// test comes first because front and back need a character.
bool IsIdentifier(const std::string& id) {
    if (id.empty() || id.front() == '.' || id.back() == '.') return false;
    char previous = 0;
    for (char c : id) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && !(c == '.' && previous != '.')) return false;
        previous = c;
    }
    return true;
}

/// The loaded fields, each replaced by its default (with a warning naming the fix) when unusable.
std::shared_ptr<const ApplicationSettings> Checked(const std::shared_ptr<ApplicationSettings>& asset) {
    // A copy, so the fixes never change the object the resource cache hands out.
    auto loaded = asset ? std::make_shared<ApplicationSettings>(*asset) : std::make_shared<ApplicationSettings>();
    // The identifier is settled before the prefix is checked, because the address joins both: a
    // space in the identifier would otherwise get a good prefix replaced.
    if (!IsIdentifier(loaded->identifier)) {
        Log::Warning("ApplicationSettings: identifier '" + loaded->identifier +
                     "' is not a dotted name of letters, digits and '_'; using '" +
                     ApplicationSettings::DEFAULT_IDENTIFIER + "'");
        loaded->identifier = ApplicationSettings::DEFAULT_IDENTIFIER;
    }
    if (!Application::IsOpenableUrl(loaded->StoreListingAddress())) {
        Log::Warning("ApplicationSettings: storeListingPrefix '" + loaded->storeListingPrefix +
                     "' does not make an http(s):// or market:// address; using '" +
                     ApplicationSettings::DEFAULT_STORE_LISTING_PREFIX + "'");
        loaded->storeListingPrefix = ApplicationSettings::DEFAULT_STORE_LISTING_PREFIX;
    }
    return loaded;
}

}  // namespace

// The cache owns the object, so the reference must not be kept across ClearCache.
const ApplicationSettings& ApplicationSettings::Data() {
    std::shared_ptr<const ApplicationSettings>& data = Cache();
    if (!data) data = Checked(Resources::LoadAsset<ApplicationSettings>(ASSET_NAME));
    return *data;
}

void ApplicationSettings::ClearCache() { Cache().reset(); }

void ApplicationSettings::Reflect(TypeInfo<ApplicationSettings>& t) {
    t.Field("identifier", &ApplicationSettings::identifier)
        .Field("storeListingPrefix", &ApplicationSettings::storeListingPrefix);
}

}  // namespace engine
