/*
 * Loads the save document at start, hands each feature its part and later writes all parts back to
 * the local file and the cloud. InitProcess collects the saveable features and settles the cloud
 * account; FinishInit then takes a valid local file or falls back to the cloud copy. Every load
 * path ends in CompleteLoad, which creates the manager and reports success. Save refuses to work
 * until that manager exists, so an unread document is not overwritten. A damaged local file is
 * remembered during the load and set aside by the first write.
 */
#include "framework/save/SaveFeature.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/core/InvariantNumber.h"
#include "foundation/core/Logger.h"
#include "framework/alerts/Alert.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/DOZA.h"
#include "framework/localization/LocalizationFeature.h"
#include "framework/save/SaveCloudHelper.h"
#include "framework/services/ChronometerFeature.h"
#include "platform/android/AndroidBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/Device.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Prefs.h"

using nlohmann::ordered_json;

namespace {
constexpr const char* kFromCloudTag = "FROM_CLOUD";

std::string IntegrityConstantOf(const SaveFeatureConfig* config) {
    // Without a config the result is empty, which then fails the length check in the constructor.
    return config != nullptr ? config->integrityConstant : std::string();
}

std::string Characters(size_t count) { return std::to_string(count) + " characters"; }

// The activity's files directory through the bridge; the engine's data folder where there is none.
std::string FilesDirectoryOfApp() {
    if (auto* bridge = android::Active(); bridge != nullptr) {
        auto answer = bridge->FilesDirectory();
        // An empty path counts as a failed answer and falls through to the data folder.
        if (answer.Ok() && !answer.value.empty()) return answer.value;
        GameCore::Logger::Warning(SaveFeature::kName, "No files directory from the platform; the data folder is used");
    }
    return engine::Paths::DataDir().string();
}
}  // namespace

// codec_ is built from config_.salt, and members are initialized in declaration order, so config_
// has to be declared before codec_.
SaveFeature::SaveFeature(IAppEvents* appEvents, const SaveFeatureConfig* config)
    : Feature(kPriority, kName),
      appEvents_(appEvents),
      config_(config != nullptr ? *config : SaveFeatureConfig{}),
      codec_(IntegrityConstantOf(config), config_.salt) {
    // Never the value: only that it is unusable.
    if (!Save::IsValidIntegrityConstant(IntegrityConstantOf(config))) {
        GameCore::Logger::Warning(kName, "The integrity constant setting is missing or not 32 printable characters");
    }
}

SaveFeature::~SaveFeature() {
    // The listener is registered as a raw pointer, which would dangle after destruction.
    if (appEvents_ != nullptr) appEvents_->RemoveAppResumeListener(this);
}

void SaveFeature::InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) {
    // All three arguments are kept because the wrong-account alert runs InitProcess again with
    // them.
    initData_ = initData;
    onSuccess_ = std::move(onSuccess);
    onFail_ = std::move(onFail);

    // A second run keeps the existing file store. A directory set in filesDirectory_ goes before
    // the platform's.
    if (!files_) files_.emplace(filesDirectory_ ? *filesDirectory_ : FilesDirectoryOfApp());
    deviceId_ = engine::Device::UniqueIdentifier();

    FeatureStorage* registry = DOZA::IsInternalInitiated() ? DOZA::Features() : nullptr;
    chronometer_ = registry != nullptr ? registry->GetFeature<ChronometerFeature>() : nullptr;
    // Emptied first, or a second run would add to the list of the first.
    saveables_.clear();
    if (registry != nullptr) {
        for (Feature* feature : registry->AllFeatures()) {
            auto* saveable = dynamic_cast<ICoreSaveable*>(feature);
            // The search keeps an object that the registry lists twice from being loaded and saved
            // twice.
            if (saveable != nullptr && std::find(saveables_.begin(), saveables_.end(), saveable) == saveables_.end()) {
                saveables_.push_back(saveable);
            }
        }
    }
    if (chronometer_ == nullptr) GameCore::Logger::Warning(kName, "No trusted clock: nothing can be saved");
    ConnectCloud();
}

