#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/core/start/IGamePlayersManager.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

// The game's player record: the game server's local player with the game's setters.
class LocalGamePlayer : public LocalPlayer {
public:
    LocalGamePlayer() = default;
    explicit LocalGamePlayer(const nlohmann::ordered_json& json) : LocalPlayer(json) {}
    void UpdateNick(const std::string& value) { SetNick(value); }
    void UpdateIcon(const std::string& value) { SetIcon(value); }
    void UpdateCountry(const std::string& value) { SetCountry(value); }
    void UpdateScore(double value) { SetScore(value); }
    void UpdateHardCurrency(double value) { SetHardCurrency(value); }
    void UpdateSubscriptionId(const std::string& value) { SetSubscriptionId(value); }
};

// Where the record goes: "player/create" and "player/update" of the game server.
class IPlayerRecordServer {
public:
    virtual ~IPlayerRecordServer() = default;
    virtual void CreatePlayer(std::shared_ptr<LocalPlayer> player, Block<> onSuccess, FailBlock onFail) = 0;
    virtual void UpdatePlayer(std::shared_ptr<LocalPlayer> player, const std::string& recalcId,
                              const std::string& updateId, Block<> onSuccess, FailBlock onFail) = 0;
};

// The game's manager of its player record on the game server: validated at start-up (created on
// the server for a new player), the score sent at every new kilometre, when the clans open and at
// every save, the profile taken from the clans, the record kept in the save list "playerData".
// Without the game server the record stays offline: it validates unvalidated and sends nothing.
class GamePlayersManager : public IGamePlayersManager {
public:
    static constexpr const char* kSaveKey = "playerData";
    static constexpr const char* kPlayerKey = "player";
    static constexpr const char* kRecalcKey = "rclc_id";
    static constexpr const char* kUpdateKey = "updt_id";

    // server: the game server; when null, the game-server feature's connection (if any) at each call.
    explicit GamePlayersManager(std::shared_ptr<IPlayerRecordServer> server = nullptr,
                                std::function<bool()> noInternet = nullptr);

    void ValidatePlayer(Block<> onSuccess, FailBlock onFail) override;
    void UpdatePlayer(Block<> onSuccess, FailBlock onFail, int value = 0) override;
    void UpdatePlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                      Block<> onSuccess, FailBlock onFail) override;
    const LocalPlayer& Player() const override;
    ServerPlayerPtr CreateInstance() override { return std::make_shared<ServerPlayer>(); }

    bool IsPlayerValidated() const { return validated_; }
    const std::shared_ptr<LocalGamePlayer>& Record() const { return player_; }

    // The depth in whole metres, halves to the even neighbour.
    static double ScoreOf(double deep);

private:
    IPlayerRecordServer* Server() const;
    void RefreshGameValues();
    void HandInList();

    std::shared_ptr<IPlayerRecordServer> server_;
    std::function<bool()> noInternet_;
    bool validated_ = false;
    std::string recalcId_;
    std::string updateId_;
    std::shared_ptr<LocalGamePlayer> player_;
    engine::Lifetime lifetime_;
};

}  // namespace Korvel::Delvmar
