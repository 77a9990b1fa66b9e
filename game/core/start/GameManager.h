#pragma once

#include <memory>

#include "framework/core/GameInterfaces.h"
#include "game/core/start/IGamePlayersManager.h"

namespace Korvel::Delvmar {

// The game as the framework, the clans and the backend clients see it. The game's money is both
// the clans' hard currency (an invite reward credits it) and a soft currency that is never credited.
class GameManager : public IGameAdapter {
public:
    // Hands the players manager to the game-server feature (when there is one) and asks it to
    // update the player (nothing happens before the player is validated).
    explicit GameManager(std::unique_ptr<IGamePlayersManager> playersManager);

    void ValidateLocalPlayer(Block<> onSuccess, FailBlock onFail);
    IGamePlayersManager& GetPlayersManager() const { return *playersManager_; }

    nlohmann::ordered_json GenerateAdditionalScoreData() override { return nlohmann::ordered_json::object(); }
    nlohmann::ordered_json GenerateAdditionalDataForCreateClan() override { return nlohmann::ordered_json::object(); }
    std::vector<GameResource> CreateResourceList() override { return {}; }
    // The game shares no resources: an empty description at once.
    void GetInGameResourceDependInfo(int resType, int64_t resId, int maxRequired,
                                     std::function<void(const ResourceDependInfo&)> onSuccess) override;
    bool IsAvailableResource(const GameResource& resource) override;
    bool IsAvailableResource(int, int64_t) override { return false; }
    double GetRequestingAmountOfResources(const GameResource&) override { return 0; }
    bool CanSpendResource(int, int64_t, double) override { return false; }
    bool AddResource(int, int64_t, double) override { return false; }
    bool SpendResource(int, int64_t, double) override { return false; }
    std::optional<std::string> PlayerId() const override { return Player().Id(); }
    std::string Icon() const override { return Player().Icon().value_or(""); }
    std::string Nickname() const override { return Player().Nick().value_or(""); }
    std::string Country() const override { return Player().Country().value_or(""); }
    std::string ConfigVersion() const override { return "1.0"; }
    std::string PlayerKey() const override { return Player().PrivateKey().value_or(""); }
    std::string CurrencyAmount() const override;
    int64_t StartGameDate() const override;
    double Score() const override { return Player().Score(); }
    double WeeklyScore() const override { return Player().WeeklyScore(); }
    std::string SubscriptionId() const override { return Player().SubscriptionId().value_or(""); }
    double CoinsPerSecond() const override { return 0; }
    void RegisterPlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                        GameSuccess onSuccess, GameFail onFail) override;
    void UpdatePlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                      GameSuccess onSuccess, GameFail onFail) override;
    // Money equal to the amount pays; less raises NotEnoughtMoney with the missing amount.
    void PrepareForSpendHardCurrency(double currency, GameSuccess onSuccess, GameFail onFail) override;
    // An invite reward: credited as the game's money and saved at once, so a quit right after the
    // referral server marked it taken cannot lose it. Not a finite amount above 0: logged, nothing.
    void AddHardCurrency(double currency) override;
    void SpendHardCurrency(double currency, PlaceOfSpendResources place) override;
    bool AddSoftCurrency(double) override { return false; }
    std::string AmountToPrettyString(double amount) override;

private:
    const LocalPlayer& Player() const { return playersManager_->Player(); }
    static std::string Pretty(double amount);

    std::unique_ptr<IGamePlayersManager> playersManager_;
};

}  // namespace Korvel::Delvmar