void SaveFeature::ConnectCloud() {
    cloudSkipped_ = false;
    int stored = engine::PlayerPrefs::GetInt(kConnectionStatusKey, 0);
    // Both are needed: the last recorded status was NotConnected and the config forbids trying
    // again. Any other stored status still goes through the cloud helper.
    if (stored == static_cast<int>(SaveConnectionStatus::NotConnected) && config_.doNotReconnectToTheSaveCloud) {
        // Blocks only the cloud load, through CloudUsable; Save does not look at this flag and
        // still uploads when a player is signed in.
        cloudSkipped_ = true;
        SetConnectionStatus(SaveConnectionStatus::NotConnected);
        FinishInit();
        return;
    }
    SaveCloudHelper::Init(
        engine::Guarded(lifetime_, [this] {
            engine::LogInfo("SaveCloudHelper Init success");
            if (CheckPlayerIdentifier()) {
                FinishInit();
            } else {
                ShowWrongAccountAlert();
            }
        }),
        engine::Guarded(lifetime_, [this] {
            engine::LogInfo("SaveCloudHelper Init failed");
            SetConnectionStatus(SaveConnectionStatus::NotConnected);
            FinishInit();
        }));
}

bool SaveFeature::CheckPlayerIdentifier() {
    std::string stored = engine::PlayerPrefs::GetString(kPlayerIdKey, "");
    std::string current = SaveCloudHelper::PlayerId();
    // Only two known and different accounts conflict. Stored "A" with current "B" fails, while
    // stored "A" with nobody signed in passes as NotConnected, and a first run with nothing stored
    // accepts any account.
    if (stored.empty() || current.empty() || stored == current) {
        SetConnectionStatus(current.empty() ? SaveConnectionStatus::NotConnected : SaveConnectionStatus::Connected);
        return true;
    }
    SetConnectionStatus(SaveConnectionStatus::InvalidAccount);
    return false;
}

void SaveFeature::ShowWrongAccountAlert() {
    FeatureStorage* registry = DOZA::IsInternalInitiated() ? DOZA::Features() : nullptr;
    auto* alerts = registry != nullptr ? registry->GetFeature<AlertsFeature>() : nullptr;
    if (alerts == nullptr) {
        // Nobody can be asked: keep every file and leave the other account's copy alone this run.
        GameCore::Logger::Warning(kName, "The cloud copy belongs to another account; the cloud is left out");
        // The status is InvalidAccount by now, which keeps both the load and later saves away from
        // the cloud.
        FinishInit();
        return;
    }
    auto* localization = registry->GetFeature<LocalizationFeature>();
    auto text = [localization](const char* key) {
        return localization != nullptr ? localization->Get(key, LocalizationMode::DontModify) : std::string(key);
    };
    auto onAction = engine::Guarded(lifetime_, [this] {
        // The stored id has to go before the restart below, or CheckPlayerIdentifier would find
        // the same mismatch and show the alert again.
        engine::PlayerPrefs::DeleteKey(kPlayerIdKey);
        engine::PlayerPrefs::Save();
        files_->Delete(true);
        // The callbacks are passed by value, so the call works on copies and can assign the
        // members anew.
        InitProcess(initData_, onSuccess_, onFail_);
    });
    // Declining quits the app: initialization is never finished for the wrong account.
    auto onCancel = [] { engine::Application::Quit(); };
    alerts->AddAlert(std::make_shared<YesNoAlert>(AlertType::Destructive, text(kWrongAccountHeader),
                                                  text(kWrongAccountMessage), text(kWrongAccountAction),
                                                  text(kWrongAccountClose), onAction, onCancel));
}

void SaveFeature::FinishInit() {
    if (appEvents_ != nullptr) appEvents_->AddAppResumeListener(this);
    // Load results are cleared before either source is read, so nothing from an earlier run can
    // reach the manager.
    gameSave_.reset();
    keepDamaged_ = false;
    damagedText_.reset();
    if (files_->MainExists()) {
        LoadLocal();
        // A valid local file ends the load without reading the cloud copy.
        if (status_ == ::SaveStatus::Valid) return CompleteLoad();
        // A damaged main file must not start a new game over the player's cloud copy.
        DelegateUtils::SafeInvoke(onSaveLoadStart);
        LoadFromCloud();
    } else {
        DelegateUtils::SafeInvoke(onSaveLoadStart);
        LoadFromCloud();
    }
}

