// The clan, member, feed, ranking and resource operations of ClanCore.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "clans/core/ClanCore.h"
#include "clans/core/analytics/AnalyticsExtension.h"
#include "clans/core/model/ValidateHelper.h"
#include "clans/core/networking/ConnectionBehaviour.h"
#include "clans/core/networking/NetworkInvalidateCodes.h"
#include "platform/engine/Log.h"

using Clans::Clan;
using Clans::ClanRole;
using Clans::UserStatus;
namespace Analytics = Clans::Analytics;

namespace {

// Fails with code -1 and an empty text. The local checks below use it before any request goes out,
// and OnTrue uses it for an answer whose flag is false.
void Refuse(const FailBlock& onFail) { DelegateUtils::SafeInvoke(onFail, -1, std::string()); }

// A false flag is a failure of the life-cycle and member commands.
Networking::ServerConnection::SuccessBlock OnTrue(Block<> onTrue, FailBlock onFail) {
    // The answer comes after the caller has returned, so the closure owns both callbacks.
    return [onTrue = std::move(onTrue), onFail = std::move(onFail)](NetworkSuccessAnswer answer) {
        // onTrue is called directly, so it must not be empty; the callers wrap the user's
        // onSuccess in a lambda of their own. Errors of the request itself do not pass here: they
        // reach the onFail given to the connection beside this block.
        if (answer.success) onTrue();
        else Refuse(onFail);
    };
}

}  // namespace

// Compares the numeric values, so ClanRole must list its roles from lowest to highest rank.
// Without a member record the result is false, even for the lowest role.
bool ClanCore::HasRoleAtLeast(ClanRole role) const {
    const auto& user = state_->User();
    return user && static_cast<int>(user->Role) >= static_cast<int>(role);
}

// Without a clan the id is empty text, and the top, recommendation and other calls that need no
// membership send it like that.
std::string ClanCore::OwnClanId() const {
    const auto& clan = state_->Clan();
    return clan ? clan->Id() : std::string();
}

// Runs in three steps: the local checks, the preparation of the payment, then CreateClan, which
// sends the request and spends only once a clan has come back.
void ClanCore::CreateClanRequest(const Clans::ClanEdit& edit, Block<> onSuccess, FailBlock onFail) {
    IGameAdapter* game = state_->Game();
    // Either sign of membership is enough to refuse. State starts with the status InClan, so
    // creating is refused until another status has been written.
    if (state_->UserStatus() == UserStatus::InClan || state_->Clan() || game == nullptr) return Refuse(onFail);
    // A clan needs a name: refused before anything is prepared, sent or spent.
    if (!Clans::ValidateHelper::HasVisibleCharacter(edit.Title))
        return DelegateUtils::SafeInvoke(onFail, -1, std::string(Networking::ConnectionBehaviour::kIncorrectInput));
    // The lambda keeps its own copy of edit, because the caller's object may be gone when the
    // preparation ends.
    game->PrepareForSpendHardCurrency(
        Params().createClanCost, [this, edit, onSuccess, onFail] { CreateClan(edit, onSuccess, onFail); }, onFail);
}

void ClanCore::CreateClan(const Clans::ClanEdit& edit, Block<> onSuccess, FailBlock onFail) {
    IGameAdapter* game = state_->Game();
    if (game == nullptr) return Refuse(onFail);
    connection_->CreateClan(
        &edit, game->GenerateAdditionalDataForCreateClan(),
        [this, onSuccess, onFail](Networking::ClanPtr clan) {
            // An answer without a clan counts as a failure and must be caught before the spending
            // below.
            if (!clan) return Refuse(onFail);
            if (IGameAdapter* current = state_->Game())
                current->SpendHardCurrency(Params().createClanCost, PlaceOfSpendResources::CreateClan);
            // The member record comes from this load, so the player can be added to the clan's
            // users only in its success callback. onSuccess waits for that too, and the caller
            // then finds himself among the members.
            LoadFullUserInfo(
                clan,
                [this, clan, onSuccess] {
                    if (state_->User()) clan->AddClanUser(state_->User());
                    DelegateUtils::SafeInvoke(onSuccess);
                },
                onFail);
            // Without the gate: a clock that went back must not hold the stamp back.
            UpdateScore(nullptr, nullptr);
            // Reported whatever LoadFullUserInfo ends with, since the clan already exists on the
            // server.
            Analytics::AnalyticsExtension::OnClanCreated(state_->Analytics(), clan->Id(), clan->Title());
        },
        onFail);
}

