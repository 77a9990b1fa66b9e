/*
 * Declares a start-up feature that holds a service and the connection obtained from it. The
 * connection stays null until InitProcess has run with a service present, so users of Connection()
 * must check it.
 */
#pragma once

#include <memory>

#include "framework/core/BackendServices.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"

// Creates the game-server client from its settings and parameters file.
class GameServerFeature : public Feature {
public:
    static constexpr int kPriority = 15;
    static constexpr const char* kName = "GameServer Feature";

    GameServerFeature(const GameServerFeatureConfig& config, std::shared_ptr<IGameServerService> service);

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    IGameServerConnection* Connection() const { return connection_; }
    void Inject(PlayersManager* playersManager);

private:
    GameServerFeatureConfig config_;
    std::shared_ptr<IGameServerService> service_;
    // Not deleted by this class; it comes from service_, which the feature keeps alive through its
    // shared pointer.
    IGameServerConnection* connection_ = nullptr;
};