void SaveFeature::LoadLocal() {
    std::string error;
    auto fileText = files_->ReadMain(error);
    if (!fileText) {
        status_ = ::SaveStatus::Corrupted;
        GameCore::Logger::Warning(kName, "The save document cannot be read: " + error);
    } else {
        std::string document = codec_.Decode(*fileText);
        // An empty text means that decoding failed and is not parsed. ReadDocument also has an
        // effect: it gives the features their parts while it checks the document.
        status_ = !document.empty() && ReadDocument(document) ? ::SaveStatus::Valid : ::SaveStatus::Corrupted;
        if (status_ == ::SaveStatus::Corrupted) {
            GameCore::Logger::Warning(kName, "The save document is damaged (" + Characters(fileText->size()) + ")");
        }
    }
    if (status_ == ::SaveStatus::Corrupted) {
        // The flag is needed beside the text: a file that could not be read at all leaves no text,
        // yet it still has to be set aside before the next write.
        keepDamaged_ = true;
        damagedText_ = std::move(fileText);
    }
}

void SaveFeature::LoadFromCloud() {
    // After a damaged main file, no usable cloud copy leaves the status Corrupted.
    const ::SaveStatus nothing = keepDamaged_ ? ::SaveStatus::Corrupted : ::SaveStatus::NotFinded;
    auto notFound = [this, nothing] {
        // Closes the onSaveLoadStart sent by FinishInit; the success callback below does the same,
        // so listeners see an end for either answer.
        DelegateUtils::SafeInvoke(onSaveLoadEnd);
        status_ = nothing;
        CompleteLoad();
    };
    if (!CloudUsable()) return notFound();
    SaveCloudHelper::Load(
        engine::Guarded(lifetime_, [this, nothing](const std::string& fileText) {
            DelegateUtils::SafeInvoke(onSaveLoadEnd);
            // An empty answer counts as no cloud copy. A text that is there but does not decode or
            // parse gives Corrupted, even when there was no local file.
            if (fileText.empty()) {
                status_ = nothing;
            } else {
                std::string document = codec_.Decode(fileText);
                // Size only: the document holds the player's key.
                GameCore::Logger::Log(kFromCloudTag, Characters(document.size()));
                bool valid = !document.empty() && ReadDocument(document);
                GameCore::Logger::Log(kFromCloudTag, valid ? "valid" : "not valid");
                status_ = valid ? ::SaveStatus::Valid : ::SaveStatus::Corrupted;
            }
            CompleteLoad();
        }),
        engine::Guarded(lifetime_, notFound));
}

bool SaveFeature::ReadDocument(const std::string& text) {
    // The document wraps values that came in through the general bound a few levels deeper.
    auto read = engine::ReadJson(text, 2 * engine::kJsonDepthLimit);
    if (!read || !read.value->is_object()) return false;
    ordered_json& document = *read.value;  // not const: "gm" moves out below
    auto ftrs = document.find("ftrs");
    if (ftrs != document.end() && ftrs->is_object()) {
        // A feature without a part in a valid document gets no call: neither PrepareFromLoad here
        // nor LoadDataNotFinded in CompleteLoad. It keeps the state it has.
        for (ICoreSaveable* saveable : saveables_) {
            auto part = ftrs->find(saveable->SaveKey());
            if (part != ftrs->end()) saveable->PrepareFromLoad(*part);
        }
    }
    auto gm = document.find("gm");
    // Moved, not copied; the parsed document is thrown away at the end of this method anyway.
    if (gm != document.end()) gameSave_ = std::move(*gm);
    return true;
}

