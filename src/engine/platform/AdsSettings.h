#pragma once
// Settings of the advertising SDK, from the data asset "AdsSettings" (content/AdsSettings.json),
// overlaid by the data folder's "ads-settings.json" when there is one: a JSON object with any of the
// fields below, e.g. {"fillRate": 0} to see every load fail with "No fill.". The unit ids and the
// request keyword are what the game asks for; the rest shapes how LocalAdsSdk behaves.

#include <string>

#include "engine/content/TypeInfo.h"

namespace engine {

class AdsSettings {
public:
    static constexpr const char* ASSET_NAME = "AdsSettings";
    static constexpr const char* OVERLAY_FILE = "ads-settings.json";
    static constexpr double DEFAULT_LATENCY_SECONDS = 0.5;

    /// The ad units of the publisher's account, one per kind of ad.
    std::string bannerUnitId;
    std::string interstitialUnitId;
    std::string rewardedUnitId;
    /// The targeting keyword of the interstitial request.
    std::string requestKeyword;
    /// Real seconds from a load request to its answer (the answer still comes on a later frame at 0).
    double latencySeconds = DEFAULT_LATENCY_SECONDS;
    /// Share of load requests answered with an ad, 0..1; the rest fail with "No fill.".
    double fillRate = 1;
    /// What a rewarded ad grants.
    std::string rewardType = "Reward";
    double rewardAmount = 1;
    /// Whether a loaded banner is drawn (a strip labelled "Advertisement" across its place) and takes the
    /// presses on it. Off by default: its place at the top is the HUD's.
    bool drawBanner = false;

    /// The asset (missing: the defaults) with the data folder's overlay on it. An overlay that is no
    /// JSON object of these fields is ignored, a fill rate outside 0..1 is clamped and a latency below
    /// 0 (or not a number) is taken as 0, each with a warning naming the file. Read anew at each call.
    static AdsSettings Load();

    static void Reflect(TypeInfo<AdsSettings>& t);
};

}  // namespace engine
