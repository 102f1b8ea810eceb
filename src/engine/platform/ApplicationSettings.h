#pragma once
// Settings of the application as published, from the data asset "ApplicationSettings"
// (content/ApplicationSettings.json): its identifier and the address of its store listing, which is
// storeListingPrefix followed by the identifier.

#include <memory>
#include <string>

#include "engine/content/TypeInfo.h"

namespace engine {

class ApplicationSettings {
public:
    static constexpr const char* ASSET_NAME = "ApplicationSettings";
    static constexpr const char* DEFAULT_IDENTIFIER = "org.formularunner";
    static constexpr const char* DEFAULT_STORE_LISTING_PREFIX = "https://play.google.com/store/apps/details?id=";

    /// Reverse-domain application identifier: letters, digits and "_" in "."-separated words.
    std::string identifier = DEFAULT_IDENTIFIER;
    /// What the identifier is appended to for the store listing's address.
    std::string storeListingPrefix = DEFAULT_STORE_LISTING_PREFIX;

    /// storeListingPrefix + identifier.
    std::string StoreListingAddress() const { return storeListingPrefix + identifier; }

    /// The asset, loaded on first use and cached. Missing: the defaults. A field that does not hold
    /// a usable value (an identifier of other characters, a prefix that with the identifier is not
    /// an address Application::OpenUrl accepts) is replaced by its default, with a warning.
    static const ApplicationSettings& Data();
    /// Forgets the cached asset (tests; content reloads).
    static void ClearCache();

    static void Reflect(TypeInfo<ApplicationSettings>& t);
};

}  // namespace engine
