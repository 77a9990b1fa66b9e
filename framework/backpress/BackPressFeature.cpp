/*
 * Turns a press of the back key into one action: a listener consumes it, or the user is asked
 * whether to leave. A component on a persistent object polls the key each frame and calls
 * ProcessPress, which walks the listeners and falls back to the exit alert. Enable and Disable
 * keep the feature's flag and the component's poll flag in step. Polling starts switched off, so
 * Enable must follow InitProcess.
 */
#include "framework/backpress/BackPressFeature.h"

#include <algorithm>
#include <utility>

#include "framework/alerts/AlertsFeature.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/localization/LocalizationFeature.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"

void BackPressBehaviour::Update() {
    // feature is null once the feature has been destroyed, as this component can outlive it.
    if (enabledPoll && feature != nullptr && BackPressFeature::BackKeyDown()) feature->ProcessPress();
}

BackPressFeature::BackPressFeature() : Feature(kPriority, kName) {}

BackPressFeature::~BackPressFeature() {
    if (auto* behaviour = behaviour_.Get()) behaviour->feature = nullptr;
}

bool BackPressFeature::BackKeyDown() { return engine::Input::GetKeyDown(engine::KeyCode::Escape); }

void BackPressFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    // A repeated init reuses the component; a second one would handle the same press twice.
    if (!behaviour_) {
        auto* object = engine::GameObject::Create("~~" + Name());
        engine::DontDestroyOnLoad(object);
        auto* behaviour = object->AddComponent<BackPressBehaviour>();
        behaviour->feature = this;
        behaviour_ = behaviour;
    }
    // A repeated init also switches an enabled feature off again.
    Disable();
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

void BackPressFeature::Enable() {
    enabled_ = true;
    if (auto* behaviour = behaviour_.Get()) behaviour->enabledPoll = true;
}

void BackPressFeature::Disable() {
    enabled_ = false;
    if (auto* behaviour = behaviour_.Get()) behaviour->enabledPoll = false;
}

bool BackPressFeature::IsEnabled() const { return enabled_; }

bool BackPressFeature::AddListener(IBackPressListener* listener) {
    // Refusing duplicates means a listener is asked at most once per press.
    if (listener == nullptr || std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) {
        return false;
    }
    // Newest first: a dialog registered after its screen is asked before that screen.
    listeners_.push_front(listener);
    return true;
}

bool BackPressFeature::RemoveListener(IBackPressListener* listener) {
    auto it = std::find(listeners_.begin(), listeners_.end(), listener);
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

void BackPressFeature::ProcessPress() {
    if (!enabled_) return;
    // Walk a copy: a listener may remove itself (or others) while it answers.
    const std::list<IBackPressListener*> snapshot = listeners_;
    for (IBackPressListener* listener : snapshot) {
        // An earlier listener may have removed and destroyed this one, so the pointer is compared
        // with the live list before it is used. Listeners added during the walk wait for the next
        // press.
        if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
        if (listener == nullptr) {
            RemoveListener(listener);
            continue;
        }
        if (listener->OnBackPress()) return;
    }
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    if (alerts == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce(Name(), AlertsFeature::kName, "the exit question is not asked");
        return;
    }
    // Built once and reused, so its texts stay those of the first unconsumed press. Without
    // localization the keys themselves are shown. The Exit callback captures this, so the feature
    // must still exist when it runs.
    if (!alert_) {
        auto* localization = FeatureStorageUtils::Get<LocalizationFeature>();
        auto text = [localization](const char* key) {
            return localization ? localization->Get(key, LocalizationMode::DontModify) : std::string(key);
        };
        alert_ = std::make_shared<YesNoAlert>(AlertType::Negative, text("DOZA_EXIT_HEADER"), text("DOZA_EXIT_MESSAGE"),
                                              text("DOZA_EXIT_CONFIRM"), text("CANCEL"), [this] { Exit(); }, nullptr);
    }
    alerts->AddAlert(alert_);
}

void BackPressFeature::Exit() {
    // Handlers run before the quit request, while the app is still up.
    DelegateUtils::SafeInvoke(onExit_);
    engine::Application::Quit();
}