// Same three steps as CreateClanRequest, but for a current clan and a user who is at least
// Moderator.
void ClanCore::UpdateClanRequest(const Clans::ClanEdit& edit, Block<> onSuccess, FailBlock onFail) {
    IGameAdapter* game = state_->Game();
    if (state_->UserStatus() != UserStatus::InClan || !state_->Clan() || !HasRoleAtLeast(ClanRole::Moderator) ||
        game == nullptr)
        return Refuse(onFail);
    if (!Clans::ValidateHelper::HasVisibleCharacter(edit.Title))
        return DelegateUtils::SafeInvoke(onFail, -1, std::string(Networking::ConnectionBehaviour::kIncorrectInput));
    game->PrepareForSpendHardCurrency(
        Params().updateClanCost, [this, edit, onSuccess, onFail] { UpdateClan(edit, onSuccess, onFail); }, onFail);
}

void ClanCore::UpdateClan(const Clans::ClanEdit& edit, Block<> onSuccess, FailBlock onFail) {
    // Checked again because the clan may have been left or disbanded between the request and the
    // end of the payment's preparation.
    if (!state_->Clan()) return Refuse(onFail);
    connection_->UdpateClan(
        &edit, state_->Clan(),
        [this, onSuccess](Networking::ClanPtr) {
            // The cost is taken only after the server has accepted the edit; a failed request goes
            // to onFail and costs nothing.
            if (IGameAdapter* game = state_->Game())
                game->SpendHardCurrency(Params().updateClanCost, PlaceOfSpendResources::UpdateClan);
            DelegateUtils::SafeInvoke(onSuccess);
            UpdateScore(nullptr, nullptr);
            // The clan is read afresh, since onSuccess has already run and may have changed the
            // current one. The clan in the answer is not used.
            if (const auto& clan = state_->Clan())
                Analytics::AnalyticsExtension::OnClanUpdated(state_->Analytics(), clan->Id(), clan->Title());
        },
        onFail);
}

// Keeps what the screens need after the clan is gone. It must run before ClanExit, which clears
// the clan that the title, the icon and the analytics values are read from.
void ClanCore::DisbandBookkeeping() {
    const auto clan = state_->Clan();
    state_->SetUserStatus(UserStatus::ClanDisbanded);
    // The player's own id as the kicker marks a clan he disbanded himself.
    state_->SetKickerId(OwnId());
    state_->SetClanTitle(clan ? clan->Title() : std::string());
    state_->SetClanIcon(clan ? clan->Icon() : nullptr);
    Analytics::AnalyticsExtension::OnDisbandClan(state_->Analytics(), clan ? clan->Id() : std::string(),
                                                 clan ? clan->Title() : std::string());
}

// The last step of leaving and disbanding. The caller writes the user status first, because
// SetClan raises OnClanChanged at once and its handlers may read that status.
void ClanCore::ClanExit(const Block<>& onSuccess) {
    // The handlers run while the member record is still set. From here on IsUserInClan is false,
    // whatever the status says.
    state_->SetClan(nullptr);
    state_->SetUser(nullptr);
    if (auto* events = state_->EventsCore()) events->OnClanLeaved();
    // Called last, so the caller sees a state without clan and user, and clan events that already
    // know of the exit.
    DelegateUtils::SafeInvoke(onSuccess);
}

void ClanCore::DeleteClan(Block<> onSuccess, FailBlock onFail) {
    if (!state_->IsUserInClan() || !HasRoleAtLeast(ClanRole::Administrator)) return Refuse(onFail);
    // onFail is passed twice on purpose: inside OnTrue for a false flag, and on its own for a
    // request that failed.
    connection_->DeleteClan(OwnClanId(), OwnId(),
                            OnTrue(
                                [this, onSuccess] {
                                    DisbandBookkeeping();
                                    ClanExit(onSuccess);
                                },
                                onFail),
                            onFail);
}

void ClanCore::JoinClan(const std::shared_ptr<Clan>& clan, Block<> onSuccess, FailBlock onFail) {
    IGameAdapter* game = state_->Game();
    // Only the status is tested for membership here, so a player whose status is still the initial
    // InClan cannot join.
    if (!clan || state_->UserStatus() == UserStatus::InClan || game == nullptr) return Refuse(onFail);
    connection_->JoinToClan(OwnId(), clan->Id(), game->Score(), game->GenerateAdditionalScoreData(),
                            OnTrue(
                                [this, clan, onSuccess, onFail] {
                                    // As in CreateClan, the player is added to the clan's users
                                    // once his record is loaded, and success is reported after
                                    // that.
                                    LoadFullUserInfo(
                                        clan,
                                        [this, clan, onSuccess] {
                                            if (state_->User()) clan->AddClanUser(state_->User());
                                            DelegateUtils::SafeInvoke(onSuccess);
                                        },
                                        onFail);
                                    // Depends only on the accepted join, not on the load started
                                    // above.
                                    Analytics::AnalyticsExtension::OnJoinToClan(state_->Analytics(), clan->Id(),
                                                                                clan->Title());
                                },
                                onFail),
                            onFail);
}

