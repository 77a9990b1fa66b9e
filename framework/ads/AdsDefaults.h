#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/ads/AdsModules.h"

struct AdsSettings {
    std::string applovinSdkKey;  // secret
    const std::string& ApplovinKey() const { return applovinSdkKey; }
};

// One priorities object: a priority per network slot. Priorities in [0, 10000) are normalised
// into (0, 1]; 10000 and above are forced (tried first); negative ones are off.
class Distribution {
public:
    static constexpr float forcedAdsStartPriority = 10000.0f;
    static constexpr int maxSupportedAdsCount = 6;

    explicit Distribution(const nlohmann::ordered_json& node);

    void ReadAds(int index, std::string name, const nlohmann::ordered_json& node);
    void NormalizePriorities();
    // The name has a slot and its priority is not negative.
    bool IsModuleAvailable(std::string_view name) const;
    // Refills nameBuffer with the networks to try, in order. Allocates nothing once the buffer
    // holds maxSupportedAdsCount entries of capacity: it works in the fixed arrays only.
    void PrioritizeAds(std::vector<std::string_view>& nameBuffer);

    const std::array<std::string, maxSupportedAdsCount>& AdsNames() const { return adsNames_; }
    const std::array<float, maxSupportedAdsCount>& AdsPriorities() const { return adsPriorities_; }

private:
    std::array<std::string, maxSupportedAdsCount> adsNames_;
    std::array<float, maxSupportedAdsCount> adsPriorities_{};
    std::array<float, maxSupportedAdsCount> adsWeightBuffer_{};
    std::array<int, maxSupportedAdsCount> adsOrderBuffer_{};
};

// The parsed ads parameters.
class AdsDefaults {
public:
    static constexpr const char* defaultDistibutionKey = "default";
    static constexpr const char* unityAdsKey = "unity";
    static constexpr const char* applovinAdsKey = "applovin";
    static constexpr const char* facebookAdsKey = "facebook";
    static constexpr const char* googleAdsKey = "google";
    static constexpr const char* ironSrcAdsKey = "ironsrc";
    static constexpr const char* appLovinMAX = "applovin_max";

    // A value that is not an object leaves every part empty.
    AdsDefaults(const nlohmann::ordered_json& node, const AdsSettings& settings);

    // The country's entry (looked up lower-cased), else the "default" entry, else null.
    Distribution* GetRewardedDistribution(const std::string& country) const;
    Distribution* GetInterstitialDistribution(const std::string& country) const;
    // The enabled modules, in module-list order, whose key the distribution allows.
    std::vector<AdsNetModule*> GetModulesForDistribution(const Distribution* distribution) const;

    const std::vector<std::unique_ptr<AdsNetModule>>& Modules() const { return modules_; }

    static std::string ToLowerInvariant(std::string text);

private:
    using DistributionMap = std::map<std::string, std::unique_ptr<Distribution>, std::less<>>;
    static void ReadDistributions(const nlohmann::ordered_json& node, const char* key, DistributionMap& out);
    static Distribution* Lookup(const DistributionMap& map, const std::string& country);

    DistributionMap rewardedDistributionByCountry_;
    DistributionMap interstitialDistributionByCountry_;
    std::vector<std::unique_ptr<AdsNetModule>> modules_;
};
