/*
 * Declares the feature that holds the clans facade and stores its state under its own save key.
 */
#pragma once

#include <memory>

#include "framework/core/ClansServices.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "framework/core/ICoreSaveable.h"

// Creates the clans facade; connects it to the game when the game connects.
class ClansFeature : public Feature, public ICoreSaveable {
public:
    static constexpr int kPriority = 19;
    static constexpr const char* kName = "Clans Feature";

    ClansFeature(const ClansFeatureConfig& config, std::shared_ptr<IClansService> service);

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    // Null before InitProcess and whenever no service was given, so callers must check.
    IClanCore* Core() const { return core_; }

    // Existing saves are found by this key; changing it would orphan them.
    std::string SaveKey() const override { return "clns"; }
    nlohmann::ordered_json GenerateSaveData() override;
    void PrepareFromLoad(const nlohmann::ordered_json& data) override;
    void LoadDataNotFinded() override {}

private:
    ClansFeatureConfig config_;
    std::shared_ptr<IClansService> service_;
    // Supplied by service_ and never deleted here.
    IClanCore* core_ = nullptr;
};
