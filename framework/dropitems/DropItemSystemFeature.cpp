/*
 * Looks up the scene's drop-item system by tag during InitProcess, gives it the configuration and
 * serves it through System and Current. Until InitProcess has found one, System returns null.
 */
#include "framework/dropitems/DropItemSystemFeature.h"

#include <utility>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/dropitems/DropItemSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

DropItemSystemFeature::DropItemSystemFeature(const DropItemSystemFeatureConfig& config)
    : Feature(kPriority, kName), config_(config) {}

DropItemSystemFeature::~DropItemSystemFeature() = default;

void DropItemSystemFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    // Cleared first, so a repeated run that finds nothing doesn't keep an earlier system.
    isActive_ = false;
    system_ = nullptr;
    if (engine::Engine::HasCurrent() && !config_.tag.empty()) {
        for (auto* object : engine::GameObject::FindGameObjectsWithTag(config_.tag)) {
            if (auto* found = object->GetComponent<DropItemSystem>()) {
                found->SetConfig(DropItemSystemConfiguration::FromJson(config_.configuration));
                system_ = found;
                isActive_ = true;
                break;
            }
        }
    }
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

DropItemSystem* DropItemSystemFeature::System() const { return isActive_ ? system_.Get() : nullptr; }

// Looks the feature up on each call, so callers needn't hold it; a missing feature and an inactive
// one look the same to them.
DropItemSystem* DropItemSystemFeature::Current() {
    auto* feature = FeatureStorageUtils::Get<DropItemSystemFeature>();
    return feature != nullptr ? feature->System() : nullptr;
}
