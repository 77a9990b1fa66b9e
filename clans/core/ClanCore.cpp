/*
 * Keeps one player's clan state in step with the game and the clan server. ConnectWithGame
 * supplies the adapter that the later steps read, and for a registered player starts a chain of
 * requests: the player, then the clan and its profiles, then the main info. FullInitializeFinished
 * writes the results of that chain into the shared state and follows them with a score update.
 * Callbacks may arrive long after the call that started them, so they read the game, caches and
 * clan from the state again instead of keeping pointers. ClansService owns the core and keeps a
 * disposed one alive until the service itself is destroyed.
 */
#include "clans/core/ClanCore.h"

#include <fmt/format.h>

#include <utility>

#include "foundation/assets/UICache.h"
#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/referals/ReferalsFeature.h"
#include "framework/services/GameServerFeature.h"
#include "clans/core/analytics/AnalyticsExtension.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/core/networking/NetworkInvalidateCodes.h"
#include "platform/engine/Log.h"

namespace Clans {

// Both OpenFragment overloads end here, so each attempt to open a screen logs the same message. No
// show-state event is raised, so listeners hear nothing.
void LoggingClansController::Open(const ScreenRoot&) { GameCore::Logger::Log(ClanCore::logTag, kMessage); }

// Works on a copy and fills only the blank functions, so a caller can replace one source and keep
// the defaults for the others. A blank `screens` stays blank here; the ClanCore constructor
// handles that case.
ClanCoreServices ClanCoreServices::WithDefaults() const {
    ClanCoreServices result = *this;
    if (!result.actualTime) {
        // The clock is taken once, when the clans are built; it lives as long as the registry.
        ChronometerFeature* chronometer = FeatureStorageUtils::Get<ChronometerFeature>();
        // Without the chronometer feature the time reads as 0.
        result.actualTime = [chronometer] { return chronometer != nullptr ? chronometer->ActualTime() : 0; };
    }
    if (!result.gameServer) {
        // Unlike the clock, this and the two sources below look the feature up on each call, so
        // they follow what the registry holds at that moment. A missing feature gives null.
        result.gameServer = []() -> IGameServerConnection* {
            GameServerFeature* feature = FeatureStorageUtils::Get<GameServerFeature>();
            return feature != nullptr ? feature->Connection() : nullptr;
        };
    }
    if (!result.referals) {
        result.referals = []() -> IReferalsModule* {
            ReferalsFeature* feature = FeatureStorageUtils::Get<ReferalsFeature>();
            return feature != nullptr ? feature->Referals() : nullptr;
        };
    }
    if (!result.saveProvider) {
        result.saveProvider = []() -> ISaveProvider* {
            SaveFeature* feature = FeatureStorageUtils::Get<SaveFeature>();
            return feature != nullptr ? feature->SaveManager() : nullptr;
        };
    }
    return result;
}

}  // namespace Clans

using Clans::Clan;
using Clans::ClanUserAnswer;
using Clans::PlayerMainInfo;

// The order matters: the events core takes a reference to the connection, so the connection is
// made first, and the state must exist before the warehouse and events are stored in it. The
// `settings` argument has been moved from by the time the body runs, so the body must use
// `settings_`.
ClanCore::ClanCore(Clans::ClanFullSettings settings, Clans::ClanCoreServices services)
    : settings_(std::move(settings)), services_(services.WithDefaults()), state_(std::make_shared<Clans::State>()) {
    connection_ = std::make_unique<Networking::ServerConnection>(settings_);
    state_->SetWarehouse(
        std::make_unique<Clans::Warehouse>(*this, settings_.parameters.warehouse, services_.saveProvider));
    state_->SetEventsCore(std::make_unique<Clans::EventsCore>(*this, settings_, *connection_));
    // The factory sees a core whose state, warehouse, events and connection are in place. If there
    // is no factory, or it returns null, the logging controller steps in, so `controller_` is not
    // null afterwards and the Show methods can use it unchecked.
    if (services_.screens) controller_ = services_.screens->Create(*this, settings_);
    if (!controller_) controller_ = std::make_unique<Clans::LoggingClansController>();
}

ClanCore::~ClanCore() {
    // The state may outlive the core: the events, which use both, go first. Requests in flight
    // end without a callback before the state they would write goes.
    state_->SetEventsCore(nullptr);
    state_->SetWarehouse(nullptr);
    connection_.reset();
}

