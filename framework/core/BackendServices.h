#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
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

// The game's player factory (defined by the game).
class PlayersManager;

class IGameServerConnection {
public:
    virtual ~IGameServerConnection() = default;
    virtual void Inject(PlayersManager* playersManager) = 0;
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

class IReferalsModule {
public:
    virtual ~IReferalsModule() = default;
    virtual void SetAnalytics(IAnalyticsAdapter* analytics) = 0;
};

class IReferalsService {
public:
    virtual ~IReferalsService() = default;
    // Creates the single client; a second call warns and returns the existing one.
    virtual IReferalsModule* Init(const ReferalsParameters& parameters, const std::string& secret) = 0;
};