// Handles the flag itself instead of through OnTrue, because a false one has to reset the
// validated mark as well.
void ClanCore::LeaveClan(Block<> onSuccess, FailBlock onFail) {
    if (!state_->IsUserInClan()) return Refuse(onFail);
    connection_->LeaveClan(
        OwnId(), OwnClanId(),
        [this, onSuccess, onFail](NetworkSuccessAnswer answer) {
            if (!answer.success) {
                // The landing panel re-validates.
                state_->SetValidated(false);
                return Refuse(onFail);
            }
            const auto clan = state_->Clan();
            // An administrator who leaves takes the clan down with him, so this ends like
            // DeleteClan: status ClanDisbanded, with title and icon kept. Others get the status
            // Left, and the kicker id stays as it was. The role must be read before ClanExit
            // clears the user.
            if (state_->User() && Clans::ClanRoleUtils::IsAdministrator(state_->User()->Role)) {
                DisbandBookkeeping();
            } else {
                state_->SetUserStatus(UserStatus::Left);
                Analytics::AnalyticsExtension::OnLeaveClan(state_->Analytics(), clan ? clan->Id() : std::string(),
                                                           clan ? clan->Title() : std::string());
            }
            ClanExit(onSuccess);
        },
        onFail);
}

void ClanCore::SwitchPushes(bool enabled, Block<> onSuccess, FailBlock onFail) {
    if (!state_->IsUserInClan()) return Refuse(onFail);
    connection_->SwitchPushes(OwnId(), enabled,
                              OnTrue(
                                  [this, enabled, onSuccess] {
                                      // The local record follows only after the server has agreed,
                                      // so a refused switch leaves the old setting. If the record
                                      // is gone by then, just this write is skipped.
                                      if (const auto& user = state_->User()) user->PushesEnabled = enabled;
                                      DelegateUtils::SafeInvoke(onSuccess);
                                  },
                                  onFail),
                              onFail);
}

// The shared path of promoting, demoting and kicking. command is the ServerConnection method to
// call, with the target's id, the player's own id and the clan id in that order; change repeats
// the accepted command on the local clan.
void ClanCore::ChangeMember(MemberCommand command, const std::string& playerId,
                            std::function<void(Clan&)> change, Block<> onSuccess, FailBlock onFail) {
    if (!state_->IsUserInClan() || !HasRoleAtLeast(ClanRole::Moderator)) return Refuse(onFail);
    ((*connection_).*command)(playerId, OwnId(), OwnClanId(),
                              OnTrue(
                                  [this, change, onSuccess] {
                                      // The clan may be gone when the answer comes. The local
                                      // change is then skipped, but the command did succeed and is
                                      // reported so.
                                      if (const auto& clan = state_->Clan()) change(*clan);
                                      DelegateUtils::SafeInvoke(onSuccess);
                                      // Raised after the change and onSuccess, so its handlers
                                      // find the members already updated.
                                      state_->OnUserPerformImportantAction.Invoke();
                                  },
                                  onFail),
                              onFail);
}

namespace {

// Repeats a role change on the local clan. A player who is not in its list is passed over, and the
// join requests are still recalculated.
void ChangeRole(Clan& clan, const std::string& playerId, bool promote) {
    if (const auto user = clan.GetUser(playerId)) {
        if (promote) user->Promote();
        else user->Demote();
    }
    clan.RecalculateJoinRequests();
}

}  // namespace

void ClanCore::PromotePlayer(const std::string& playerId, Block<> onSuccess, FailBlock onFail) {
    // The lambda copies playerId, because it runs with the answer, when the caller's string may no
    // longer exist.
    ChangeMember(&Networking::ServerConnection::PromoteUser, playerId,
                 [playerId](Clan& clan) { ChangeRole(clan, playerId, true); }, std::move(onSuccess), std::move(onFail));
}