int64_t ClanCore::ActualTime() const { return services_.actualTime(); }

IGameServerConnection* ClanCore::GameServer() const { return services_.gameServer(); }

// Empty when no game is connected or the game has no player id yet; callers get no other sign of
// it.
std::string ClanCore::OwnId() const {
    IGameAdapter* game = state_->Game();
    return game != nullptr ? game->PlayerId().value_or(std::string()) : std::string();
}

std::string ClanCore::IconText(const std::shared_ptr<Clans::Icon>& icon) {
    return (icon ? icon : Clans::Icon::CreateDefaultIcon())->ToJson().dump();
}

void ClanCore::InitState(const Json& save) { state_->FromJson(save); }

ClanCore::Json ClanCore::ToJson() { return state_->ToJSon(); }

// The caches are rebuilt on each call, even with a null adapter, so nothing cached for a previous
// game carries over. Pointers taken from the old caches do not survive this call.
void ClanCore::ConnectWithGame(IGameAdapter* gameAdapter, IAnalyticsAdapter* analyticsAdapter) {
    state_->SetGame(gameAdapter);
    state_->SetAnalytics(analyticsAdapter);
    state_->SetProfileCache(std::make_unique<Clans::PlayerProfileCache>(*this));
    state_->SetClanCache(std::make_unique<Clans::ClanCache>(*this));
    if (auto* warehouse = state_->Warehouse()) warehouse->OnGameConnected();
    if (gameAdapter == nullptr) {
        GameCore::Logger::Warning(logTag, "ConnectWithGame without a game adapter.");
        return;
    }
    // The key goes to the connection before the first requests that validation sends.
    connection_->PlayerKeyAcquired(gameAdapter->PlayerKey());
    // Not forced: reconnecting with a state that is already initialised sends no new validation.
    if (state_->Registered()) FullStateInitialize(false, nullptr, nullptr);
}

void ClanCore::FullStateInitialize(bool force, Block<> onSuccess, FailBlock onFail) {
    if (force || !state_->Initialized()) {
        ValidatePlayer(force, std::move(onSuccess), std::move(onFail));
        return;
    }
    // Already initialised: a caller waiting for an answer gets one.
    DelegateUtils::SafeInvoke(onSuccess);
}

void ClanCore::Validate(Block<> onSuccess, FailBlock onFail) { ValidatePlayer(true, std::move(onSuccess), std::move(onFail)); }

void ClanCore::ValidatePlayer(bool, Block<> onSuccess, FailBlock onFail) {
    // Leaves before the generation is raised, so a call without a game does not discard a
    // validation already in flight.
    if (state_->Game() == nullptr) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    // Example: call A takes generation 1 and call B takes 2 while A is still waiting. A's answer
    // finds 1 against 2 and is dropped without calling anyone. B's answer matches, and since both
    // callers sit in the waiter list, it answers A and B together.
    const uint64_t generation = ++validationGeneration_;
    validationWaiters_.push_back({std::move(onSuccess), std::move(onFail)});
    // An older validation's answer is dropped: the newest one answers all callers.
    auto succeed = [this, generation] {
        if (generation != validationGeneration_) return Block<>();
        // The list is emptied before any waiter is called, so a waiter that starts a new
        // validation adds itself to a fresh list and not to the one being walked. The calls are
        // returned as a block so that FullInitializeFinished can write the state first and notify
        // afterwards.
        auto waiters = std::move(validationWaiters_);
        validationWaiters_.clear();
        return Block<>([waiters] {
            for (const auto& waiter : waiters) DelegateUtils::SafeInvoke(waiter.onSuccess);
        });
    };
    // Shared by the three requests below: a failure at any step ends the chain, and the stored
    // user, clan and flags stay as they were.
    FailBlock fail = [this, generation](int64_t code, const std::string& message) {
        if (generation != validationGeneration_) return;
        auto waiters = std::move(validationWaiters_);
        validationWaiters_.clear();
        for (const auto& waiter : waiters) DelegateUtils::SafeInvoke(waiter.onFail, code, message);
    };
    const std::string playerId = OwnId();
    connection_->GetClanUser(
        playerId, playerId,
        [this, playerId, succeed, fail, generation](Networking::ClanUserAnswerPtr answer) {
            if (generation != validationGeneration_) return;
            // Not being in a clan is a successful outcome, as is a missing answer. Finishing with
            // a null clan and null info clears the stored clan and sets the unread count to 0.
            if (!answer || answer->status != Clans::UserStatus::InClan || !answer->user || answer->user->ClanId.empty()) {
                FullInitializeFinished(answer, nullptr, nullptr, succeed());
                return;
            }
            // The bool that tells whether the profiles loaded is ignored in the callback, so a
            // failed profile load does not fail the validation.
            GetClanAndValidateProfiles(
                answer->user->ClanId, false,
                [this, playerId, answer, succeed, fail, generation](std::shared_ptr<Clan> clan, bool) {
                    if (generation != validationGeneration_) return;
                    connection_->GetUserMainInfo(
                        playerId, true,
                        [this, answer, clan, succeed, generation](Networking::PlayerMainInfoPtr info) {
                            if (generation != validationGeneration_) return;
                            FullInitializeFinished(answer, clan, info, succeed());
                        },
                        fail);
                },
                fail);
        },
        fail);
}

