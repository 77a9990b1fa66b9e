#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "framework/core/AppEvents.h"
#include "framework/core/Feature.h"
#include "framework/core/FeaturesInitData.h"
#include "framework/core/GCConfig.h"
#include "framework/core/GameInterfaces.h"
#include "framework/core/ICoreSaveable.h"
#include "framework/save/SaveCodec.h"
#include "framework/save/SaveFiles.h"
#include "framework/save/SaveManager.h"
#include "platform/engine/Ref.h"

class ChronometerFeature;

// Result of loading the save document.
enum class SaveStatus { NotFinded = 0, Corrupted = 1, Valid = 2 };

// The cloud copy's connection state; no value (0) at the start of each process.
enum class SaveConnectionStatus { None = 0, NotConnected = 1, InvalidAccount = 2, Connected = 3 };

// Owns the save document: loads it once at initialisation, hands each feature its part, and writes
// the whole document to "main.state" (through "main.state.backup") and to the cloud copy.
class SaveFeature : public Feature, public IAppResumeListener {
public:
    static constexpr int kPriority = 20;
    static constexpr const char* kName = "Save Feature";
    // Stored preferences: the last connection status and the account of the last cloud copy.
    static constexpr const char* kConnectionStatusKey = "sch";
    static constexpr const char* kPlayerIdKey = "plrId";

    // config may be null (no "save" settings): no salt, no integrity constant, the cloud reconnecting.
    SaveFeature(IAppEvents* appEvents, const SaveFeatureConfig* config);
    ~SaveFeature() override;

    // Always ends in onSuccess (possibly on a later frame, after the cloud answered or the
    // wrong-account alert was answered).
    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;
    // Starts the autosave.
    void PostInit();
    // Advances the autosave timer by the frame time.
    void Tick(float deltaTime);
    // Writes the document (or externalState as the document's text). Refused (onSaveFailed) before
    // initialisation has finished and while the trusted clock is neither valid nor offline.
    void Save(const std::optional<std::string>& externalState = std::nullopt, bool externalSave = false);

    // Null until initialisation has finished.
    ISaveProvider* SaveManager() const { return manager_.get(); }
    Save::SaveManager* Manager() const { return manager_.get(); }
    ::SaveStatus SaveStatus() const { return status_; }
    SaveConnectionStatus ConnectionStatus() const { return connectionStatus_; }
    void SetConnectionStatus(SaveConnectionStatus status);
    // The file text of the last save.
    const std::string& GameSaveFileText() const { return gameSaveFileText_; }
    // Null until initialisation has started.
    const Save::SaveFiles* Files() const { return files_ ? &*files_ : nullptr; }
    // The app's files directory, unless set before initialisation: the platform's files directory
    // (read once), else the engine's data folder.
    void SetFilesDirectory(std::string directory) { filesDirectory_ = std::move(directory); }

    Event<> onSaveFailed;
    Event<> onSaveLoadStart;
    Event<> onSaveLoadEnd;
    Event<const std::string&> OnExternalSave;
    Event<> OnConnectionStatusChanged;

    // Resume listener: re-checks the cloud connection.
    int Priority() const override { return -9; }
    void OnAppResumed() override;

    // Read by the save manager.
    int64_t ActualTime() const;
    // The clock's measured running time: the document's "time" and the cloud copy's played time.
    int64_t PlayedTime() const;
    // The played time in milliseconds, saturated at the largest value.
    static int64_t PlayedMillis(int64_t seconds);
    const std::string& DeviceId() const { return deviceId_; }

    // Text keys of the wrong-account alert.
    static constexpr const char* kWrongAccountHeader = "DOZA_WRONG_ACCOUNT_ALERT_HEADER";
    static constexpr const char* kWrongAccountMessage = "DOZA_WRONG_ACCOUNT_ALERT_MESSAGE";
    static constexpr const char* kWrongAccountAction = "DOZA_WRONG_ACCOUNT_ALERT_ACTION";
    static constexpr const char* kWrongAccountClose = "DOZA_WRONG_ACCOUNT_ALERT_CLOSE";

private:
    void ConnectCloud();
    bool CheckPlayerIdentifier();
    void ShowWrongAccountAlert();
    void FinishInit();
    void LoadLocal();
    void LoadFromCloud();
    bool ReadDocument(const std::string& text);
    void CompleteLoad();
    bool CloudUsable() const;
    bool ClockAllowsSave() const;
    std::string GenerateDocument();
    void WriteFile(const std::string& fileText);

    IAppEvents* appEvents_;
    SaveFeatureConfig config_;
    Save::SaveCodec codec_;
    std::optional<std::string> filesDirectory_;
    std::optional<Save::SaveFiles> files_;
    std::string deviceId_;
    ChronometerFeature* chronometer_ = nullptr;
    std::vector<ICoreSaveable*> saveables_;
    std::optional<nlohmann::ordered_json> gameSave_;
    std::string gameSaveFileText_;
    // Room for the next document: the last one's size and a little more.
    size_t documentRoom_ = 0;
    ::SaveStatus status_ = ::SaveStatus::NotFinded;
    SaveConnectionStatus connectionStatus_ = SaveConnectionStatus::None;
    bool cloudSkipped_ = false;
    // The main file was damaged at load: it is kept once before the next save replaces it.
    bool keepDamaged_ = false;
    std::optional<std::string> damagedText_;
    std::unique_ptr<Save::SaveManager> manager_;

    FeaturesInitData initData_;
    FeatureSuccess onSuccess_;
    FeatureFail onFail_;
    // Answers of the cloud that arrive after the feature is gone are dropped.
    engine::Lifetime lifetime_;
};
