/*
 * Serves player profiles and clans from objects held by id, and asks a server only when the held
 * object is stale or a reload is forced. The local player is read straight from the game adapter
 * and bypasses the profile map. A received record goes through Apply, which stamps it with the
 * core's clock, and IsValid measures later reads against that stamp. Callbacks may run before the
 * loading call returns. Pending requests hold a plain pointer to their cache, so the cache must
 * outlive them.
 */
#include "clans/core/model/PlayerProfiles.h"

#include <utility>

#include "clans/core/ClanCore.h"

namespace Clans {

// ---- LocalPlayerProfile

IGameAdapter* LocalPlayerProfile::Game() const { return core_.State().Game(); }

std::string LocalPlayerProfile::Id() const {
    IGameAdapter* game = Game();
    // With no game, or no player id yet, the local id is the empty string, and IsLocalPlayer then
    // matches an empty id.
    return game != nullptr ? game->PlayerId().value_or(std::string()) : std::string();
}
std::string LocalPlayerProfile::Nickname() const { return Game() != nullptr ? Game()->Nickname() : std::string(); }
int64_t LocalPlayerProfile::RegisterDate() const { return Game() != nullptr ? Game()->StartGameDate() : 0; }
double LocalPlayerProfile::Score() const { return Game() != nullptr ? Game()->Score() : 0; }
double LocalPlayerProfile::WeeklyScore() const { return Game() != nullptr ? Game()->WeeklyScore() : 0; }
std::optional<std::string> LocalPlayerProfile::Country() const {
    if (Game() == nullptr) return std::nullopt;
    return Game()->Country();
}
std::optional<std::string> LocalPlayerProfile::SubscriptionId() const {
    if (Game() == nullptr) return std::nullopt;
    return Game()->SubscriptionId();
}

std::shared_ptr<Clans::Icon> LocalPlayerProfile::Icon() {
    std::optional<std::string> text;
    if (Game() != nullptr) text = Game()->Icon();
    // With no game the text stays absent and the shared default icon results. Otherwise the held
    // icon is updated in place where possible, so a pointer returned earlier follows the game's
    // later changes.
    icon_ = Clans::Icon::UpdateIcon(icon_, text);
    return icon_;
}

// ---- PlayerProfile

std::string PlayerProfile::Nickname() const {
    return gamePlayer_ ? gamePlayer_->Nick().value_or(std::string()) : std::string();
}
std::optional<std::string> PlayerProfile::Country() const {
    return gamePlayer_ ? gamePlayer_->Country() : std::nullopt;
}
std::optional<std::string> PlayerProfile::SubscriptionId() const {
    return gamePlayer_ ? gamePlayer_->SubscriptionId() : std::nullopt;
}

std::shared_ptr<Clans::Icon> PlayerProfile::Icon() {
    // Before the first record arrives the shared default is returned but not stored in icon_.
    if (!gamePlayer_) return PredefinedIcon::DefaultIcon();
    if (!icon_) icon_ = Clans::Icon::UpdateIcon(icon_, gamePlayer_->Icon());
    return icon_;
}

void PlayerProfile::Apply(const std::shared_ptr<IPlayer>& gamePlayer, int64_t currentTime) {
    // This test comes before any change, so a mismatched record neither replaces the data nor
    // renews its freshness.
    if (!gamePlayer || gamePlayer->Id() != id_) return;
    lastSyncTime_ = currentTime;
    gamePlayer_ = gamePlayer;
    // The old icon is passed in so that it can be updated in place, and screens already holding it
    // show the new picture.
    icon_ = Clans::Icon::UpdateIcon(icon_, gamePlayer_->Icon());
    profileValid_ = true;
}

bool PlayerProfile::IsValid(int64_t actualTime) {
    if (!profileValid_) return false;
    // The limit is inclusive: a profile synced at 1000 is valid at 1600 and stale at 1601.
    if (actualTime - lastSyncTime_ <= validTime) return true;
    // The flag stays down until the next Apply, even if a later call passes an earlier time.
    profileValid_ = false;
    return false;
}

// ---- PlayerProfileCache

PlayerProfileCache::PlayerProfileCache(ClanCore& core) : core_(core), localPlayer_(core) {}

std::shared_ptr<PlayerProfile> PlayerProfileCache::GetPlayerProfile(const std::string& playerId) {
    // Callers must rule out the local player or handle null; the methods here that use the result
    // directly test IsLocalPlayer first.
    if (IsLocalPlayer(playerId)) return nullptr;
    // Indexing inserts a null slot for a new id, and the next line fills it. Later calls return
    // the same object, so updates reach everyone who holds it.
    auto& slot = cachedProfiles_[playerId];
    if (!slot) slot = std::make_shared<PlayerProfile>(playerId);
    return slot;
}

IPlayerProfile* PlayerProfileCache::GetCachedPlayer(const std::string& playerId) {
    if (IsLocalPlayer(playerId)) return &localPlayer_;
    // The raw pointer outlives the temporary shared_ptr because the map keeps its own reference
    // and erases nothing.
    return GetPlayerProfile(playerId).get();
}

void PlayerProfileCache::ValidateProfile(PlayerProfile* profile, const std::shared_ptr<IPlayer>& gamePlayer) {
    if (profile != nullptr) profile->Apply(gamePlayer, core_.ActualTime());
}

void PlayerProfileCache::GetPlayerAsync(const std::optional<std::string>& playerId, Block<IPlayerProfile*> onSuccess,
                                        FailBlock onFail) {
    // Empty ids are refused before the local test, since the local id is itself empty when there
    // is no game.
    if (!playerId || playerId->empty()) {
        DelegateUtils::SafeInvoke(onFail, -1, kIncorrectPlayerId);
        return;
    }
    if (IsLocalPlayer(*playerId)) {
        DelegateUtils::SafeInvoke(onSuccess, &localPlayer_);
        return;
    }
    std::shared_ptr<PlayerProfile> profile = GetPlayerProfile(*playerId);
    // A fresh profile is answered without looking for a server, so a missing game server matters
    // only for stale ones.
    if (profile->IsValid(core_.ActualTime())) {
        DelegateUtils::SafeInvoke(onSuccess, profile.get());
        return;
    }
    IGameServerConnection* server = core_.GameServer();
    if (server == nullptr) {
        DelegateUtils::SafeInvoke(onFail, -1, kNoGameServer);
        return;
    }
    server->GetPlayerById(
        profile->Id(),
        [this, profile, onSuccess](std::shared_ptr<IPlayer> record) {
            // The captured shared_ptr keeps the profile alive until the answer. If the record is
            // missing or has another id, Apply ignores it and onSuccess still receives the profile
            // as it was.
            ValidateProfile(profile.get(), record);
            DelegateUtils::SafeInvoke(onSuccess, profile.get());
        },
        std::move(onFail));
}

void PlayerProfileCache::LoadPlayersAsync(const std::vector<std::string>& playerIds, Block<> onSuccess,
                                          FailBlock onFail) {
    // One reading of the clock judges the whole list, so every id is measured against the same
    // moment.
    const int64_t now = core_.ActualTime();
    std::vector<std::string> loadList;
    for (const std::string& id : playerIds) {
        if (IsLocalPlayer(id)) continue;
        // Besides testing freshness, this call creates the map entry that the answer handler later
        // looks up.
        if (GetPlayerProfile(id)->IsValid(now)) continue;
        loadList.push_back(id);
    }
    if (loadList.empty()) {
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    IGameServerConnection* server = core_.GameServer();
    if (server == nullptr) {
        DelegateUtils::SafeInvoke(onFail, -1, kNoGameServer);
        return;
    }
    server->GetPlayersByIds(
        loadList,
        [this, onSuccess](PlayerList records) {
            // The stamp is the time of the answer, not of the request, so the validity period
            // starts when the data arrives.
            const int64_t time = core_.ActualTime();
            for (const auto& record : records) {
                if (!record) continue;
                const auto id = record->Id();
                if (!id) continue;
                // Using find instead of GetPlayerProfile keeps records with unknown ids from
                // adding entries. A requested player missing from the answer stays stale and is
                // asked for again next time, though onSuccess still runs.
                auto it = cachedProfiles_.find(*id);
                if (it != cachedProfiles_.end()) it->second->Apply(record, time);
            }
            DelegateUtils::SafeInvoke(onSuccess);
        },
        std::move(onFail));
}

void PlayerProfileCache::LoadPlayersAsync(const std::vector<std::shared_ptr<ClanUser>>& users, Block<> onSuccess,
                                          FailBlock onFail) {
    std::vector<std::string> ids;
    for (const auto& user : users)
        if (user) ids.push_back(user->Id);
    LoadPlayersAsync(ids, std::move(onSuccess), std::move(onFail));
}

void PlayerProfileCache::LoadPlayersForClanAsync(const Clan* clan, bool onlyClanMembers, Block<> onSuccess,
                                                 FailBlock onFail) {
    if (clan == nullptr) {
        DelegateUtils::SafeInvoke(onFail, -1, kClanIsNull);
        return;
    }
    std::vector<std::string> ids;
    for (const auto& user : clan->Users()) {
        if (!user) continue;
        // Join requests are skipped here: role 0 or below is left out, role 1 and above is kept.
        if (onlyClanMembers && !ClanRoleUtils::IsClanMember(user->Role)) continue;
        ids.push_back(user->Id);
    }
    if (ids.empty()) {
        DelegateUtils::SafeInvoke(onSuccess);
        return;
    }
    LoadPlayersAsync(ids, std::move(onSuccess), std::move(onFail));
}

// ---- ClanCache

std::shared_ptr<Clan> ClanCache::GetClan(const std::string& clanId) {
    auto& slot = cachedClans_[clanId];
    // A new clan starts with only its id; the same object is returned for that id from then on.
    if (!slot) slot = std::make_shared<Clan>(clanId);
    return slot;
}

void ClanCache::ValidateClan(Clan* clan) {
    // Clan::Apply gets only the time, so this call marks the moment of loading and carries no clan
    // data itself.
    if (clan != nullptr) clan->Apply(core_.ActualTime());
}

void ClanCache::LoadClanAsync(const std::optional<std::string>& clanId, bool force,
                              Block<std::shared_ptr<Clan>> onSuccess, FailBlock onFail) {
    if (!clanId || clanId->empty()) {
        DelegateUtils::SafeInvoke(onFail, -1, kIncorrectClanId);
        return;
    }
    std::shared_ptr<Clan> clan = GetClan(*clanId);
    // A forced load skips the freshness test and always goes on to the request.
    if (!force && clan->IsValid(core_.ActualTime())) {
        DelegateUtils::SafeInvoke(onSuccess, clan);
        return;
    }
    core_.GetClan(
        clan,
        [this, clan, onSuccess](std::shared_ptr<Clan>) {
            // The pointer in the answer is ignored. The cached clan, which was also passed to the
            // request, is stamped and handed on, so callers keep sharing one object per id. The
            // stamp must come before onSuccess, so that a callback asking for this clan again
            // finds it already marked.
            ValidateClan(clan.get());
            DelegateUtils::SafeInvoke(onSuccess, clan);
        },
        std::move(onFail));
}

}  // namespace Clans