// The flags and user data are written before onSuccess, so waiters read the new state. The score
// update comes last because it needs the clan and role that UpdateFullUserInfo has just stored.
void ClanCore::FullInitializeFinished(const std::shared_ptr<ClanUserAnswer>& answer, const std::shared_ptr<Clan>& clan,
                                      const std::shared_ptr<PlayerMainInfo>& info, Block<> onSuccess) {
    state_->SetInitialized(true);
    state_->SetValidated(true);
    ValidateWarehouse();
    UpdateFullUserInfo(answer.get(), clan, info.get());
    DelegateUtils::SafeInvoke(onSuccess);
    UpdateScore(UpdateImportance::Important);
}

void ClanCore::ValidateWarehouse() {
    if (auto* warehouse = state_->Warehouse()) warehouse->TryToValidateWithServer(nullptr, nullptr);
}

void ClanCore::UpdateFullUserInfo(const ClanUserAnswer* answer, const std::shared_ptr<Clan>& clan,
                                  const PlayerMainInfo* info) {
    // A null answer keeps the previous user fields, whereas the clan below is replaced in either
    // case, and a null clan clears it.
    if (answer != nullptr) {
        state_->SetUserStatus(answer->status);
        state_->SetUser(answer->user);
        state_->SetKickerId(answer->kickerId);
        state_->SetClanTitle(answer->clanTitle);
        state_->SetClanIcon(answer->clanIcon);
    }
    state_->SetClan(clan);
    // Read after SetUser, so the battle id belongs to the new user. Without a user the id is -1,
    // and without info the battle time is -1 and there is no battle.
    if (auto* events = state_->EventsCore()) {
        const auto& user = state_->User();
        events->UpdateBattleData(user ? user->BattleId : -1, info != nullptr ? info->nextBattleTime : -1,
                                 info != nullptr && info->haveBattle);
    }
    // Without info only the unread count is reset; the last feed item and the stored events keep
    // their earlier values.
    if (info == nullptr) {
        state_->SetUnreadedMessageCount(0);
        return;
    }
    state_->SetLastFeedItemId(info->lastEntry);
    state_->SetUnreadedMessageCount(info->unread);
    state_->SetEvents(info->events.value_or(Json()));
}

// Refreshes the user data around a clan the caller already holds, so no clan is requested. It
// leaves the initialised and validated flags alone and sends no score.
void ClanCore::LoadFullUserInfo(const std::shared_ptr<Clan>& clan, Block<> onSuccess, FailBlock onFail) {
    const std::string playerId = OwnId();
    connection_->GetClanUser(
        playerId, playerId,
        [this, playerId, clan, onSuccess, onFail](Networking::ClanUserAnswerPtr answer) {
            connection_->GetUserMainInfo(
                playerId, true,
                [this, answer, clan, onSuccess](Networking::PlayerMainInfoPtr info) {
                    ValidateWarehouse();
                    UpdateFullUserInfo(answer.get(), clan, info.get());
                    DelegateUtils::SafeInvoke(onSuccess);
                },
                onFail);
        },
        onFail);
}

