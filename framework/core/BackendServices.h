#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "framework/core/BackendModels.h"
#include "framework/core/GCConfig.h"
#include "framework/core/GameInterfaces.h"

// What the framework calls in the backend services (trusted clock, backend SDK, game server,
// referrals). The real subsystems implement these; the app wires stand-ins until they exist.

enum class ChronometerEventType {
    InternalError = 0,
    Invalidated = 1,
    Validated = 2,
    ServerNotAvailable = 3,
    ServerAnswerNotCorrect = 4,
    ValidatedOffline = 5,
};

// The enumerator's name, e.g. "ServerNotAvailable".
const char* ChronometerEventTypeName(ChronometerEventType type);

struct ChronometerEventArgs {
    ChronometerEventType eventType = ChronometerEventType::InternalError;
    std::string message;  // the event type's name when none was given
    ChronometerEventArgs(ChronometerEventType type, std::optional<std::string> text = std::nullopt)
        : eventType(type), message(text ? *text : ChronometerEventTypeName(type)) {}
};

// The single trusted clock.
class ITimeModule {
public:
    using UpdateHandler = std::function<void(const ChronometerEventArgs&)>;
    virtual ~ITimeModule() = default;

    // Creates the clock; a second call only warns.
    virtual void Init(const TimeModuleParams& params) = 0;
    virtual bool IsInitiated() const = 0;
    // Outcome arrives as an update event.
    virtual void Validate() = 0;
    // Returns a token for removal (0 when refused, e.g. before the clock exists).
    virtual uint64_t AddChronometerUpdate(UpdateHandler handler) = 0;
    virtual void RemoveChronometerUpdate(uint64_t token) = 0;
    // Only the first request receives the handler; later ones get an empty one.
    virtual std::function<void(bool paused)> RequestPauseHandler() = 0;

    virtual int64_t ActualTime() = 0;
    virtual int64_t TotalTime() = 0;
    // The measured running time (frames and uptime), not moved by the server's time.
    virtual int64_t PlayedTime() { return TotalTime(); }
    virtual int64_t SessionTime() = 0;
    virtual int64_t AfterResumeTime() = 0;
    virtual int64_t OnlineTime() = 0;
    virtual int64_t LastSaveTime() = 0;
    virtual int64_t TimeFromLastSave() = 0;
    virtual bool IsValid() const = 0;
    virtual bool IsOffline() const = 0;
    virtual void CheckOffline(Block<> onSuccess) = 0;
    virtual void ResetSessionTime() = 0;
    // Null when the clock does not exist.
    virtual nlohmann::ordered_json ToJson() = 0;
    virtual void FromJson(const nlohmann::ordered_json& json) = 0;
};

enum class GDPRStatus { Success = 1, Duplicate = 2 };

// The backend SDK facade.
class IOVRA {
public:
    virtual ~IOVRA() = default;
    // Null configuration: fails with 3; no API key: fails with 2.
    virtual void Start(const OVRAConfiguration* configuration, Block<> onSuccess, FailBlock onFail) = 0;
    virtual bool IsStarted() const = 0;
    virtual bool NoInternetConection() const = 0;
    virtual bool NeedForceUpdate() const = 0;
    virtual bool RatingEnabled() const = 0;
    virtual int64_t DayXTimestamp() const = 0;
    virtual std::string CurrentLocale() const = 0;
    virtual void SubscribeForBonusData(Block<const nlohmann::ordered_json&> onBonus) = 0;
    // Before the SDK has started this fails with -1.
    virtual void SignUpPrivacyPolicy(const std::string& playerId, const std::string& countryCode,
                                     Block<GDPRStatus> onSuccess, FailBlock onFail) = 0;
    // Null before start.
    virtual nlohmann::ordered_json ToJson() = 0;
    virtual void FromJson(const nlohmann::ordered_json& json) = 0;
    // Absent before start or when no downloaded file has that name.
    virtual std::optional<std::string> GetFile(const std::string& fileName) = 0;
    virtual bool EncryptionFiles() const = 0;
    // Absent before start.
    virtual std::optional<std::string> DecodeFile(const std::string& fileText) = 0;
};

// The game-server parameters file.
struct GameServerParams {
    std::string server;
    nlohmann::ordered_json raw;
    static GameServerParams FromJson(const nlohmann::ordered_json& json);
};

// The game's player factory (the backend's base, derived by the game).
class PlayersManager;

class IGameServerConnection {
public:
    virtual ~IGameServerConnection() = default;
    // The game's player factory; it comes before any player list is asked for.
    virtual void Inject(PlayersManager* playersManager) = 0;
    // One player by id: the first record of the answer, or null (at once for an absent id).
    // A missing success callback is a programming error (std::invalid_argument).
    virtual void GetPlayerById(const std::optional<std::string>& playerId, Block<std::shared_ptr<IPlayer>> onSuccess,
                               FailBlock onFail, const std::optional<std::string>& currentUserId = std::nullopt) = 0;
    // The records of the answer, in its order (an empty list at once for no ids).
    virtual void GetPlayersByIds(const std::vector<std::string>& playerIds, Block<PlayerList> onSuccess, FailBlock onFail,
                                 const std::optional<std::string>& currentUserId = std::nullopt) = 0;
};

class IGameServerService {
public:
    virtual ~IGameServerService() = default;
    // Creates the single client (called once); null when it already exists.
    virtual IGameServerConnection* Init(const GameServerConfiguration& configuration,
                                        const GameServerParams& parameters) = 0;
};

// The referral parameters file.
struct ReferalsParameters {
    std::string url;
    double inviteReward = 0;
    int64_t reloadPeriod = 0;
    nlohmann::ordered_json raw;
    static ReferalsParameters FromJson(const nlohmann::ordered_json& json);
};

// The referral client: the player's invite link and the rewards for installs through it.
class IReferalsModule {
public:
    virtual ~IReferalsModule() = default;
    // The adapter that counts invited friends (given when the game connects).
    virtual void SetAnalytics(IAnalyticsAdapter* analytics) = 0;

    virtual bool HasConnectionLink() const = 0;
    virtual const std::optional<std::string>& ConnectionLink() const = 0;
    // Hard currency per rewarded install.
    virtual double InviteReward() const = 0;
    // max(0, InviteReward x rewardCount).
    virtual double CalculateReward(int rewardCount) const = 0;

    // The cached link at once when there is one. No player id: -1 "Incorrect PlayerId".
    virtual void LoadLink(const std::optional<std::string>& playerId, Block<std::string> onSuccess,
                          FailBlock onFail) = 0;
    // The cached list (the same object) while it is fresh in trusted time, else a new one.
    virtual void LoadRewardInformation(const std::optional<std::string>& playerId,
                                       Block<std::shared_ptr<RewardInformation>> onSuccess, FailBlock onFail) = 0;
    // Takes one install's reward; the answer updates the cached list first. Missing data: -1
    // "Incorrect incoming data".
    virtual void TakeReward(const std::optional<std::string>& playerId, const std::optional<std::string>& installationId,
                            Block<std::shared_ptr<RewardTakeAnswer>> onSuccess, FailBlock onFail) = 0;
};

class IReferalsService {
public:
    virtual ~IReferalsService() = default;
    // Creates the single client; a second call warns and returns the existing one. The answer
    // word signs the take-reward answers; like the secret it is a setting.
    virtual IReferalsModule* Init(const ReferalsParameters& parameters, const std::string& secret,
                                  const std::string& answerWord) = 0;
};
