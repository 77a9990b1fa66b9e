/*
 * Collects tapped resources per type while the wild-farm mode runs and turns them into one payout
 * when it stops. Everything arrives through EventManager: the boost event stores the payout
 * multiple and shows the effect, pick-ups fill lootDictionary, and the stop event prices the haul,
 * writes the result text and arms the two sale buttons. The money leaves through GiveMeMoneyEvent
 * once a button is used. The list is emptied on stop, so the buttons work from sums captured
 * beforehand.
 */
#include "game/core/storage/WildFarmStorage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <string>
#include <memory>

#include "foundation/core/InvariantNumber.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/core/text/DelvmarLocalizator.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {
// The payout as money: cut towards zero; not a number or a negative sum pays nothing.
double WholeMoney(double sum) {
    if (!(sum > 0)) return 0.0;
    return std::trunc(sum);
}

// The localised text of key (the English one where the table lacks it) with {0}, {1}, ...
// replaced by the values in turn.
std::string HaulText(const char* key, const char* english, std::initializer_list<std::string> values) {
    std::string text = DelvmarLocalizator::GetLocalizationString(key, Modificator::DontModify);
    // A lookup that finds nothing can hand back the key itself, so that counts as missing just
    // like an empty text.
    if (text.empty() || text == key) text = english;
    size_t index = 0;
    for (const std::string& value : values) {
        const std::string mark = "{" + std::to_string(index++) + "}";
        // The search resumes behind the inserted value; starting over at its beginning would loop
        // forever on a value that contains its own mark.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

// A resource's localised name: its "RES_" key of the game's table (its type's name without one).
std::string HaulResourceName(LootType type) {
    const std::string name(ToString(type));
    std::string key = "RES_" + name;
    // The unsigned char parameter matters: std::toupper is undefined for negative char values. A
    // type named Stone gives the key RES_STONE.
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const std::string text = DelvmarLocalizator::GetLocalizationString(key, Modificator::DontModify);
    return text.empty() || text == key ? name : text;
}
}  // namespace

void WildFarmStorage::Awake() {
    EventManager::WildFarmBoostUsed.Subscribe(this, [this](float multiplier, float) {
        boost = multiplier;
        StartWildFarmMode();
    });
    EventManager::WildFarmBoostStop.Subscribe(this, &WildFarmStorage::StopWildFarmMode);
    EventManager::PickUpResources.Subscribe(this, &WildFarmStorage::PickUpResources);
    EventManager::ClickBoostUsed.Subscribe(this, [this](float multiplier, float) { clickBoost = multiplier; });
    EventManager::ClickBoostStop.Subscribe(this, [this] { clickBoost = 1.0f; });
}

void WildFarmStorage::StartWildFarmMode() {
    if (wildFarmEffect) wildFarmEffect->SetActive(true);
}

// Pick-ups outside the mode are ignored. The count is scaled in the loot object itself before it
// is booked, so a count of 2 with a click multiplier of 3 and a clickBoost of 2 adds 12. A type
// already in the list keeps its first price.
void WildFarmStorage::PickUpResources(Drop::Loot* loot, float) {
    if (loot == nullptr || !GameData::wildFarmMode) return;
    auto entry = std::find_if(lootDictionary.begin(), lootDictionary.end(), [loot](const Haul& h) { return h.type == loot->type; });
    loot->lootCount *= static_cast<double>(GameData::actualClickMultiplier * clickBoost);
    if (entry != lootDictionary.end()) {
        entry->amount += loot->lootCount;
    } else {
        lootDictionary.push_back({loot->type, loot->lootPrice, loot->lootCount});
    }
}

void WildFarmStorage::StopWildFarmMode() {
    double sum = 0;
    std::string text;
    for (const Haul& h : lootDictionary) {
        const double value = h.amount * h.lootPrice;
        text += HaulText("WILD_FARM_PIECES", "{0}: {1} pcs = {2}", {HaulResourceName(h.type), InvariantNumber::FormatDouble(h.amount),
                                              InvariantNumber::FormatDouble(value)}) +
                "\n";
        sum += value;
    }
    text += HaulText("WILD_FARM_TOTAL", "Total haul = {0}", {InvariantNumber::FormatDouble(sum)});

    engine::Ref<WildFarmStorage> self(this);
    // Worked out now, so a later change of boost leaves this haul alone. Cutting to whole money
    // happens only in pay: a sum of 11.5 sells for 11 plainly, and for 23 with a boost of 2.
    const double multiple = sum * static_cast<double>(boost);
    // One haul pays once, whichever of its two payouts comes first.
    auto settled = std::make_shared<bool>(false);
    // Both button listeners hold their own copy of pay; the shared pointer makes them see the same
    // flag.
    auto pay = [this, settled](double amount) {
        if (*settled) return;
        *settled = true;
        EventManager::GiveMeMoneyEvent(WholeMoney(amount));
        if (wildFarmResultAlert) wildFarmResultAlert->SetActive(false);
    };
    if (saleAllButton) {
        saleAllButton->SetInteractable(true);
        // Listeners left from an earlier haul carry their own sum and settled flag, so without
        // this one tap could pay the old haul as well.
        saleAllButton->onClick.RemoveAllListeners();
        saleAllButton->onClick.AddListener(engine::Guarded(self, [this, pay, sum] {
            saleAllButton->SetInteractable(false);
            pay(sum);
        }));
    }
    if (saleAllAdvertiseButton) {
        saleAllAdvertiseButton->SetInteractable(true);
        saleAllAdvertiseButton->onClick.RemoveAllListeners();
        saleAllAdvertiseButton->onClick.AddListener(engine::Guarded(self, [this, self, pay, multiple] {
            // Disabled before the advert is requested, so a second tap cannot ask for another one.
            // The payout waits for the advert's action, and the plain sale stays open meanwhile.
            saleAllAdvertiseButton->SetInteractable(false);
            EventManager::CallRewardedAdvertWithActionEvent(engine::Guarded(self, [pay, multiple] { pay(multiple); }));
        }));
    }
    if (farmResultText) farmResultText->SetText(text);
    if (wildFarmEffect) wildFarmEffect->SetActive(false);
    if (wildFarmResultAlert) wildFarmResultAlert->SetActive(true);
    lootDictionary.clear();
}

}  // namespace Korvel::Delvmar