void ClanCore::DemotePlayer(const std::string& playerId, Block<> onSuccess, FailBlock onFail) {
    ChangeMember(&Networking::ServerConnection::DemoteUser, playerId,
                 [playerId](Clan& clan) { ChangeRole(clan, playerId, false); }, std::move(onSuccess),
                 std::move(onFail));
}

void ClanCore::KickFromClan(const std::string& playerId, Block<> onSuccess, FailBlock onFail) {
    // Removes the player locally only after a true flag, so a refused kick leaves the list as it
    // was.
    ChangeMember(&Networking::ServerConnection::KickFromClan, playerId,
                 [playerId](Clan& clan) { clan.RemoveUser(playerId); }, std::move(onSuccess), std::move(onFail));
}

void ClanCore::GetIncomingPlayers(Block<Networking::ClanUsers> onSuccess, FailBlock onFail) {
    if (!state_->IsUserInClan() || !HasRoleAtLeast(ClanRole::Moderator)) return Refuse(onFail);
    // The clan object itself is passed, not its id; IsUserInClan has made sure that it is not
    // null.
    connection_->GetIncomingPlayers(OwnId(), state_->Clan(), std::move(onSuccess), std::move(onFail));
}

// Open to players without a clan, who send an empty clan id.
void ClanCore::GetWorldTop(int page, Block<Networking::TopResponsePtr> onSuccess, FailBlock onFail) {
    connection_->GetWorldTop(OwnClanId(), page, std::move(onSuccess), std::move(onFail));
}

void ClanCore::GetLocalTop(int page, const std::string& country, Block<Networking::TopResponsePtr> onSuccess,
                           FailBlock onFail) {
    // The connection takes the country before the page, the reverse of this method's own order.
    // The country goes on as given, while GetRecommendedClans puts its own through
    // ValidateCountry.
    connection_->GetLocalTop(OwnClanId(), country, page, std::move(onSuccess), std::move(onFail));
}

void ClanCore::GetRecommendedClans(Block<Networking::TopResponsePtr> onSuccess, FailBlock onFail) {
    IGameAdapter* game = state_->Game();
    std::optional<std::string> country;
    // The existence of the profile cache decides, not what it holds: the game's country is asked
    // for only when there is no cache. With neither, ValidateCountry gets an empty optional.
    if (auto* cache = state_->ProfileCache()) country = cache->LocalPlayer().Country();
    else if (game != nullptr) country = game->Country();
    connection_->GetRecommendedClans(OwnId(), OwnClanId(), Clans::ValidateHelper::ValidateCountry(country),
                                     game != nullptr ? game->Score() : 0, std::move(onSuccess), std::move(onFail));
}

void ClanCore::SearchClan(const Clans::ClanSearch& search, int page, Block<Networking::ClanList> onSuccess,
                          FailBlock onFail) {
    IGameAdapter* game = state_->Game();
    // Without a game adapter the search still runs, with a score of 0.
    connection_->SearchClan(search, game != nullptr ? game->Score() : 0, page, std::move(onSuccess),
                            std::move(onFail));
}

// Certain error codes mean that the local state no longer matches the server's. The matching one
// clears the validated mark; other codes leave it, and the callers pass the error on in both
// cases.
void ClanCore::MarkStaleOn(int64_t staleCode, int64_t code) {
    if (code == staleCode) state_->SetValidated(false);
}

void ClanCore::GetTimeline(int page, Block<Networking::FeedItems> onSuccess, FailBlock onFail) {
    // HasRoleAtLeast also covers a missing member record, so a user without one, or with a role
    // below Member, is refused.
    if (state_->UserStatus() != UserStatus::InClan || !HasRoleAtLeast(ClanRole::Member) || !state_->Clan())
        return Refuse(onFail);
    connection_->GetTimeline(
        OwnId(), OwnClanId(), page,
        [this, page, onSuccess](Networking::FeedItems items) {
            // Starts at 0, so an empty page yields 0 and cannot move the mark below.
            int64_t highest = 0;
            for (const auto& item : items) highest = std::max(highest, item.id);
            // The mark only rises here. With 40 stored, a page of 38, 39 and 42 sets it to 42,
            // while an older page of 12 to 20 leaves it at 40.
            state_->SetLastFeedItemId(std::max(state_->LastFeedItemId(), highest));
            // The first page shows the newest entries, so loading it counts as reading them; later
            // pages leave the count alone. This comes before onSuccess, which then sees the new
            // count.
            if (page <= 1) state_->SetUnreadedMessageCount(0);
            DelegateUtils::SafeInvoke(onSuccess, items);
        },
        [this, onFail](int64_t code, const std::string& message) {
            MarkStaleOn(Networking::NetworkInvalidateCodes::loadFeedInvalidateCode, code);
            DelegateUtils::SafeInvoke(onFail, code, message);
        });
}

