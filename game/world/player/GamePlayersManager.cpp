/*
 * Keeps one player record in step with the game and passes it to the game server. The constructor
 * restores the record from the save list, and ValidatePlayer must then set validated_ before any
 * update is sent. Once it has, the kilometre, clan and save events all end in the same
 * UpdatePlayer, which refreshes the record from GameData and TrustedTime before sending it. The
 * server is looked up anew for each call, so a connection that appears later is picked up.
 */
#include "game/world/player/GamePlayersManager.h"

#include <cmath>

#include "backend/gameserver/ServerConnection.h"
#include "backend/ovra/OVRA.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/GameServerFeature.h"
#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/TrustedTime.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

namespace {

// The game-server feature's connection, when the feature runs.
class FeatureServer : public IPlayerRecordServer {
public:
    // Null when the feature is absent, has no connection, or has one of another type, since
    // dynamic_cast then yields null.
    static GameServer::ServerConnection* Connection() {
        auto* feature = FeatureStorageUtils::Get<GameServerFeature>();
        return feature != nullptr ? dynamic_cast<GameServer::ServerConnection*>(feature->Connection()) : nullptr;
    }
    // Connection() is used unchecked here and in UpdatePlayer. Server() hands this adapter out
    // only while the connection exists, so take it from there for each call and do not keep it.
    void CreatePlayer(std::shared_ptr<LocalPlayer> player, Block<> onSuccess, FailBlock onFail) override {
        Connection()->CreatePlayer(
            std::move(player), [onSuccess](const std::shared_ptr<LocalPlayer>&) { DelegateUtils::SafeInvoke(onSuccess); },
            std::move(onFail));
    }
    void UpdatePlayer(std::shared_ptr<LocalPlayer> player, const std::string& recalcId, const std::string& updateId,
                      Block<> onSuccess, FailBlock onFail) override {
        Connection()->UpdatePlayer(
            std::move(player), recalcId, updateId,
            [onSuccess](const UpdatePlayerData&) { DelegateUtils::SafeInvoke(onSuccess); }, std::move(onFail));
    }
};

void Fail(const FailBlock& onFail) { DelegateUtils::SafeInvoke(onFail, -1, std::string()); }

}  // namespace

GamePlayersManager::GamePlayersManager(std::shared_ptr<IPlayerRecordServer> server, std::function<bool()> noInternet)
    : server_(std::move(server)), noInternet_(std::move(noInternet)) {
    if (!noInternet_) noInternet_ = [] { return OVRA::OVRA::NoInternetConection(); };
    // The record is expected under "player" in the first element of the saved array. Any other
    // shape leaves player_ null, and ValidatePlayer then makes a new record. A restored record
    // still counts as unvalidated until ValidatePlayer runs.
    const auto list = Save::SaveCreator::GetLoadData(kSaveKey);
    EventManager::NewKmDeep.Subscribe(lifetime_, [this] { UpdatePlayer(nullptr, nullptr); });
    EventManager::OpenClans.Subscribe(lifetime_, [this] { UpdatePlayer(nullptr, nullptr); });
    EventManager::SaveGame.Subscribe(lifetime_, [this] { HandInList(); });
    if (list.is_array() && !list.empty() && list[0].is_object()) {
        const auto it = list[0].find(kPlayerKey);
        if (it != list[0].end() && it->is_object()) player_ = std::make_shared<LocalGamePlayer>(*it);
    }
}

IPlayerRecordServer* GamePlayersManager::Server() const {
    if (server_) return server_.get();
    static FeatureServer feature;
    return FeatureServer::Connection() != nullptr ? &feature : nullptr;
}

// With the default rounding mode 2.5 gives 2 and 3.5 gives 4. NaN and infinity become 0, so the
// score is always a finite number.
double GamePlayersManager::ScoreOf(double deep) { return std::isfinite(deep) ? std::nearbyint(deep) : 0.0; }

// Needs a non-null player_; both callers make sure of it first.
void GamePlayersManager::RefreshGameValues() {
    player_->UpdateScore(ScoreOf(GameData::deep));
    player_->UpdateWeeklyScore(TrustedTime::ActualTime());
    player_->UpdateHardCurrency(0);
    player_->UpdateSubscriptionId("");
}

void GamePlayersManager::ValidatePlayer(Block<> onSuccess, FailBlock onFail) {
    if (!TrustedTime::IsValid() && !TrustedTime::IsOffline()) {
        Fail(onFail);
        return;
    }
    // Read before the next line fills player_, because afterwards an existing record and a new one
    // look the same. Only a new one goes on to the server's create call.
    const bool restored = player_ != nullptr;
    if (!player_) player_ = std::make_shared<LocalGamePlayer>();
    RefreshGameValues();
    if (restored) {
        validated_ = true;
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    IPlayerRecordServer* server = Server();
    // Offline (no internet, or no game server at all): the game starts with an unvalidated record.
    if (server == nullptr || noInternet_()) {
        validated_ = false;
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    server->CreatePlayer(
        player_,
        Guarded(lifetime_,
                [this, onSuccess] {
                    // Set before onSuccess runs, so that an update sent from inside the callback
                    // is not refused.
                    validated_ = true;
                    DelegateUtils::SafeInvoke(onSuccess);
                }),
        onFail);
}

void GamePlayersManager::UpdatePlayer(Block<> onSuccess, FailBlock onFail, int /*value*/) {
    IPlayerRecordServer* server = Server();
    // Every condition must hold before the record is touched, so a refused update leaves the game
    // values as they were and reports -1 with an empty text.
    if (!validated_ || !player_ || server == nullptr || !TrustedTime::IsValid()) {
        Fail(onFail);
        return;
    }
    RefreshGameValues();
    const std::string id = player_->Id().value_or("");
    server->UpdatePlayer(player_, id, id, std::move(onSuccess), std::move(onFail));
}

void GamePlayersManager::UpdatePlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                                      Block<> onSuccess, FailBlock onFail) {
    if (!validated_ || !player_) {
        Fail(onFail);
        return;
    }
    // The profile goes into the record before the other overload checks the server and the time.
    // If that send is refused, the new name, icon and country still stay in the record and go out
    // with the next update.
    player_->UpdateNick(nickname);
    player_->UpdateIcon(icon);
    player_->UpdateCountry(country);
    UpdatePlayer(std::move(onSuccess), std::move(onFail));
}

const LocalPlayer& GamePlayersManager::Player() const {
    // One shared empty player stands in while there is no record, so the returned reference is
    // valid in both cases.
    static const LocalPlayer none;
    return player_ ? *player_ : none;
}

void GamePlayersManager::HandInList() {
    if (validated_ && player_) {
        // Runs before the save because it refreshes the record's values in place, and ToJson below
        // then writes the refreshed ones. The save does not wait for the server's answer.
        UpdatePlayer(nullptr, nullptr);
        Save::SaveCreator::Save(kSaveKey, {Save::SaveData(kPlayerKey, player_->ToJson()),
                                           Save::SaveData(kRecalcKey, recalcId_), Save::SaveData(kUpdateKey, updateId_)});
        return;
    }
    // Unvalidated: still one list per save (the assembler waits for every saver), without the record.
    Save::SaveCreator::Save(kSaveKey, {Save::SaveData(kRecalcKey, recalcId_), Save::SaveData(kUpdateKey, updateId_)});
}

}  // namespace Korvel::Delvmar
