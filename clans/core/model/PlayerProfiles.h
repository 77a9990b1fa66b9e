#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanUser.h"
#include "clans/core/model/Icon.h"
#include "foundation/core/Delegates.h"
#include "framework/core/BackendModels.h"
#include "framework/core/GameInterfaces.h"

class ClanCore;

namespace Clans {

// One player as the clans screens show him.
class IPlayerProfile {
public:
    virtual ~IPlayerProfile() = default;
    virtual std::string Id() const = 0;
    virtual bool IsLocal() const = 0;
    virtual std::string Nickname() const = 0;
    virtual int64_t RegisterDate() const = 0;  // Unix seconds
    virtual double Score() const = 0;
    virtual double WeeklyScore() const = 0;
    virtual std::optional<std::string> Country() const = 0;
    virtual std::shared_ptr<Clans::Icon> Icon() = 0;
    virtual std::optional<std::string> SubscriptionId() const = 0;
};

// The local player: every read asks the game at that moment.
class LocalPlayerProfile final : public IPlayerProfile {
public:
    explicit LocalPlayerProfile(ClanCore& core) : core_(core) {}

    std::string Id() const override;
    bool IsLocal() const override { return true; }
    std::string Nickname() const override;
    int64_t RegisterDate() const override;
    double Score() const override;
    double WeeklyScore() const override;
    std::optional<std::string> Country() const override;
    // The game's icon text read into the held icon.
    std::shared_ptr<Clans::Icon> Icon() override;
    std::optional<std::string> SubscriptionId() const override;
    // After registration or a profile change; every Icon read parses the game's text anyway.
    void ResetIcon() {}

private:
    IGameAdapter* Game() const;

    ClanCore& core_;
    std::shared_ptr<Clans::Icon> icon_;
};

// Another player: the game server's record of him, fresh for validTime seconds.
class PlayerProfile final : public IPlayerProfile {
public:
    static constexpr int64_t validTime = 600;

    explicit PlayerProfile(std::string playerId) : id_(std::move(playerId)) {}

    std::string Id() const override { return id_; }
    bool IsLocal() const override { return false; }
    std::string Nickname() const override;
    int64_t RegisterDate() const override { return gamePlayer_ ? gamePlayer_->RegisterDate() : -1; }
    double Score() const override { return gamePlayer_ ? gamePlayer_->Score() : 0; }
    double WeeklyScore() const override { return gamePlayer_ ? gamePlayer_->WeeklyScore() : 0; }
    std::optional<std::string> Country() const override;
    std::shared_ptr<Clans::Icon> Icon() override;
    std::optional<std::string> SubscriptionId() const override;

    // A record of another id (or none) is ignored.
    void Apply(const std::shared_ptr<IPlayer>& gamePlayer, int64_t currentTime);
    // A profile older than validTime loses its validity here.
    bool IsValid(int64_t actualTime);
    void Invalidate() { profileValid_ = false; }
    int64_t LastSyncTime() const { return lastSyncTime_; }
    bool HasRecord() const { return gamePlayer_ != nullptr; }

private:
    bool profileValid_ = false;
    int64_t lastSyncTime_ = 0;
    std::shared_ptr<IPlayer> gamePlayer_;
    std::shared_ptr<Clans::Icon> icon_;
    std::string id_;
};

// The profiles of every player the clans have shown; nothing is ever evicted.
class PlayerProfileCache {
public:
    static constexpr const char* kIncorrectPlayerId = "Incorrect PlayerId";
    static constexpr const char* kClanIsNull = "Clan is null";
    static constexpr const char* kNoGameServer = "Game server not available";

    explicit PlayerProfileCache(ClanCore& core);
    PlayerProfileCache(const PlayerProfileCache&) = delete;
    PlayerProfileCache& operator=(const PlayerProfileCache&) = delete;

    LocalPlayerProfile& LocalPlayer() { return localPlayer_; }
    bool IsLocalPlayer(const std::string& playerId) const { return playerId == localPlayer_.Id(); }
    // None for the local player; otherwise the cached profile, made when new.
    std::shared_ptr<PlayerProfile> GetPlayerProfile(const std::string& playerId);
    // Never asks a server.
    IPlayerProfile* GetCachedPlayer(const std::string& playerId);
    void ValidateProfile(PlayerProfile* profile, const std::shared_ptr<IPlayer>& gamePlayer);

    void GetPlayerAsync(const std::optional<std::string>& playerId, Block<IPlayerProfile*> onSuccess, FailBlock onFail);
    // At most one game-server request, naming every stale id.
    void LoadPlayersAsync(const std::vector<std::string>& playerIds, Block<> onSuccess, FailBlock onFail);
    void LoadPlayersAsync(const std::vector<std::shared_ptr<ClanUser>>& users, Block<> onSuccess, FailBlock onFail);
    void LoadPlayersForClanAsync(const Clan* clan, bool onlyClanMembers, Block<> onSuccess, FailBlock onFail);

private:
    ClanCore& core_;
    std::map<std::string, std::shared_ptr<PlayerProfile>> cachedProfiles_;
    LocalPlayerProfile localPlayer_;
};

// Clans other than the player's own, fresh for Clan::validTime seconds; never evicted.
class ClanCache {
public:
    static constexpr const char* kIncorrectClanId = "Incorrect ClanId";

    explicit ClanCache(ClanCore& core) : core_(core) {}
    ClanCache(const ClanCache&) = delete;
    ClanCache& operator=(const ClanCache&) = delete;

    std::shared_ptr<Clan> GetClan(const std::string& clanId);
    void ValidateClan(Clan* clan);
    void LoadClanAsync(const std::optional<std::string>& clanId, bool force, Block<std::shared_ptr<Clan>> onSuccess,
                       FailBlock onFail);

private:
    ClanCore& core_;
    std::map<std::string, std::shared_ptr<Clan>> cachedClans_;
};

}  // namespace Clans
