/*
 * Drives start-up as a chain in which each step begins when the one before reports back: features,
 * toasts, bundles, game, consent, autosave, offline check and launch. A failed bundle or game step
 * asks for an error alert whose callback repeats that step. One flag lets the chain begin only
 * once; another lets its final part run only once and opens the pause, resume and quit handling.
 * Beside start-up, the class ticks the save feature, saves on pause and quit, and shows, fades and
 * hides the clans layer.
 */
#include "framework/startup/AppController.h"

#include <clocale>
#include <locale>
#include <utility>

#include "foundation/core/AmountUtils.h"
#include "foundation/core/Logger.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/analytics/AnalyticsFeature.h"
#include "framework/backpress/BackPressFeature.h"
#include "framework/clans/ClansFeature.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/gdpr/GDPRFeature.h"
#include "framework/localization/LocalizationFeature.h"
#include "framework/notifications/NotificationViews.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/promptalerts/PromptAlerts.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/sdk/crash/CrashReporter.h"

namespace {
constexpr const char* kTag = "AppController";
constexpr double kClansFade = 0.2;

// The canvas may be destroyed while the fade runs: it is looked up again after every frame.
engine::Routine FadeClans(engine::Ref<GameCore::ServiceCanvasController> canvas, double target, bool deactivateAtEnd) {
    if (!canvas) co_return;
    // Starting from the current alpha lets a fade that replaces a running one go on without a
    // jump.
    const double start = canvas->clanLayerAlpha;
    double elapsed = 0.0;
    while (elapsed < kClansFade) {
        co_await engine::NextFrame();
        if (!canvas) co_return;
        elapsed += engine::Time::DeltaTime();
        // Capped at 1 so that a long last frame does not overshoot. Fading from 0.5 to 0, an
        // elapsed time of 0.1 gives t = 0.5 and an alpha of 0.25.
        const double t = elapsed >= kClansFade ? 1.0 : elapsed / kClansFade;
        canvas->SetClanLayerAlpha(start + (target - start) * t);
    }
    // The canvas was checked after the last wait and nothing has suspended since, so it needs no
    // further check.
    if (deactivateAtEnd) canvas->SetClanLayerActive(false);
}
}  // namespace

AppController::~AppController() {
    if (listening_) {
        // The core may not be initiated when this object is destroyed, so that is asked before its
        // event source is used.
        if (auto* events = DOZA::IsInternalInitiated() ? DOZA::AppEvents() : nullptr) {
            events->RemoveAppPauseListener(this);
            events->RemoveAppResumeListener(this);
        }
    }
}

void AppController::Step(const char* name) { GameCore::Logger::Log(kTag, std::string("Step: ") + name); }

void AppController::Awake() {
    engine::DontDestroyOnLoad(GetGameObject());
    for (auto& object : dontDestroyOnLoadList) {
        if (object) engine::DontDestroyOnLoad(object.Get());
    }
    engine::Application::SetTargetFrameRate(frameRate);
    // Numbers are formatted and parsed with "." everywhere.
    std::setlocale(LC_NUMERIC, "C");
    // The call above covers the C library, this one the C++ streams created from now on. Only the
    // numeric category is replaced; the rest of the current global locale stays.
    std::locale::global(std::locale(std::locale(), std::locale::classic(), std::locale::numeric));
}

void AppController::Start() {
    if (initOnStart) StartInitialize();
}

void AppController::Update() {
    // saveFeature_ is first set in GameStep, so the save feature gets no ticks from here before
    // that step.
    if (saveFeature_ != nullptr) saveFeature_->Tick(static_cast<float>(engine::Time::DeltaTime()));
}

void AppController::StartInitialize() {
    // The flag is set before any work and is not cleared here, so a second call does nothing, even
    // while the first start-up is still running.
    if (isStartInitialized_) return;
    isStartInitialized_ = true;
    Step("features");
    FeaturesInitData initData;
    if (auto* canvas = serviceCanvas.Get()) {
        initData.alertsRoot = canvas->Alerts();
        initData.onClansFeatureActivated = canvas->ActivateDropItemViewBuilder();
    }
    // Before the features: the forced-update gate queues its alert while they initialise.
    InstallAlertTemplates();
    initData.onError = Guard([this](int64_t code, const std::string& message) { OnErrorInitializeCore(code, message); });
    DOZA::Initialize(initData, Guard([this] { CoreReady(); }));
}

void AppController::OnErrorInitializeCore(int64_t, const std::string&) {}

void AppController::InstallAlertTemplates() {
    auto* canvas = serviceCanvas.Get();
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    if (canvas == nullptr || !canvas->Alerts().object || alerts == nullptr) return;  // headless: logged views
    PromptAlerts::Install(*alerts);
}

void AppController::CoreReady() {
    // Again now that the atlases are loaded: the award alert's currency icon comes from one.
    InstallAlertTemplates();
    Step("toasts");
    if (auto* notifications = FeatureStorageUtils::Get<NotificationsFeature>()) {
        auto* canvas = serviceCanvas.Get();
        // Without a canvas the feature is still injected, with a null controller.
        notifications->Inject(canvas != nullptr ? canvas->GetNotificationController() : nullptr);
    } else {
        FeatureStorageUtils::WarnAbsentOnce(kTag, NotificationsFeature::kName, "no toasts");
    }
    BundleStep();
}

