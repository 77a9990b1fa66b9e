#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/State.h"
#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/model/AnswerRecords.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanEdit.h"
#include "clans/core/model/ClanModels.h"
#include "clans/core/model/Icon.h"
#include "clans/core/model/PlayerProfiles.h"
#include "clans/core/networking/ServerConnection.h"
#include "foundation/core/Delegates.h"
#include "framework/core/BackendModels.h"
#include "framework/core/BackendServices.h"
#include "framework/core/ClansServices.h"

class ClanCore;

namespace Clans {

// The clans screen: opens over the given root and tells whether it is shown.
class IClansController {
public:
    virtual ~IClansController() = default;
    virtual void Open(const ScreenRoot& root) = 0;
    virtual void OpenFragment(const ScreenRoot& root, FragmentKind kind) = 0;
    virtual void OpenFragment(const ScreenRoot& root, const std::string& fragmentKey,
                              const nlohmann::ordered_json& data, bool checkShowed) = 0;
    // Called with true when the screen opens and false when it closes.
    virtual uint64_t AddOnShowStateChanged(Block<bool> listener) = 0;
    virtual void RemoveOnShowStateChanged(uint64_t token) = 0;
};

// Made by the clans screens; without one the clans run with LoggingClansController.
class IClansControllerFactory {
public:
    virtual ~IClansControllerFactory() = default;
    virtual std::unique_ptr<IClansController> Create(ClanCore& core, const ClanFullSettings& settings) = 0;
    // Fills what the screens own in the settings (their templates) before the core is made.
    virtual void PrepareSettings(ClanFullSettings&) {}
};

// A build without the clans screens: opening only logs, the screen is never shown.
class LoggingClansController final : public IClansController {
public:
    static constexpr const char* kMessage = "the clans screens are not in this build.";
    void Open(const ScreenRoot& root) override;
    void OpenFragment(const ScreenRoot& root, FragmentKind) override { Open(root); }
    void OpenFragment(const ScreenRoot& root, const std::string&, const nlohmann::ordered_json&, bool) override {
        Open(root);
    }
    uint64_t AddOnShowStateChanged(Block<bool> listener) override { return onShowStateChanged_.Add(std::move(listener)); }
    void RemoveOnShowStateChanged(uint64_t token) override { onShowStateChanged_.Remove(token); }

private:
    Event<bool> onShowStateChanged_;
};

// Where ClanCore takes the trusted time and the game-server client from (the registry's
// features by default; tests script them) and who makes the screen controller.
struct ClanCoreServices {
    std::function<int64_t()> actualTime;
    std::function<IGameServerConnection*()> gameServer;
    std::shared_ptr<IClansControllerFactory> screens;
    // Null without the referrals feature.
    std::function<IReferalsModule*()> referals;
    // The save document's writer; null without the save feature or before it has loaded.
    std::function<ISaveProvider*()> saveProvider;

    // Blank members are filled from the feature registry and LoggingClansController.
    ClanCoreServices WithDefaults() const;
};

}  // namespace Clans

// The single entry point of the clans: set-up, game connection, player validation,
// registration, score updates and the clans screen.
class ClanCore final : public IClanCore {
public:
    using Json = nlohmann::ordered_json;
    static constexpr const char* logTag = "ClanCore";

    enum class UpdateImportance : int { Default = 0, Important = 1, Force = 2 };

    ClanCore(Clans::ClanFullSettings settings, Clans::ClanCoreServices services);
    ~ClanCore() override;
    ClanCore(const ClanCore&) = delete;
    ClanCore& operator=(const ClanCore&) = delete;

    // IClanCore
    void InitState(const Json& save) override;
    Json ToJson() override;
    void ConnectWithGame(IGameAdapter* gameAdapter, IAnalyticsAdapter* analyticsAdapter) override;
    void Show(const ScreenRoot& root) override;
    void ShowFragment(const ScreenRoot& root, FragmentKind kind) override;
    void ShowFragment(const ScreenRoot& root, const std::string& fragmentKey, const Json& data,
                      bool checkShowed) override;
    uint64_t AddOnClansShowStateChanged(Block<bool> listener) override;
    void RemoveOnClansShowStateChanged(uint64_t token) override;

