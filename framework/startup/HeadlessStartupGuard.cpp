/*
 * Polls the alert on top once per frame and decides whether to wait, press repeat or end the run.
 * Giving up is final: after it Update does nothing more.
 */
#include "framework/startup/HeadlessStartupGuard.h"

#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/startup/AppController.h"
#include "platform/engine/Log.h"

bool HeadlessStartupGuard::StartedUp() const { return controller_ && controller_->IsInitialized(); }

void HeadlessStartupGuard::GiveUp(const std::string& text) {
    // Set first, so the text is logged and the exit asked for only once, even if the process runs
    // on for some frames.
    gaveUp_ = true;
    engine::LogError(text);
    if (giveUp_) giveUp_(1);
}

void HeadlessStartupGuard::Update() {
    if (gaveUp_) return;
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    AlertView* current = alerts != nullptr ? alerts->CurrentView() : nullptr;
    if (current == nullptr) return;
    // Each alert gets one frame on screen (and in the log) before anything is done about it.
    if (seen_.lock() != current->GetAlert()) {
        seen_ = current->GetAlert();
        return;
    }
    // Once start-up is done, a question is left on screen unanswered.
    if (auto* question = dynamic_cast<YesNoAlertView*>(current); question != nullptr && question->Model() != nullptr) {
        if (StartedUp()) return;
        GiveUp("Start-up stopped at a question nobody can answer: " + question->Model()->header + ": " +
               question->Model()->message);
        return;
    }
    auto* view = dynamic_cast<ErrorAlertView*>(current);
    if (view == nullptr || view->Model() == nullptr) return;
    // With retries_ at 2, the first two presses raise pressed_ to 1 and 2, and the next error
    // alert gives up. An alert without onAccept gives up at once.
    if (pressed_ < retries_ && view->Model()->onAccept) {
        ++pressed_;
        engine::LogWarning("Start-up failed; repeating (" + std::to_string(pressed_) + " of " +
                           std::to_string(retries_) + ")");
        view->Accept();
        return;
    }
    GiveUp("Start-up failed: " + view->Model()->title + ": " + view->Model()->desc);
}