void AppController::BundleStep() {
    Step("bundles");
    // Without a bundler or a bundle configuration there is nothing to prepare, and the chain goes
    // straight to the game.
    if (!bundler || !bundler->HasBundleConfiguration()) {
        GameStep();
        return;
    }
    // The error alert's callback runs this step again; a subscription left from an earlier run is
    // dropped so that one state change is not handled twice.
    if (bundleToken_ != 0) bundler->RemoveCachingStateChanged(bundleToken_);
    bundleToken_ = bundler->AddCachingStateChanged(Guard([this](BundleCachingState state) {
        // Preparing only reports progress, so the subscription stays. Each other state ends the
        // wait: Error leads to the alert, the rest to the game.
        if (state == BundleCachingState::Preparing) return;
        bundler->RemoveCachingStateChanged(bundleToken_);
        bundleToken_ = 0;
        if (state == BundleCachingState::Error) {
            ShowErrorAlert(Guard([this] { BundleStep(); }), InitErrorCause::Installation);
        } else {
            GameStep();
        }
    }));
    // Called after subscribing, so a state change raised during this call still reaches the
    // handler.
    bundler->PrepareCache();
}

void AppController::GameStep() {
    Step("game");
    // Looked up again on each retry of the step; the pointer stays null when there is no save
    // feature, and later uses check for that.
    saveFeature_ = FeatureStorageUtils::Get<SaveFeature>();
    if (auto* localization = FeatureStorageUtils::Get<LocalizationFeature>()) {
        // Without a translation the lookup returns the key itself, which is no suffix list.
        const std::string multipliers = localization->Get("MULTIPLIERS", LocalizationMode::DontModify);
        if (multipliers != "MULTIPLIERS") AmountUtils::SetupMultipliersFromString(multipliers);
    }
    InitGame(Guard([this](IGameAdapter* adapter) {
                 // Stored before ConsentStep, which reads the player id from it.
                 gameAdapter_ = adapter;
                 ConsentStep();
             }),
             Guard([this](int64_t code, const std::string& message) {
                 GameCore::Logger::Log(kTag, "GameFullInitialize error. Code - \"" + std::to_string(code) +
                                                 "\"; Message - \"" + message + "\"");
                 // The alert's callback repeats the whole step, including the lookup of the save
                 // feature and the multipliers.
                 ShowErrorAlert(Guard([this] { GameStep(); }));
             }));
}

void AppController::ConsentStep() {
    Step("consent");
    // Without an adapter, or when the adapter has no id, the consent check receives an empty
    // optional.
    std::optional<std::string> playerId = gameAdapter_ != nullptr ? gameAdapter_->PlayerId() : std::nullopt;
    if (auto* gdpr = FeatureStorageUtils::Get<GDPRFeature>()) {
        gdpr->CheckForGDPR(Guard([this] { ConsentDone(); }), playerId);
    } else {
        FeatureStorageUtils::WarnAbsentOnce(kTag, GDPRFeature::kName, "no consent check");
        // An absent feature must not stop the chain, so the next step is called directly; the
        // offline check below follows the same pattern.
        ConsentDone();
    }
}

void AppController::ConsentDone() {
    Step("autosave");
    if (saveFeature_ != nullptr) {
        saveFeature_->PostInit();
    } else {
        FeatureStorageUtils::WarnAbsentOnce(kTag, SaveFeature::kName, "nothing is saved");
    }
    Step("offline check");
    if (auto* chronometer = FeatureStorageUtils::Get<ChronometerFeature>()) {
        chronometer->CheckOffline(Guard([this] { AfterOfflineCheck(); }));
    } else {
        FeatureStorageUtils::WarnAbsentOnce(kTag, ChronometerFeature::kName, "offline time is not checked");
        AfterOfflineCheck();
    }
}

void AppController::AfterOfflineCheck() {
    if (isInitialized_) return;  // the clock's retry alert may report twice
    Step("back button");
    if (auto* backPress = FeatureStorageUtils::Get<BackPressFeature>()) {
        backPress->Enable();
        backPress->OnExit().Add(Guard([this] { QuitStep(); }));
    }
    Step("initialized");
    // Set before the completion callback and the listeners, because the pause, resume and quit
    // handlers ignore calls until this flag is true.
    isInitialized_ = true;
    DelegateUtils::SafeInvoke(onInitializeComplete_);
    if (auto* events = DOZA::AppEvents()) {
        events->AddAppPauseListener(this);
        events->AddAppResumeListener(this);
        // Remembers the registration so that the destructor removes the listeners only if they
        // were added.
        listening_ = true;
    }
    Step("connect game");
    auto* analytics = FeatureStorageUtils::Get<AnalyticsFeature>();
    if (auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>()) {
        // Both arguments may be null here: the adapter as InitGame delivered it, and analytics
        // when that feature is absent.
        core->ConnectWithGame(gameAdapter_, analytics);
    } else {
        FeatureStorageUtils::WarnAbsentOnce(kTag, CoreDefaultsFeature::kName, "the game is not connected");
    }
    std::optional<std::string> playerId = gameAdapter_ != nullptr ? gameAdapter_->PlayerId() : std::nullopt;
    // Analytics is given an empty string when there is no player id, while the crash reporter
    // below is left untouched in that case.
    if (analytics != nullptr) analytics->SetUserProfileID(playerId.value_or(std::string()));
    if (playerId) {
        if (auto* crash = sdk::crash::Active()) crash->SetUserId(*playerId);
    }
    // The save manager is tested before it is asked about the first launch. The event goes out
    // after the profile id has been set above.
    if (analytics != nullptr && saveFeature_ != nullptr && saveFeature_->SaveManager() != nullptr &&
        saveFeature_->SaveManager()->IsFirstLaunch()) {
        Step("post install");
        analytics->SendEvent("Post install");
    }
    Step("launch");
    // Comes last, after the game has been connected and the user ids have been passed on.
    LaunchGame();
}