    // Validates unless already initialised (then onSuccess at once) or forced.
    void FullStateInitialize(bool force, Block<> onSuccess, FailBlock onFail);
    void Validate(Block<> onSuccess, FailBlock onFail);
    void RegisterPlayer(const std::string& nickname, std::shared_ptr<Clans::Icon> inIcon, const std::string& country,
                        Block<> onSuccess, FailBlock onFail);
    void UpdatePlayerRequest(const std::string& nickname, std::shared_ptr<Clans::Icon> icon,
                             const std::string& country, Block<> onSuccess, FailBlock onFail);
    // Gated by the configured delay of the importance; sends without callbacks.
    void UpdateScore(UpdateImportance importance);
    void UpdateScore(Block<> onSuccess, FailBlock onFail);
    void UpdateScore(int64_t actualTime, Block<> onSuccess, FailBlock onFail);

    // "clan/view" into that same clan; no clan: onFail(-1).
    void GetClan(const std::shared_ptr<Clans::Clan>& clan, Block<std::shared_ptr<Clans::Clan>> onSuccess,
                 FailBlock onFail);
    // The clan, then its players' profiles; a failed profile load is logged and reported as false.
    void GetClanAndValidateProfiles(const std::string& clanId, bool onlyClanMembers,
                                    Block<std::shared_ptr<Clans::Clan>, bool> onSuccess, FailBlock onFail);
    void GetClanAndValidateProfiles(const std::shared_ptr<Clans::Clan>& clan, bool onlyClanMembers,
                                    Block<std::shared_ptr<Clans::Clan>, bool> onSuccess, FailBlock onFail);

    // Clan life cycle.
    void CreateClanRequest(const Clans::ClanEdit& edit, Block<> onSuccess, FailBlock onFail);
    void UpdateClanRequest(const Clans::ClanEdit& edit, Block<> onSuccess, FailBlock onFail);
    void DeleteClan(Block<> onSuccess, FailBlock onFail);
    void JoinClan(const std::shared_ptr<Clans::Clan>& clan, Block<> onSuccess, FailBlock onFail);
    void LeaveClan(Block<> onSuccess, FailBlock onFail);
    void SwitchPushes(bool enabled, Block<> onSuccess, FailBlock onFail);

    // Members; promoting a join request accepts it, kicking it denies it.
    void PromotePlayer(const std::string& playerId, Block<> onSuccess, FailBlock onFail);
    void DemotePlayer(const std::string& playerId, Block<> onSuccess, FailBlock onFail);
    void KickFromClan(const std::string& playerId, Block<> onSuccess, FailBlock onFail);
    void GetIncomingPlayers(Block<Networking::ClanUsers> onSuccess, FailBlock onFail);

    // Rankings and search.
    void GetWorldTop(int page, Block<Networking::TopResponsePtr> onSuccess, FailBlock onFail);
    void GetLocalTop(int page, const std::string& country, Block<Networking::TopResponsePtr> onSuccess,
                     FailBlock onFail);
    void GetRecommendedClans(Block<Networking::TopResponsePtr> onSuccess, FailBlock onFail);
    void SearchClan(const Clans::ClanSearch& search, int page, Block<Networking::ClanList> onSuccess,
                    FailBlock onFail);

    // Feed.
    void GetTimeline(int page, Block<Networking::FeedItems> onSuccess, FailBlock onFail);
    void SendMessage(const std::string& message, Block<NetworkSuccessAnswer> onSuccess, FailBlock onFail);

    // A reward count below 1 adds nothing and fails (-1, kNoReward).
    void TakeInviteReward(const RewardedItem& item, Block<std::shared_ptr<RewardTakeAnswer>> onSuccess,
                          FailBlock onFail);
    static constexpr const char* kNoReferals = "Referals not available";
    static constexpr const char* kNoReward = "No reward granted";

    // Resource sharing commands, passed through.
    void CheckIncomingDonations(Block<Networking::ResourceRequests> onSuccess, FailBlock onFail);
    // Never fails: a failure or no ids answer NotSuccess.
    void GrabIncomingDonations(const std::vector<std::string>& donationIds, Block<NetworkSuccessAnswer> onComplete);
    void RequestResource(int resourceType, int64_t resourceId, double amount, Block<NetworkSuccessAnswer> onSuccess,
                         FailBlock onFail);
    void SendResource(const std::string& requestId, int resourceType, int64_t resourceId, double value,
                      Block<Networking::ResourceTransitionPtr> onSuccess, FailBlock onFail);

