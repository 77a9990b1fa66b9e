/*
 * Adapts the game to the framework's interface. Player data is read from and written to the owned
 * players manager, while money is read from GameData::goldCount and changed only by raising
 * EventManager events, never by writing the field here. A spend has two steps:
 * PrepareForSpendHardCurrency compares the balance and reports the result, and SpendHardCurrency
 * raises the event that takes the money.
 */
#include "game/core/start/GameManager.h"

#include <cmath>

#include "foundation/core/AmountUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/GameServerFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

GameManager::GameManager(std::unique_ptr<IGamePlayersManager> playersManager)
    : playersManager_(std::move(playersManager)) {
    if (auto* gameServer = FeatureStorageUtils::Get<GameServerFeature>()) {
        // The feature receives a raw pointer; ownership stays with this object.
        gameServer->Inject(playersManager_.get());
    } else {
        FeatureStorageUtils::WarnAbsentOnce("GameManager", GameServerFeature::kName, "the player stays on this device");
    }
    playersManager_->UpdatePlayer(nullptr, nullptr);
}

void GameManager::ValidateLocalPlayer(Block<> onSuccess, FailBlock onFail) {
    playersManager_->ValidatePlayer(std::move(onSuccess), std::move(onFail));
}

void GameManager::GetInGameResourceDependInfo(int, int64_t, int, std::function<void(const ResourceDependInfo&)> onSuccess) {
    // The callback runs before this method returns, so a caller must be ready for it during the
    // call.
    if (onSuccess) onSuccess(ResourceDependInfo{std::string(), std::vector<std::string>()});
}

bool GameManager::IsAvailableResource(const GameResource& resource) {
    return IsAvailableResource(resource.resourceType, resource.resourceId);
}

std::string GameManager::CurrencyAmount() const {
    return Pretty(GameData::goldCount);
}

int64_t GameManager::StartGameDate() const { return Save::SaveCreator::FirstStartTime(); }

void GameManager::RegisterPlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                                 GameSuccess onSuccess, GameFail onFail) {
    // Registering and updating are the same operation on the players manager, so both methods
    // forward identical arguments.
    playersManager_->UpdatePlayer(nickname, icon, country, std::move(onSuccess), std::move(onFail));
}

void GameManager::UpdatePlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                               GameSuccess onSuccess, GameFail onFail) {
    playersManager_->UpdatePlayer(nickname, icon, country, std::move(onSuccess), std::move(onFail));
}

void GameManager::PrepareForSpendHardCurrency(double currency, GameSuccess onSuccess, GameFail onFail) {
    if (GameData::goldCount >= currency) {
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    const Block<> retry = [onSuccess] { DelegateUtils::SafeInvoke(onSuccess); };
    const Block<> fail = [onFail] { DelegateUtils::SafeInvoke(onFail); };
    // The event carries only the shortfall: with 30 in goldCount and a price of 50 it gets 20.
    // Neither callback runs here; they travel with the event as retry and fail.
    EventManager::NotEnoughtMoneyEvent(currency - GameData::goldCount, retry, fail);
}

void GameManager::AddHardCurrency(double currency) {
    // The finite check is needed beside the comparison, because NaN <= 0 is false and NaN would
    // otherwise be credited.
    if (!std::isfinite(currency) || currency <= 0) {
        GameCore::Logger::Warning("GameManager", "refused a hard currency credit of " + InvariantNumber::FormatDouble(currency));
        return;
    }
    // The credit is raised before the save is requested; the other order would store the state
    // from before the reward.
    EventManager::GiveMeMoneyEvent(currency);
    auto* save = FeatureStorageUtils::Get<SaveFeature>();
    // A missing save feature and a feature without a provider both end in the warning, after the
    // credit has already been raised.
    if (ISaveProvider* provider = save != nullptr ? save->SaveManager() : nullptr) {
        provider->Save(std::nullopt, true);
    } else {
        GameCore::Logger::Warning("GameManager", "no save feature: the credit waits for the next save");
    }
}

// The balance is not compared here; that belongs to PrepareForSpendHardCurrency, which has to come
// first.
void GameManager::SpendHardCurrency(double currency, PlaceOfSpendResources) { EventManager::TakeMyMoneyEvent(currency); }

std::string GameManager::AmountToPrettyString(double amount) { return Pretty(amount); }

std::string GameManager::Pretty(double amount) {
    return AmountUtils::ToPrettyString(amount, true, "{0:0.##}{1}", false);
}

}  // namespace Korvel::Delvmar