void ClanCore::RegisterPlayer(const std::string& nickname, std::shared_ptr<Clans::Icon> inIcon,
                              const std::string& country, Block<> onSuccess, FailBlock onFail) {
    IGameAdapter* game = state_->Game();
    // Registering twice is refused here, before the game is asked.
    if (state_->Registered() || game == nullptr) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    game->RegisterPlayer(
        nickname, IconText(inIcon), country,
        [this, onSuccess] {
            state_->SetRegistered(true);
            if (auto* cache = state_->ProfileCache()) cache->LocalPlayer().ResetIcon();
            // Forced, because the state may already count as initialised from before the
            // registration. By now the registration itself has succeeded, so a failed validation
            // is only logged and the caller still gets onSuccess.
            FullStateInitialize(true, onSuccess, [onSuccess](int64_t code, const std::string& message) {
                engine::LogInfo(fmt::format("RegisterPlayer: {}; {}", code, message));
                DelegateUtils::SafeInvoke(onSuccess);
            });
        },
        std::move(onFail));
}

void ClanCore::UpdatePlayerRequest(const std::string& nickname, std::shared_ptr<Clans::Icon> icon,
                                   const std::string& country, Block<> onSuccess, FailBlock onFail) {
    IGameAdapter* game = state_->Game();
    if (!state_->Registered() || game == nullptr) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    // The cost is only prepared here. It is spent in UpdatePlayer once the update has succeeded,
    // so a failed update costs the player nothing.
    game->PrepareForSpendHardCurrency(
        Params().updatePlayerCost,
        [this, nickname, icon, country, onSuccess, onFail] { UpdatePlayer(nickname, icon, country, onSuccess, onFail); },
        onFail);
}

void ClanCore::UpdatePlayer(const std::string& nickname, std::shared_ptr<Clans::Icon> icon, const std::string& country,
                            Block<> onSuccess, FailBlock onFail) {
    // Looked up again because the preparation may answer later, when the game could have been
    // disconnected or replaced.
    IGameAdapter* game = state_->Game();
    if (game == nullptr) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    // Set before IconText, whose own fallback is therefore not used on this path.
    if (!icon) icon = std::make_shared<Clans::PredefinedIcon>(0);
    game->UpdatePlayer(
        nickname, IconText(icon), country,
        [this, onSuccess] {
            // If the game has gone by the time the answer comes, nothing is spent, but the caller
            // still hears success.
            if (IGameAdapter* current = state_->Game())
                current->SpendHardCurrency(Params().updatePlayerCost, PlaceOfSpendResources::UpdatePlayer);
            if (auto* cache = state_->ProfileCache()) cache->LocalPlayer().ResetIcon();
            DelegateUtils::SafeInvoke(onSuccess);
        },
        std::move(onFail));
}

void ClanCore::UpdateScore(UpdateImportance importance) {
    const int64_t now = ActualTime();
    float delay = 0;
    if (importance == UpdateImportance::Important) delay = Params().updateRequestImportantDelay;
    else if (importance == UpdateImportance::Default) delay = Params().updateRequestDelay;
    // Example with a delay of 60 and a last update at 1000: at 1030 only 30 have passed, 60 > 30,
    // and the call is skipped; at 1060 the test 60 > 60 is false and the score is sent. Force
    // keeps the delay at 0, so it passes unless the clock is behind the last update time.
    if (delay > static_cast<float>(now - state_->LastUpdateTime())) return;
    UpdateScore(now, nullptr, nullptr);
}

void ClanCore::UpdateScore(Block<> onSuccess, FailBlock onFail) {
    UpdateScore(ActualTime(), std::move(onSuccess), std::move(onFail));
}

void ClanCore::UpdateScore(int64_t actualTime, Block<> onSuccess, FailBlock onFail) {
    // Stamped before the checks and the request, so an attempt that is refused or fails also
    // restarts the delay for the gated overload. The overloads with callbacks ignore that delay.
    state_->SetLastUpdateTime(actualTime);
    IGameAdapter* game = state_->Game();
    // The order protects the dereference: the role is read only after IsUserInClan has passed.
    if (!state_->IsUserInClan() || !Clans::ClanRoleUtils::IsClanMember(state_->User()->Role) || game == nullptr) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    connection_->UpdateScore(
        OwnId(), state_->Clan()->Id(), game->Score(), game->GenerateAdditionalScoreData(),
        [this, onSuccess](Networking::UpdateScoreAnswerPtr answer) {
            // The player may have left the clan while the request was running, so the clan is
            // fetched again and may be null; onSuccess is called either way.
            if (auto clan = state_->Clan()) clan->UpdateScore(answer.get());
            DelegateUtils::SafeInvoke(onSuccess);
        },
        std::move(onFail));
}