    const Clans::IState& State() const { return *state_; }
    Clans::EventsCore* EventsCore() const { return state_->EventsCore(); }
    Clans::Warehouse* Warehouse() const { return state_->Warehouse(); }
    // Shared with the views that follow the player's clan.
    std::shared_ptr<Clans::IState> SharedState() const { return state_; }
    const Clans::ClanParams& Params() const { return settings_.parameters; }
    const Clans::ClanFullSettings& Settings() const { return settings_; }
    // The clans screen's controller (the logging one without the screens).
    Clans::IClansController& ScreenController() const { return *controller_; }
    int64_t ActualTime() const;
    // Null without the game-server client.
    IGameServerConnection* GameServer() const;

private:
    std::string OwnId() const;
    void ValidatePlayer(bool forceCheck, Block<> onSuccess, FailBlock onFail);
    void FullInitializeFinished(const std::shared_ptr<Clans::ClanUserAnswer>& answer,
                                const std::shared_ptr<Clans::Clan>& clan,
                                const std::shared_ptr<Clans::PlayerMainInfo>& info, Block<> onSuccess);
    void UpdateFullUserInfo(const Clans::ClanUserAnswer* answer, const std::shared_ptr<Clans::Clan>& clan,
                            const Clans::PlayerMainInfo* info);
    void LoadFullUserInfo(const std::shared_ptr<Clans::Clan>& clan, Block<> onSuccess, FailBlock onFail);
    void UpdatePlayer(const std::string& nickname, std::shared_ptr<Clans::Icon> icon, const std::string& country,
                      Block<> onSuccess, FailBlock onFail);
    static std::string IconText(const std::shared_ptr<Clans::Icon>& icon);
    bool HasRoleAtLeast(Clans::ClanRole role) const;
    std::string OwnClanId() const;
    void CreateClan(const Clans::ClanEdit& edit, Block<> onSuccess, FailBlock onFail);
    void UpdateClan(const Clans::ClanEdit& edit, Block<> onSuccess, FailBlock onFail);
    void DisbandBookkeeping();
    void ClanExit(const Block<>& onSuccess);
    using MemberCommand = void (Networking::ServerConnection::*)(const std::string&, const std::string&,
                                                                  const std::string&,
                                                                  Networking::ServerConnection::SuccessBlock,
                                                                  FailBlock);
    void ChangeMember(MemberCommand command, const std::string& playerId,
                      std::function<void(Clans::Clan&)> change, Block<> onSuccess, FailBlock onFail);
    void MarkStaleOn(int64_t staleCode, int64_t code);
    // Re-checks the incoming donations when due; the outcome is not awaited.
    void ValidateWarehouse();

    // Overlapping validations: only the newest answer is applied; every caller hears its outcome.
    struct ValidationWaiter {
        Block<> onSuccess;
        FailBlock onFail;
    };
    uint64_t validationGeneration_ = 0;
    std::vector<ValidationWaiter> validationWaiters_;

    Clans::ClanFullSettings settings_;
    Clans::ClanCoreServices services_;
    std::shared_ptr<Clans::State> state_;
    std::unique_ptr<Clans::IClansController> controller_;
    // Last: its requests end without a callback before the rest goes.
    std::unique_ptr<Networking::ServerConnection> connection_;
};

namespace Clans {

// The framework's clans service: holds the single ClanCore.
class ClansService final : public IClansService {
public:
    ClansService() = default;
    explicit ClansService(ClanCoreServices services) : services_(std::move(services)) {}

    // A second call writes "'ClanCore.Init' called twice." and returns the existing one.
    IClanCore* Init(const ClanSettingsSource& settings) override;
    // Settings already typed (tests).
    ClanCore* Init(ClanFullSettings settings);
    ClanCore* Instance() const { return instance_.get(); }
    // Forgets the instance; it stays alive (callers may hold it) until the service goes.
    void Dispose();

private:
    ClanCoreServices services_;
    std::unique_ptr<ClanCore> instance_;
    std::vector<std::unique_ptr<ClanCore>> disposed_;
};

}  // namespace Clans
