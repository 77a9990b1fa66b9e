/*
 * Reads the parameters file, lets the service create a connection from it and keeps that
 * connection for later calls. Start-up reports success with or without a service.
 */
#include "framework/services/GameServerFeature.h"

#include <utility>

#include "framework/services/ConfigText.h"

GameServerFeature::GameServerFeature(const GameServerFeatureConfig& config, std::shared_ptr<IGameServerService> service)
    : Feature(kPriority, kName), config_(config), service_(std::move(service)) {}

void GameServerFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    auto parameters = GameServerParams::FromJson(ReadConfigJson(Name(), config_.paramsFileName));
    // A connection that already exists is kept when InitProcess runs again.
    if (service_ && connection_ == nullptr) connection_ = service_->Init(config_.configuration, parameters);
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

void GameServerFeature::Inject(PlayersManager* playersManager) {
    if (connection_ != nullptr) connection_->Inject(playersManager);
}
