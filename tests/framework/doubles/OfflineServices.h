#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/Delegates.h"
#include "framework/core/BackendServices.h"
#include "framework/core/ClansServices.h"
#include "framework/core/ExternalServices.h"

namespace net {
class HttpRequest;
}

// Offline doubles of the backend and clans services for framework tests. They report
// success where nothing can be checked and never claim what they cannot know.

// Asks the configured time endpoint; it cannot check the answer's signature, so it never reports
// a confirmed time: it goes on offline when the settings allow it, else reports the failure.
class OfflineTimeModule : public ITimeModule {
public:
    // deviceUtcNow: the device's own UTC time in seconds.
    explicit OfflineTimeModule(std::function<int64_t()> deviceUtcNow);
    ~OfflineTimeModule() override;

    void Init(const TimeModuleParams& params) override;
    bool IsInitiated() const override { return initiated_; }
    void Validate() override;
    uint64_t AddChronometerUpdate(UpdateHandler handler) override;
    void RemoveChronometerUpdate(uint64_t token) override;
    std::function<void(bool)> RequestPauseHandler() override;
    int64_t ActualTime() override { return deviceUtcNow_ ? deviceUtcNow_() : 0; }
    int64_t TotalTime() override { return 0; }
    int64_t SessionTime() override { return 0; }
    int64_t AfterResumeTime() override { return 0; }
    int64_t OnlineTime() override { return 0; }
    int64_t LastSaveTime() override { return lastSaveTime_; }
    int64_t TimeFromLastSave() override { return 0; }
    bool IsValid() const override { return false; }
    bool IsOffline() const override { return initiated_ && params_.workWithoutInternet; }
    void CheckOffline(Block<> onSuccess) override { DelegateUtils::SafeInvoke(onSuccess); }
    void ResetSessionTime() override {}
    nlohmann::ordered_json ToJson() override;
    void FromJson(const nlohmann::ordered_json& json) override;

private:
    void Unreachable();
    void Raise(ChronometerEventType type);

    std::function<int64_t()> deviceUtcNow_;
    TimeModuleParams params_;
    bool initiated_ = false;
    bool pauseHandlerGiven_ = false;
    int64_t lastSaveTime_ = 0;
    Event<const ChronometerEventArgs&> onUpdate_;
    std::unique_ptr<net::HttpRequest> request_;
    std::vector<std::unique_ptr<net::HttpRequest>> retired_;
    bool inCallback_ = false;
};

// Starts without a server: no downloaded files, no forced update, no rating.
class OfflineOVRA : public IOVRA {
public:
    void Start(const OVRAConfiguration* configuration, Block<> onSuccess, FailBlock onFail) override;
    bool IsStarted() const override { return started_; }
    bool NoInternetConection() const override { return false; }
    bool NeedForceUpdate() const override { return false; }
    bool RatingEnabled() const override { return false; }
    int64_t DayXTimestamp() const override { return 0; }
    std::string CurrentLocale() const override { return std::string(); }
    void SubscribeForBonusData(Block<const nlohmann::ordered_json&>) override {}
    void SignUpPrivacyPolicy(const std::string& playerId, const std::string& countryCode, Block<GDPRStatus> onSuccess,
                             FailBlock onFail) override;
    nlohmann::ordered_json ToJson() override { return state_; }
    void FromJson(const nlohmann::ordered_json& json) override;
    std::optional<std::string> GetFile(const std::string&) override { return std::nullopt; }
    bool EncryptionFiles() const override { return encryptionFiles_; }
    std::optional<std::string> DecodeFile(const std::string&) override { return std::nullopt; }

private:
    bool started_ = false;
    bool encryptionFiles_ = false;
    nlohmann::ordered_json state_;
};

// Keeps the clans' saved state as it was read, so a run without the clans module loses nothing.
class OfflineClansService : public IClansService {
public:
    IClanCore* Init(const ClanSettingsSource& settings) override;

private:
    std::unique_ptr<IClanCore> core_;
};

// Every offline double, with the engine's text assets (the game server and the referrals are the
// backend's own clients).
ExternalServices MakeOfflineServices(std::function<int64_t()> deviceUtcNow);