void AppController::OnAppPaused() {
    if (!isInitialized_) return;
    // The save is requested before the AppPaused hook runs, so changes made by that hook come
    // after the request.
    if (saveFeature_ != nullptr) saveFeature_->Save(std::nullopt, true);
    AppPaused();
}

void AppController::OnAppResumed() {
    if (!isInitialized_) return;
    AppResumed();
}

void AppController::OnApplicationQuit() { QuitStep(); }

// Reached both from the application's quit and from the back button's exit event, so it may run
// more than once. A quit before start-up has finished saves nothing.
void AppController::QuitStep() {
    if (!isInitialized_ || saveFeature_ == nullptr) return;
    Step("quit save");
    saveFeature_->Save(std::nullopt, true);
}

void AppController::ShowErrorAlert(Block<> callback, InitErrorCause cause) {
    auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
    if (alerts == nullptr) {
        FeatureStorageUtils::WarnAbsentOnce(kTag, AlertsFeature::kName, "start-up errors are not shown");
        // The callback is dropped here, so without the alerts feature the failed step is not
        // repeated and the chain stays where it is.
        return;
    }
    alerts->AddAlert(AlertsFeature::MakeInitErrorAlert(0, std::move(callback), cause));
}

void AppController::PrepareClansLayer() {
    // A running hide would otherwise go on lowering the alpha and finally switch off the layer
    // that is about to be used.
    StopRoutine(fade_);
    fade_ = {};
    if (auto* canvas = serviceCanvas.Get()) {
        canvas->SetClanLayerActive(true);
        canvas->SetClanLayerAlpha(1.0);
    }
}

void AppController::OpenClans() {
    auto* clans = FeatureStorageUtils::Get<ClansFeature>();
    // All three are checked before the layer is touched, so a failed call does not leave an empty
    // layer active.
    if (clans == nullptr || clans->Core() == nullptr || !serviceCanvas) {
        FeatureStorageUtils::WarnAbsentOnce(kTag, ClansFeature::kName, "the clans do not open");
        return;
    }
    PrepareClansLayer();
    clans->Core()->Show(serviceCanvas->Clans());
}

void AppController::OpenClanFragment(FragmentKind kind) {
    auto* clans = FeatureStorageUtils::Get<ClansFeature>();
    if (clans == nullptr || clans->Core() == nullptr || !serviceCanvas) {
        FeatureStorageUtils::WarnAbsentOnce(kTag, ClansFeature::kName, "the clans do not open");
        return;
    }
    PrepareClansLayer();
    clans->Core()->ShowFragment(serviceCanvas->ClansFragment(), kind);
}

// Opens a fragment chosen by a text key, passing on its data and the checkShowed flag, where
// OpenClanFragment chooses by kind.
void AppController::OpenInGameFragment(const std::string& fragmentKey, const nlohmann::ordered_json& data,
                                       bool checkShowed) {
    auto* clans = FeatureStorageUtils::Get<ClansFeature>();
    if (clans == nullptr || clans->Core() == nullptr || !serviceCanvas) {
        FeatureStorageUtils::WarnAbsentOnce(kTag, ClansFeature::kName, "the clans do not open");
        return;
    }
    PrepareClansLayer();
    clans->Core()->ShowFragment(serviceCanvas->ClansFragment(), fragmentKey, data, checkShowed);
}

void AppController::ShowClans() {
    auto* canvas = serviceCanvas.Get();
    if (canvas == nullptr) return;
    StopRoutine(fade_);
    // Needed after a completed hide, which leaves the layer inactive. The alpha is not reset, so
    // the fade-in starts from its present value.
    canvas->SetClanLayerActive(true);
    fade_ = StartRoutine(FadeClans(serviceCanvas, 1.0, false));
}

void AppController::HideClans() {
    auto* canvas = serviceCanvas.Get();
    if (canvas == nullptr) return;
    StopRoutine(fade_);
    // The layer is switched off only at the end of the routine, so a ShowClans that stops it
    // halfway also prevents the switch-off.
    fade_ = StartRoutine(FadeClans(serviceCanvas, 0.0, true));
}
