/*
 * Holds two scene components that act once at start-up. One subscribes to launch-link bonus data
 * and turns each well-formed message into a money event and an alert; the other switches the
 * loading pictures by camera aspect.
 */
#include "game/core/start/SceneControllers.h"

#include <cmath>

#include "foundation/core/JSONNodeExtension.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/OVRAFeature.h"
#include "game/core/events/EventManager.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

void OVRALinkController::Awake() {
    auto* ovra = FeatureStorageUtils::Get<OVRAFeature>();
    if (ovra == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce("OVRALinkController", OVRAFeature::kName, "launch-link bonuses are not paid");
        return;
    }
    ovra->SubscribeForBonusData(engine::Guarded(engine::Ref<OVRALinkController>(this),
                                                [this](const nlohmann::ordered_json& node) { OnBonusDataCome(node); }));
}

void OVRALinkController::OnBonusDataCome(const nlohmann::ordered_json& node) {
    if (!node.is_object()) return;
    auto add = node.find("add");
    if (add == node.end() || !add->is_object()) return;
    AddParameters(*add);
}

void OVRALinkController::AddParameters(const nlohmann::ordered_json& add) {
    if (const auto* coins = JSONNodeExtension::Member(add, coinsKey)) {
        // The 0.0 default fails the check below, so a value that falls back to it pays nothing.
        const double amount = JSONNodeExtension::GetDoubleOrDefault(coins, 0.0);
        // Outside data: a negative, zero or endless amount pays nothing.
        if (std::isfinite(amount) && amount > 0) Managers::EventManager::GiveMeMoneyEvent(amount);
    }
    // Reached whether or not money was paid, so an "add" object with a refused amount still shows
    // the alert.
    if (auto* alerts = FeatureStorageUtils::Get<AlertsFeature>()) {
        alerts->AddAlert(std::make_shared<BonusAlert>(BonusAlertContent{0, true}));
    }
}

void LoadBackgroundController::Start() {
    // An aspect of 1080/1920 = 0.5625 picks the small picture, 1080/2400 = 0.45 the big one.
    // Exactly 0.5, or no camera, also gives the big one.
    const bool wide = cam && cam->Aspect() > 0.5f;
    if (auto* small = smallBackgroundImage.Get()) small->SetActive(wide);
    if (auto* big = bigBackgroundImage.Get()) big->SetActive(!wide);
    if (auto* pad = iPadBackground.Get()) pad->SetActive(false);
}

}  // namespace Korvel::Delvmar
