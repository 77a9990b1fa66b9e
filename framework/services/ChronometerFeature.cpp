/*
 * Wraps a shared clock module as a start-up feature and as an entry of the save. InitProcess parks
 * both callbacks, subscribes to the clock and asks it to validate; the first update event to
 * arrive ends that subscription and decides between success and failure. After a success, the
 * app's pause and resume events reach the clock through a handler it supplies. Without a clock,
 * start-up fails and the getters answer 0 or false.
 */
#include "framework/services/ChronometerFeature.h"

#include <utility>

ChronometerFeature::ChronometerFeature(const ChronometerFeatureConfig& config, IAppEvents* appEvents,
                                       std::shared_ptr<ITimeModule> clock)
    : Feature(kPriority, kName), config_(config), appEvents_(appEvents), clock_(std::move(clock)) {}

// The clock is shared and may outlive this object, while the subscription captures a raw this, so
// a start-up still waiting for its answer has to unsubscribe here.
ChronometerFeature::~ChronometerFeature() {
    if (clock_ && updateToken_ != 0) clock_->RemoveChronometerUpdate(updateToken_);
    if (appEvents_ != nullptr) {
        appEvents_->RemoveAppPauseListener(this);
        appEvents_->RemoveAppResumeListener(this);
    }
}

void ChronometerFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail onFail) {
    if (!clock_) {
        NotInitialized();
        DelegateUtils::SafeInvoke(onFail, static_cast<int64_t>(ChronometerEventType::InternalError),
                                  Name() + ": " + ChronometerEventTypeName(ChronometerEventType::InternalError));
        return;
    }
    pendingSuccess_ = std::move(onSuccess);
    pendingFail_ = std::move(onFail);
    if (!clock_->IsInitiated()) clock_->Init(config_.timeModuleParams);
    // A second InitProcess before the first answer replaces the subscription, so two handlers
    // never wait for the same event.
    if (updateToken_ != 0) clock_->RemoveChronometerUpdate(updateToken_);
    updateToken_ = clock_->AddChronometerUpdate([this](const ChronometerEventArgs& args) { OnClockUpdate(args); });
    // Validate comes after subscribing so that an answer given during this very call is not
    // missed.
    clock_->Validate();
}

void ChronometerFeature::OnClockUpdate(const ChronometerEventArgs& args) {
    clock_->RemoveChronometerUpdate(updateToken_);
    updateToken_ = 0;
    // The callbacks move into locals and the members are cleared before either one runs, so a
    // callback that calls InitProcess again can park new ones without losing them.
    auto onSuccess = std::move(pendingSuccess_);
    auto onFail = std::move(pendingFail_);
    pendingSuccess_ = nullptr;
    pendingFail_ = nullptr;
    // Validation without a connection counts as success too; each other event type fails the
    // start-up.
    if (args.eventType == ChronometerEventType::Validated || args.eventType == ChronometerEventType::ValidatedOffline) {
        if (appEvents_ != nullptr) {
            appEvents_->AddAppPauseListener(this);
            appEvents_->AddAppResumeListener(this);
        }
        if (!pauseHandler_) pauseHandler_ = clock_->RequestPauseHandler();
        Initialized();
        DelegateUtils::SafeInvoke(onSuccess);
    } else {
        NotInitialized();
        DelegateUtils::SafeInvoke(onFail, static_cast<int64_t>(args.eventType), Name() + ": " + args.message);
    }
}

int64_t ChronometerFeature::ActualTime() const { return clock_ ? clock_->ActualTime() : 0; }
int64_t ChronometerFeature::SessionTime() const { return clock_ ? clock_->SessionTime() : 0; }
int64_t ChronometerFeature::OnlineTime() const { return clock_ ? clock_->OnlineTime() : 0; }
int64_t ChronometerFeature::LastSaveTime() const { return clock_ ? clock_->LastSaveTime() : 0; }
int64_t ChronometerFeature::AfterResumeTime() const { return clock_ ? clock_->AfterResumeTime() : 0; }
int64_t ChronometerFeature::TotalTime() const { return clock_ ? clock_->TotalTime() : 0; }
int64_t ChronometerFeature::PlayedTime() const { return clock_ ? clock_->PlayedTime() : 0; }
bool ChronometerFeature::IsValid() const { return clock_ && clock_->IsValid(); }
bool ChronometerFeature::IsOffline() const { return clock_ && clock_->IsOffline(); }

void ChronometerFeature::CheckOffline(Block<> onSuccess) {
    if (clock_) {
        clock_->CheckOffline(std::move(onSuccess));
    } else {
        // With no clock there is nothing to check, but the caller still gets its answer:
        // AppController continues its start-up from this callback.
        DelegateUtils::SafeInvoke(onSuccess);
    }
}

void ChronometerFeature::ResetSessionTime() {
    if (clock_) clock_->ResetSessionTime();
}

uint64_t ChronometerFeature::AddChronometerUpdate(ITimeModule::UpdateHandler handler) {
    return clock_ ? clock_->AddChronometerUpdate(std::move(handler)) : 0;
}

void ChronometerFeature::RemoveChronometerUpdate(uint64_t token) {
    if (clock_) clock_->RemoveChronometerUpdate(token);
}

nlohmann::ordered_json ChronometerFeature::GenerateSaveData() {
    // The result is JSON null here, not an empty object.
    if (!clock_ || !clock_->IsInitiated()) return nullptr;
    return clock_->ToJson();
}

void ChronometerFeature::PrepareFromLoad(const nlohmann::ordered_json& data) {
    if (clock_ && clock_->IsInitiated()) clock_->FromJson(data);
}

void ChronometerFeature::OnAppPaused() {
    // The handler stays empty until a validation has succeeded. It takes true for a pause and
    // false for a resume.
    if (pauseHandler_) pauseHandler_(true);
}

void ChronometerFeature::OnAppResumed() {
    if (pauseHandler_) pauseHandler_(false);
}
