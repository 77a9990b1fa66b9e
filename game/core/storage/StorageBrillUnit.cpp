/*
 * Turns a picked-up gem into a sale offer priced by the current income. PickUpUniq copies the
 * gem's two time values, binds the buttons and starts the reveal countdown; Update then reprices
 * and runs that countdown while inDaStor is true. Both buttons end in Sell, which clears the flag
 * and sends the money over the bus. A restored gem takes the same path, since Load raises the
 * event that Awake subscribes to.
 */
#include "game/core/storage/StorageBrillUnit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/core/Logger.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/text/DrillFormatter.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
// Cut towards zero; a product beyond the 64-bit range (or not a number) is held at its edge.
int64_t WholePrice(double value) {
    // Caught first, because clamp would let NaN through and casting NaN to an integer is
    // undefined.
    if (std::isnan(value)) return 0;
    // Slightly below the largest int64_t, about 9.223e18, so the cast stays defined.
    constexpr double edge = 9.2e18;
    return static_cast<int64_t>(std::trunc(std::clamp(value, -edge, edge)));
}

void Show(const engine::Ref<ui::Text>& text, const std::string& value) {
    if (text) text->SetText(value);
}
}  // namespace

void StorageBrillUnit::Awake() {
    EventManager::PickUpUniq.Subscribe(this, &StorageBrillUnit::PickUpUniq);
    EventManager::SaveGame.Subscribe(this, &StorageBrillUnit::Save);
    EventManager::LoadGame.Subscribe(this, &StorageBrillUnit::Load);
}

void StorageBrillUnit::ClearButtonListeners() {
    if (usualSaleBtn) {
        usualSaleBtn->onClick.RemoveAllListeners();
        usualSaleBtn->GetGameObject()->SetActive(false);
    }
    if (advertiseSaleBtn) advertiseSaleBtn->onClick.RemoveAllListeners();
}

void StorageBrillUnit::PickUpUniq(Drop::UniqRes* uniqRes) {
    if (uniqRes == nullptr) return;
    // Without this a second gem would add its listeners to those of the first, and one press would
    // run both. It also hides the plain-sale button until the countdown shows it.
    ClearButtonListeners();
    inDaStor = true;
    uniqResActual = uniqRes;
    usualGameTime_ = uniqRes->usualGameTime;
    advGameTime_ = uniqRes->advGameTime;
    GameData::brilliantInTheStorage = true;
    Prices();
    engine::Ref<StorageBrillUnit> self(this);
    if (advertiseSaleBtn) {
        advertiseSaleBtn->onClick.AddListener(engine::Guarded(self, [this, self] {
            // The price is read when the advert has ended, not at the press, so a change in income
            // during the advert counts.
            EventManager::CallRewardedAdvertWithActionEvent(engine::Guarded(self, [this] { Sell(actualAdvSalePrice); }));
        }));
    }
    if (usualSaleBtn) usualSaleBtn->onClick.AddListener(engine::Guarded(self, [this] { Sell(actualSalePrice); }));
    if (elementInStor) elementInStor->SetActive(true);
    revealIn_ = plainSaleRevealDelay;
}

void StorageBrillUnit::Prices() {
    // With 20 coins per second and a time of 90 the price is 1800.
    actualSalePrice = WholePrice(GameData::CPS * static_cast<double>(usualGameTime_));
    actualAdvSalePrice = WholePrice(GameData::CPS * static_cast<double>(advGameTime_));
    const std::string advert = DrillFormatter::MoneyKFormatter(static_cast<double>(actualAdvSalePrice));
    const std::string plain = DrillFormatter::MoneyKFormatter(static_cast<double>(actualSalePrice));
    Show(advertisePrice, advert);
    Show(usualPrice, plain);
    Show(usualPrice2, plain);
}

void StorageBrillUnit::Update() {
    if (!inDaStor) return;
    Prices();
    // A delay of 1.0 with frames of 0.4 seconds runs 0.6, 0.2, -0.2 and shows the button on the
    // third frame. A delay of 0 shows it on the next update; a negative one never enters here.
    if (revealIn_ >= 0.0f) {
        revealIn_ -= engine::Time::DeltaTime();
        if (revealIn_ <= 0.0f) {
            revealIn_ = -1.0f;
            if (usualSaleBtn) usualSaleBtn->GetGameObject()->SetActive(true);
        }
    }
}

void StorageBrillUnit::Sell(int64_t price) {
    // An advert that ends after the gem was sold another way pays nothing more.
    if (!inDaStor) return;
    // The flag falls before the money event goes out, so a handler that leads back to Sell finds
    // no gem and cannot be paid twice.
    inDaStor = false;
    GameData::brilliantInTheStorage = false;
    revealIn_ = -1.0f;
    if (elementInStor) elementInStor->SetActive(false);
    EventManager::GiveMeMoneyEvent(static_cast<double>(price));
}

void StorageBrillUnit::Save() {
    // Only the flag is saved. The times of a restored gem come from the uniqResLoad template.
    Save::SaveCreator::Save(SaveKeys::brillSaveKey, {Save::SaveData(SaveKeys::brillInStorKey, inDaStor)});
}

void StorageBrillUnit::Load(const OfflineCalcData&) {
    if (!GameData::firstStart) return;
    const auto list = Save::SaveCreator::GetLoadData(SaveKeys::brillSaveKey);
    if (!list.is_array() || list.empty() || !list[0].is_object()) return;
    auto risk = list[0].find(SaveKeys::brillInStorKey);
    if (risk == list[0].end() || !risk->is_boolean() || !risk->get<bool>()) return;
    if (!uniqResLoad) {
        GameCore::Logger::Warning("StorageBrillUnit", "no gem template: the saved gem is not restored");
        return;
    }
    EventManager::PickUpUniqEvent(uniqResLoad.Get());
}

}  // namespace Korvel::Delvmar
