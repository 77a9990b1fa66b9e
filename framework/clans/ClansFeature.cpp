/*
 * Obtains the clans facade from the service, feeds it settings and saved state, and links it to
 * the game. InitProcess must run before PrepareFromLoad, because loaded data is dropped while
 * there is no facade.
 */
#include "framework/clans/ClansFeature.h"

#include <utility>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/services/ConfigText.h"

ClansFeature::ClansFeature(const ClansFeatureConfig& config, std::shared_ptr<IClansService> service)
    : Feature(kPriority, kName), config_(config), service_(std::move(service)) {}

void ClansFeature::InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail) {
    auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    ClanSettingsSource settings;
    settings.configuration = config_.configuration;
    settings.parameters = ReadConfigJson(Name(), config_.paramsFileName);
    if (core != nullptr) {
        settings.softCurPack = core->SoftCurrencyIconPack();
        settings.hadrCurPack = core->HardCurrencyIconPack();
        settings.scoreIconPack = core->ScoreIconPack();
        settings.subsSprites = core->SubscriptionSprites();
        // Runs when the game connects and reads core_ at that moment, so it can be registered
        // before core_ is assigned below.
        core->OnGameConnectedToCore().Add([this, core] {
            if (core_ != nullptr) core_->ConnectWithGame(core->GameAdapter(), core->AnalyticsAdapter());
        });
    } else {
        FeatureStorageUtils::WarnAbsentOnce(Name(), CoreDefaultsFeature::kName, "the clans are not connected to the game");
    }
    // A repeated init keeps the existing facade. Without a service core_ stays null, yet the init
    // still reports success.
    if (service_ && core_ == nullptr) core_ = service_->Init(settings);
    DelegateUtils::SafeInvoke(initData.onClansFeatureActivated);
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

// Saves JSON null when there is no facade.
nlohmann::ordered_json ClansFeature::GenerateSaveData() { return core_ != nullptr ? core_->ToJson() : nullptr; }

void ClansFeature::PrepareFromLoad(const nlohmann::ordered_json& data) {
    if (core_ != nullptr) core_->InitState(data);
}
