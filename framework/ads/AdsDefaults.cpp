#include "framework/ads/AdsDefaults.h"

#include <utility>

#include "foundation/core/JSONNodeExtension.h"
#include "platform/engine/Random.h"

using nlohmann::ordered_json;

namespace {
// Slot order of a distribution (not the module list's order).
constexpr std::array<const char*, Distribution::maxSupportedAdsCount> kSlotNames{
    AdsDefaults::applovinAdsKey, AdsDefaults::unityAdsKey, AdsDefaults::facebookAdsKey,
    AdsDefaults::ironSrcAdsKey,  AdsDefaults::googleAdsKey, AdsDefaults::appLovinMAX};

const ordered_json& MemberOrNull(const ordered_json& node, const char* key) {
    static const ordered_json null;
    if (!node.is_object()) return null;
    auto it = node.find(key);
    return it == node.end() ? null : *it;
}
}  // namespace

Distribution::Distribution(const ordered_json& node) {
    for (int i = 0; i < maxSupportedAdsCount; ++i) ReadAds(i, kSlotNames[static_cast<size_t>(i)], node);
    NormalizePriorities();
}

void Distribution::ReadAds(int index, std::string name, const ordered_json& node) {
    if (index < 0 || index >= maxSupportedAdsCount) return;
    auto slot = static_cast<size_t>(index);
    float priority = JSONNodeExtension::GetFloatOrDefault(node, name, -1.0f);
    adsNames_[slot] = std::move(name);
    adsPriorities_[slot] = priority;
}

void Distribution::NormalizePriorities() {
    float max = 0.0f;
    for (float p : adsPriorities_) {
        if (p >= 0.0f && p < forcedAdsStartPriority && p > max) max = p;
    }
    if (max == 0.0f) return;
    for (float& p : adsPriorities_) {
        if (p >= 0.0f && p < forcedAdsStartPriority) p /= max;
    }
}

bool Distribution::IsModuleAvailable(std::string_view name) const {
    for (size_t i = 0; i < adsNames_.size(); ++i) {
        if (adsNames_[i] == name) return adsPriorities_[i] >= 0.0f;
    }
    return false;
}

void Distribution::PrioritizeAds(std::vector<std::string_view>& nameBuffer) {
    nameBuffer.clear();
    for (size_t i = 0; i < adsPriorities_.size(); ++i) {
        adsOrderBuffer_[i] = static_cast<int>(i);
        adsWeightBuffer_[i] = adsPriorities_[i];
        if (adsWeightBuffer_[i] < forcedAdsStartPriority) adsWeightBuffer_[i] *= engine::Random::Value();
    }
    // Insertion sort ascending, carrying the slots along.
    for (size_t i = 1; i < adsWeightBuffer_.size(); ++i) {
        float weight = adsWeightBuffer_[i];
        int order = adsOrderBuffer_[i];
        size_t j = i;
        while (j > 0 && adsWeightBuffer_[j - 1] > weight) {
            adsWeightBuffer_[j] = adsWeightBuffer_[j - 1];
            adsOrderBuffer_[j] = adsOrderBuffer_[j - 1];
            --j;
        }
        adsWeightBuffer_[j] = weight;
        adsOrderBuffer_[j] = order;
    }
    for (size_t i = adsWeightBuffer_.size(); i-- > 0;) {
        // Tested on the priority itself: a factor of 0 turns -1 into -0, which is not below 0.
        auto slot = static_cast<size_t>(adsOrderBuffer_[i]);
        if (adsPriorities_[slot] < 0.0f) continue;
        nameBuffer.push_back(adsNames_[slot]);
    }
}

// ---- defaults

std::string AdsDefaults::ToLowerInvariant(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

AdsDefaults::AdsDefaults(const ordered_json& node, const AdsSettings& settings) {
    ReadDistributions(node, "rewarded_distribution", rewardedDistributionByCountry_);
    ReadDistributions(node, "interstitial_distribution", interstitialDistributionByCountry_);
    modules_.push_back(std::make_unique<UnityAdsNetModule>(MemberOrNull(node, unityAdsKey)));
    modules_.push_back(std::make_unique<ApplovinAdsNetModule>(MemberOrNull(node, applovinAdsKey), settings.ApplovinKey()));
    modules_.push_back(std::make_unique<FacebookdAdsNetModule>(MemberOrNull(node, facebookAdsKey)));
    modules_.push_back(std::make_unique<IronSrcAdsNetModule>(MemberOrNull(node, ironSrcAdsKey)));
    modules_.push_back(std::make_unique<GoogleAdsNetModule>(MemberOrNull(node, googleAdsKey)));
    modules_.push_back(std::make_unique<ApplovinMAXModule>(MemberOrNull(node, appLovinMAX)));
}

void AdsDefaults::ReadDistributions(const ordered_json& node, const char* key, DistributionMap& out) {
    const ordered_json& section = MemberOrNull(node, key);
    if (!section.is_object()) return;
    for (const auto& [country, value] : section.items()) {
        // A later key that lower-cases to the same text replaces the earlier one.
        out[ToLowerInvariant(country)] = std::make_unique<Distribution>(value);
    }
}

Distribution* AdsDefaults::Lookup(const DistributionMap& map, const std::string& country) {
    std::string key = ToLowerInvariant(country);
    auto it = map.find(key);
    if (it != map.end()) return it->second.get();
    if (key == defaultDistibutionKey) return nullptr;
    it = map.find(std::string_view(defaultDistibutionKey));
    return it != map.end() ? it->second.get() : nullptr;
}

Distribution* AdsDefaults::GetRewardedDistribution(const std::string& country) const {
    return Lookup(rewardedDistributionByCountry_, country);
}

Distribution* AdsDefaults::GetInterstitialDistribution(const std::string& country) const {
    return Lookup(interstitialDistributionByCountry_, country);
}

std::vector<AdsNetModule*> AdsDefaults::GetModulesForDistribution(const Distribution* distribution) const {
    std::vector<AdsNetModule*> result;
    if (distribution == nullptr) return result;
    for (const auto& module : modules_) {
        if (module->Enabled() && distribution->IsModuleAvailable(module->Name())) result.push_back(module.get());
    }
    return result;
}