void ClanCore::GetClan(const std::shared_ptr<Clan>& clan, Block<std::shared_ptr<Clan>> onSuccess, FailBlock onFail) {
    if (!clan) {
        DelegateUtils::SafeInvoke(onFail);
        return;
    }
    connection_->GetClan(
        clan, [onSuccess](std::shared_ptr<Clan> loaded) { DelegateUtils::SafeInvoke(onSuccess, loaded); },
        std::move(onFail));
}

void ClanCore::GetClanAndValidateProfiles(const std::string& clanId, bool onlyClanMembers,
                                          Block<std::shared_ptr<Clan>, bool> onSuccess, FailBlock onFail) {
    // Loads into a new Clan object, so the clan held by the state is not touched unless the caller
    // stores the result.
    GetClanAndValidateProfiles(std::make_shared<Clan>(clanId), onlyClanMembers, std::move(onSuccess),
                               std::move(onFail));
}

void ClanCore::GetClanAndValidateProfiles(const std::shared_ptr<Clan>& clan, bool onlyClanMembers,
                                          Block<std::shared_ptr<Clan>, bool> onSuccess, FailBlock onFail) {
    GetClan(
        clan,
        [this, onlyClanMembers, onSuccess](std::shared_ptr<Clan> loaded) {
            Clans::PlayerProfileCache* cache = state_->ProfileCache();
            // The profile cache is created by ConnectWithGame. Before that the clan is still
            // delivered, with false for its profiles.
            if (cache == nullptr) {
                DelegateUtils::SafeInvoke(onSuccess, loaded, false);
                return;
            }
            // The loader gets a raw pointer; the shared `loaded` captured by both callbacks keeps
            // the clan alive for as long as either of them is held.
            cache->LoadPlayersForClanAsync(
                loaded.get(), onlyClanMembers, [onSuccess, loaded] { DelegateUtils::SafeInvoke(onSuccess, loaded, true); },
                [onSuccess, loaded](int64_t code, const std::string& message) {
                    engine::LogInfo(fmt::format("ValidateClanUsers: {}; {}", code, message));
                    DelegateUtils::SafeInvoke(onSuccess, loaded, false);
                });
        },
        std::move(onFail));
}


void ClanCore::Show(const ScreenRoot& root) { controller_->Open(root); }

void ClanCore::ShowFragment(const ScreenRoot& root, FragmentKind kind) { controller_->OpenFragment(root, kind); }

void ClanCore::ShowFragment(const ScreenRoot& root, const std::string& fragmentKey, const Json& data, bool checkShowed) {
    controller_->OpenFragment(root, fragmentKey, data, checkShowed);
}

// The returned token is what RemoveOnClansShowStateChanged needs to drop this listener.
uint64_t ClanCore::AddOnClansShowStateChanged(Block<bool> listener) {
    return controller_->AddOnShowStateChanged(std::move(listener));
}

void ClanCore::RemoveOnClansShowStateChanged(uint64_t token) { controller_->RemoveOnShowStateChanged(token); }

namespace Clans {

IClanCore* ClansService::Init(const ClanSettingsSource& settings) {
    // Hands the existing settings to the typed overload, which logs the warning and returns the
    // current instance. The new `settings` are ignored and no atlas is taken.
    if (instance_) return Init(instance_->Settings());
    auto atlas = Korvel::GameCore::Graphic::UICache::Instance().TakeAtlas("core");
    return Init(ClanFullSettings::FromSource(settings, atlas.get()));
}

ClanCore* ClansService::Init(ClanFullSettings settings) {
    if (instance_) {
        GameCore::Logger::Warning(ClanCore::logTag, "'ClanCore.Init' called twice.");
        return instance_.get();
    }
    // Must run before the settings are moved into the core, which keeps its own copy and passes it
    // to the screens' Create. `services_` is copied and not moved, so another core can be built
    // after Dispose.
    if (services_.screens) services_.screens->PrepareSettings(settings);
    instance_ = std::make_unique<ClanCore>(std::move(settings), services_);
    return instance_.get();
}

void ClansService::Dispose() {
    // The move leaves `instance_` null, so the next Init builds a new core. The old core's
    // destructor does not run here, so its requests in flight are not cut off.
    if (instance_) disposed_.push_back(std::move(instance_));
}

}  // namespace Clans