void ClanCore::SendMessage(const std::string& message, Block<NetworkSuccessAnswer> onSuccess, FailBlock onFail) {
    // An empty text is refused here and never reaches the server.
    if (message.empty() || state_->UserStatus() != UserStatus::InClan || !HasRoleAtLeast(ClanRole::Member) ||
        !state_->Clan())
        return Refuse(onFail);
    connection_->SendMessage(
        OwnId(), message,
        [this, onSuccess](NetworkSuccessAnswer answer) {
            // The answer is handed on whole, unlike in the commands built on OnTrue: a false flag
            // also arrives in onSuccess, and the caller has to check it.
            DelegateUtils::SafeInvoke(onSuccess, answer);
            Analytics::AnalyticsExtension::AddClansMessageToUserProfile(state_->Analytics());
        },
        [this, onFail](int64_t code, const std::string& text) {
            MarkStaleOn(Networking::NetworkInvalidateCodes::sendMessageInvalidateCode, code);
            DelegateUtils::SafeInvoke(onFail, code, text);
        });
}

void ClanCore::TakeInviteReward(const RewardedItem& item, Block<std::shared_ptr<RewardTakeAnswer>> onSuccess,
                                FailBlock onFail) {
    IReferalsModule* referals = services_.referals();
    if (referals == nullptr) return DelegateUtils::SafeInvoke(onFail, -1, std::string(kNoReferals));
    referals->TakeReward(
        OwnId(), item.InstallationId(),
        [this, referals, onSuccess, onFail](std::shared_ptr<RewardTakeAnswer> answer) {
            // Without a reward the invites page would wait for ever: it gets a failure.
            if (!answer || answer->rewardCount < 1)
                return DelegateUtils::SafeInvoke(onFail, -1, std::string(kNoReward));
            // The answer holds a count, not an amount: a count of 3 adds CalculateReward(3). The
            // currency is added before onSuccess, so the page can show the new balance.
            if (IGameAdapter* game = state_->Game()) game->AddHardCurrency(referals->CalculateReward(answer->rewardCount));
            DelegateUtils::SafeInvoke(onSuccess, answer);
        },
        onFail);
}

// Needs no clan or role; the player's own id is all that is sent.
void ClanCore::CheckIncomingDonations(Block<Networking::ResourceRequests> onSuccess, FailBlock onFail) {
    connection_->CheckResources(OwnId(), std::move(onSuccess), std::move(onFail));
}

// Has a single callback for each outcome: an empty list and a failed request both end as
// NotSuccess, so a waiting caller needs no second path.
void ClanCore::GrabIncomingDonations(const std::vector<std::string>& donationIds,
                                     Block<NetworkSuccessAnswer> onComplete) {
    if (donationIds.empty()) return DelegateUtils::SafeInvoke(onComplete, NetworkSuccessAnswer::NotSuccess);
    connection_->GrabIncomingDonations(
        OwnId(), donationIds, [onComplete](NetworkSuccessAnswer answer) { DelegateUtils::SafeInvoke(onComplete, answer); },
        [onComplete](int64_t code, const std::string& message) {
            // The code and text are kept only in the log, since onComplete has no room for them.
            engine::LogInfo(fmt::format("GrabIncomingDonations: {}; {}", code, message));
            DelegateUtils::SafeInvoke(onComplete, NetworkSuccessAnswer::NotSuccess);
        });
}

// No local check of membership or amount is made, and the callbacks go to the connection
// unchanged. A false flag therefore reaches onSuccess.
void ClanCore::RequestResource(int resourceType, int64_t resourceId, double amount,
                               Block<NetworkSuccessAnswer> onSuccess, FailBlock onFail) {
    connection_->RequestResource(OwnId(), resourceType, resourceId, amount, std::move(onSuccess), std::move(onFail));
}

// Like RequestResource, checks nothing locally; requestId is passed on beside the resource and its
// value.
void ClanCore::SendResource(const std::string& requestId, int resourceType, int64_t resourceId, double value,
                            Block<Networking::ResourceTransitionPtr> onSuccess, FailBlock onFail) {
    connection_->SendResource(OwnId(), requestId, resourceType, resourceId, value, std::move(onSuccess),
                              std::move(onFail));
}