void SaveFeature::CompleteLoad() {
    if (status_ != ::SaveStatus::Valid) {
        // Runs for both a missing and a damaged document, so features start from their no-data
        // state in either case.
        for (ICoreSaveable* saveable : saveables_) saveable->LoadDataNotFinded();
        gameSave_.reset();
    }
    // From here on Save is accepted. The manager comes before Initialized and the success
    // callback, so code that runs from them can already save.
    manager_ = std::make_unique<Save::SaveManager>(*this, std::move(gameSave_));
    gameSave_.reset();
    Initialized();
    // Taken out of the member first, so the callback finds the feature's state already settled and
    // the stored copy cannot be called a second time.
    auto onSuccess = std::move(onSuccess_);
    onSuccess_ = nullptr;
    onFail_ = nullptr;
    DelegateUtils::SafeInvoke(onSuccess);
}

void SaveFeature::PostInit() {
    // Does nothing when the load has not finished, as in Tick: the manager does not exist yet.
    if (manager_) manager_->PostInit();
}

void SaveFeature::Tick(float deltaTime) {
    if (manager_) manager_->Tick(deltaTime);
}

bool SaveFeature::ClockAllowsSave() const {
    // Offline play may save as well; a clock that is neither valid nor offline may not.
    return chronometer_ != nullptr && (chronometer_->IsValid() || chronometer_->IsOffline());
}

bool SaveFeature::CloudUsable() const {
    // The condition for loading. Save tests the account and the sign-in itself and leaves
    // cloudSkipped_ out.
    return !cloudSkipped_ && connectionStatus_ != SaveConnectionStatus::InvalidAccount && SaveCloudHelper::CloudActive();
}

// Without a trusted clock nothing is saved, so no other time source is read.
int64_t SaveFeature::ActualTime() const { return chronometer_ != nullptr ? chronometer_->ActualTime() : 0; }

int64_t SaveFeature::PlayedTime() const { return chronometer_ != nullptr ? chronometer_->PlayedTime() : 0; }

int64_t SaveFeature::PlayedMillis(int64_t seconds) {
    if (seconds <= 0) return 0;
    int64_t millis = 0;
    // Capped instead of wrapped: 90 seconds give 90000, and a product beyond the range gives the
    // largest value. A wrapped negative number would make this save look shorter than the cloud
    // copy, which would then be kept.
    if (__builtin_mul_overflow(seconds, int64_t{1000}, &millis)) return std::numeric_limits<int64_t>::max();
    return millis;
}

std::string SaveFeature::GenerateDocument() {
    // Written as it is walked, never built as one tree: each part's JSON is written where its
    // owner keeps it. Numbers in the invariant 15-digit form (floats widened); a feature's broken
    // UTF-8 is replaced and does not stop the save.
    std::string text;
    // Starts with the room estimated from the previous document, to avoid repeated growth while
    // appending.
    text.reserve(documentRoom_);
    text += "{\"gm\":";
    // Needs the manager, which Save has checked before it calls this method.
    manager_->AppendJson(text);
    // A repeated key keeps its first place and its last value, as a member set twice would.
    std::vector<std::pair<std::string, ordered_json>> parts;
    // The parts are collected before any is written, since a later feature with the same key can
    // still replace an earlier value.
    parts.reserve(saveables_.size());
    for (ICoreSaveable* saveable : saveables_) {
        std::string key = saveable->SaveKey();
        ordered_json value = saveable->GenerateSaveData();
        auto same = std::find_if(parts.begin(), parts.end(), [&](const auto& part) { return part.first == key; });
        if (same != parts.end()) {
            same->second = std::move(value);
        } else {
            parts.emplace_back(std::move(key), std::move(value));
        }
    }
    text += ",\"ftrs\":{";
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i != 0) text.push_back(',');
        InvariantNumber::AppendJsonString(parts[i].first, text);
        text.push_back(':');
        InvariantNumber::AppendJson(parts[i].second, text);
    }
    text += "}}";
    // The last size plus an eighth: a document of 8000 characters reserves 9000 for the next one.
    documentRoom_ = text.size() + text.size() / 8;
    return text;
}

void SaveFeature::WriteFile(const std::string& fileText) {
    std::string error;
    // The damaged file has to be set aside before the write below replaces it. Failing to keep it
    // is only logged and does not stop the new save.
    if (keepDamaged_) {
        if (files_->KeepMainAsDamaged(damagedText_, error)) {
            keepDamaged_ = false;
            damagedText_.reset();
        } else {
            GameCore::Logger::Warning(kName, "The damaged save document could not be kept: " + error);
        }
        // Cleared so that a warning from the write below does not carry the text of this failure.
        error.clear();
    }
    if (!files_->Write(fileText, error)) {
        GameCore::Logger::Warning(kName, "The save document could not be written: " + error);
        // Reports the failure of the local file only; Save continues with the cloud copy.
        DelegateUtils::SafeInvoke(onSaveFailed);
    } else if (keepDamaged_) {
        // The damaged file is replaced now; a later keep would take the new document for it.
        keepDamaged_ = false;
        damagedText_.reset();
    }
}

void SaveFeature::Save(const std::optional<std::string>& externalState, bool externalSave) {
    // Before the load a write would replace the document nobody has read yet.
    if (!manager_) {
        GameCore::Logger::Warning(kName, "Save asked for before the save document was loaded");
        DelegateUtils::SafeInvoke(onSaveFailed);
        return;
    }
    // Refused without touching either copy. Callers learn of it only through onSaveFailed, as this
    // method returns nothing.
    if (!ClockAllowsSave()) {
        DelegateUtils::SafeInvoke(onSaveFailed);
        return;
    }
    // An external text is taken as the complete document, and the features are then not asked for
    // their data.
    std::string document = externalState ? *externalState : GenerateDocument();
    std::string fileText = codec_.Encode(document);
    gameSaveFileText_ = fileText;
    WriteFile(fileText);

    // Every save while signed in, also when the load skipped the cloud; never over another account's copy.
    if (connectionStatus_ != SaveConnectionStatus::InvalidAccount && SaveCloudHelper::CloudActive()) {
        // The played time goes along in milliseconds because the connection compares it with the
        // cloud copy and keeps the longer game.
        SaveCloudHelper::Save(fileText, PlayedMillis(PlayedTime()));
        std::string playerId = SaveCloudHelper::PlayerId();
        // Remembers whose copy this is, for CheckPlayerIdentifier at the next start. The
        // preferences are written only when the account changed, not on every save.
        if (engine::PlayerPrefs::GetString(kPlayerIdKey, "") != playerId) {
            engine::PlayerPrefs::SetString(kPlayerIdKey, playerId);
            engine::PlayerPrefs::Save();
        }
    }
    // Listeners get the plain document, not the tagged Base64 text that was written.
    if (externalSave) DelegateUtils::SafeInvoke(OnExternalSave, document);
    if (externalState && externalState->empty()) files_->Delete(false);
}

void SaveFeature::SetConnectionStatus(SaveConnectionStatus status) {
    // An unchanged status neither writes the preferences nor notifies the listeners.
    if (status == connectionStatus_) return;
    connectionStatus_ = status;
    // Each start sets the status again; the preferences are written only when it really changed.
    if (engine::PlayerPrefs::GetInt(kConnectionStatusKey, 0) != static_cast<int>(status)) {
        engine::PlayerPrefs::SetInt(kConnectionStatusKey, static_cast<int>(status));
        engine::PlayerPrefs::Save();
    }
    DelegateUtils::SafeInvoke(OnConnectionStatusChanged);
}

void SaveFeature::OnAppResumed() {
    // Also when the sign-in went away while the app was in the background.
    if (!SaveCloudHelper::CloudActive() && connectionStatus_ != SaveConnectionStatus::Connected) return;
    SaveCloudHelper::CheckPlayerConnection(engine::Guarded(lifetime_, [this] {
        // A resume records only the loss of the connection. A new sign-in does not change the
        // status here; CheckPlayerIdentifier sets it at the next start.
        if (!SaveCloudHelper::CloudActive()) SetConnectionStatus(SaveConnectionStatus::NotConnected);
    }));
}
