/*
 * Runs the app's start-up chain against fake services and checks the step order, the retry after
 * several kinds of failure, and the views shown on the way. Each run is held by an App, which
 * builds the engine, the root, the canvas and a controller whose game side is scripted; a test
 * then adjusts the fakes and advances frames, since the chain moves on engine ticks. Results are
 * read from captured log lines, call counters and the canvas. DOZA, the SDK set and the active
 * game services are global, so they are reset or scoped around the runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/core/AmountUtils.h"
#include "framework/alerts/AlertViews.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/dropitems/DropItemSystem.h"
#include "framework/dropitems/DropItemSystemFeature.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/promptalerts/PromptAlertViews.h"
#include "framework/startup/AppController.h"
#include "framework/startup/FeatureStorageBuilder.h"
#include "framework/startup/GCBehaviour.h"
#include "framework/startup/HeadlessStartupGuard.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Prefs.h"
#include "platform/sdk/gameservices/RecordingGameServices.h"
#include "platform/sdk/analytics/AnalyticsSdks.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

// The game's side of the chain: records its steps and fails InitGame as often as asked.
class TestController : public AppController {
public:
    // Failures still to come; InitGame counts it down, so 1 means the first call fails and the
    // second succeeds.
    int initGameFailures = 0;
    int initGameCalls = 0;
    int launches = 0;
    std::vector<int64_t> coreErrors;

protected:
    // Calls exactly one of the two callbacks before returning; the early return keeps a failed
    // call from also reporting success.
    void InitGame(Block<IGameAdapter*> onSuccess, FailBlock onFail) override {
        ++initGameCalls;
        engine::LogInfo("Game: InitGame");
        if (initGameFailures > 0) {
            --initGameFailures;
            onFail(7, "no save");
            return;
        }
        onSuccess(nullptr);
    }
    void LaunchGame() override {
        ++launches;
        engine::LogInfo("Game: LaunchGame");
    }
    void OnErrorInitializeCore(int64_t code, const std::string&) override { coreErrors.push_back(code); }
};

// Deletes whatever an earlier run left under that name, since a leftover save would change what
// start-up does. Tests need distinct names, and a test that plays a second launch calls this once
// and reuses the path.
std::filesystem::path FreshDir(const std::string& name) {
    auto dir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test_data" / "framework_startup" / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// An emplaced section is what turns its feature on. A test that needs a feature off resets the
// section or clears its enabled flag on the returned copy.
GCConfig AllFeatures() {
    GCConfig c;
    c.analytics.emplace();
    c.chronometer.emplace();
    c.ovra.emplace();
    c.ovra->ovraConfiguration.apiKey = "k";
    c.appUpdate.emplace();
    c.ovraFiles.emplace();
    c.ads.emplace();
    c.referals.emplace();
    c.gameServer.emplace();
    c.korvelGames.emplace();
    c.dropItemSystem.emplace();
    c.dropItemSystem->tag = "DropItemSystem";
    c.clans.emplace();
    c.localNotifications.emplace();
    return c;
}

// One app run: engine, root object, service canvas (headless unless asked) and controller, on a
// manual frame clock.
struct App {
    // Declared before clock, which is given its address: members are built top down and destroyed
    // bottom up, so the trace outlives this struct's hold on the clock.
    std::vector<std::string> trace;
    std::shared_ptr<fakes::FakeTimeModule> clock = std::make_shared<fakes::FakeTimeModule>(&trace);
    std::shared_ptr<fakes::FakeOVRA> ovra = std::make_shared<fakes::FakeOVRA>();
    std::unique_ptr<engine::Engine> engine;
    TestController* controller = nullptr;

    GameCore::ServiceCanvasController* canvas = nullptr;

    // Builds the objects but runs no frame, so a test can still set fake outcomes, a bundler or an
    // update flag before the chain gets to them. The global DOZA state is cleared first so that
    // nothing from a previous App carries over.
    App(const std::filesystem::path& dataDir, GCConfig config, int initGameFailures = 0,
        std::vector<std::shared_ptr<IWaitingCache>> caches = {}, bool onScreen = false) {
        DOZA::Reset();
        engine::EngineOptions options;
        options.dataDir = dataDir;
        options.cacheDir = dataDir / "cache";
        engine = std::make_unique<engine::Engine>(options);
        ExternalServices services;
        services.clock = clock;
        services.ovra = ovra;
        services.textAssets = std::make_shared<fakes::FakeTextAssets>();
        services.appVersion = "1.0";
        auto* root = engine::GameObject::Create("Root");
        auto settings = std::make_shared<GCConfig>(std::move(config));
        root->AddComponent<GCBehaviour>(settings, services, std::move(caches));
        canvas = GameCore::ServiceCanvasController::Build(
            GameCore::ServiceCanvasOptions::From(settings.get(), onScreen));
        // The clans' fly-out builder, waiting for the clans feature to enable it.
        auto* builder =
            ui::CreateRect("Coins", canvas->FlyoutRoot())->GetGameObject()->AddComponent<IconDropItemViewBuilder>();
        builder->dropTag = "coins";
        builder->parent = canvas->FlyoutRoot();
        // Switched off here so that finding it enabled after start-up proves the clans feature did
        // it.
        builder->SetEnabled(false);
        canvas->dropItemViewBuilder = builder;
        auto* object = engine::GameObject::Create("App");
        controller = object->AddComponent<TestController>();
        controller->serviceCanvas = canvas;
        controller->initGameFailures = initGameFailures;
    }
    // Shutdown runs while the engine pointer is still set, then the engine goes, then the global
    // state that the next App would otherwise inherit.
    ~App() {
        engine->Shutdown();
        engine.reset();
        DOZA::Reset();
    }
    // One frame is 1/60 s: 15 frames are 0.25 s and 60 are one second.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Tick(1.0 / 60.0);
    }
    // Null when there is no alerts feature, no current view, or a view of another type. It finds
    // the headless view; on screen the alert is an ErrorAlertController under the canvas instead.
    ErrorAlertView* ErrorView() const {
        auto* alerts = FeatureStorageUtils::Get<AlertsFeature>();
        return alerts ? dynamic_cast<ErrorAlertView*>(alerts->CurrentView()) : nullptr;
    }
};

std::vector<std::string> Names(const FeatureStorage& storage) {
    std::vector<std::string> names;
    for (Feature* f : storage.AllFeatures()) names.push_back(f->Name());
    return names;
}

// With an empty config ten features remain; the twelve optional sections bring the list to 22,
// slotted in at fixed places rather than appended. The order matters because start-up initialises
// the features in this sequence.
TEST(FeatureStorageBuilder, BuildsInTheFixedOrderAndLeavesOutDisabledFeatures) {
    fakes::ManualRoot root;
    GCConfig none;
    EXPECT_EQ(Names(*FeatureStorageBuilder(&none, root, {}).Build()),
              (std::vector<std::string>{"Localization Feature", "Play service feature", "Alerts Feature",
                                        "Notifications Feature", "BackPress Feature", "CoreDefaults Feature",
                                        "GDPR Feature", "Rate Feature", "Save Feature", "Vibration Feature"}));
    GCConfig all = AllFeatures();
    EXPECT_EQ(Names(*FeatureStorageBuilder(&all, root, {}).Build()),
              (std::vector<std::string>{
                  "Analytics Feature", "Localization Feature", "Play service feature", "Alerts Feature",
                  "Notifications Feature", "BackPress Feature", "Chronometer Feature", "OVRA Feature",
                  "OVRAFiles Feature", "CoreDefaults Feature", "GDPR Feature", "AppUpdate Feature", "Rate Feature",
                  "Ads Feature", "Referals Feature", "GameServer Feature", "KorvelGames Feature",
                  "DropItemSystem Feature", "Clans Feature", "Save Feature", "Vibration Feature",
                  "Local Notification Feature"}));
    all.clans->enabled = false;
    all.korvelGames.reset();
    auto names = Names(*FeatureStorageBuilder(&all, root, {}).Build());
    EXPECT_EQ(std::count(names.begin(), names.end(), "Clans Feature"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "KorvelGames Feature"), 0);
    EXPECT_THROW(FeatureStorageBuilder(nullptr, root, {}).Build(), NoGameCoreConfigException);
}

TEST(Startup, TheChainRunsItsStepsInOrderAndReachesTheGame) {
    engine::LogCapture log;
    App app(FreshDir("order"), AllFeatures());
    app.ovra->started = false;
    app.Frames(40);
    ASSERT_EQ(app.controller->launches, 1);
    EXPECT_TRUE(app.controller->IsInitialized());

    std::vector<std::string> steps;
    for (const auto& line : log.Lines()) {
        const std::string& t = line.text;
        // rfind with position 0 is a starts-with test. The first search is case-sensitive, so a
        // line ending in "Not initialized" is not collected.
        if (t.find(": Initialized") != std::string::npos || t.rfind("AppController: Step", 0) == 0 ||
            t.rfind("Game: ", 0) == 0) {
            steps.push_back(t);
        }
    }
    const std::vector<std::string> expected = {
        "AppController: Step: features",
        "Analytics Feature: Initialized", "Localization Feature: Initialized", "Play service feature: Initialized",
        "Alerts Feature: Initialized", "Notifications Feature: Initialized", "BackPress Feature: Initialized",
        "Chronometer Feature: Initialized", "OVRA Feature: Initialized", "OVRAFiles Feature: Initialized",
        "CoreDefaults Feature: Initialized", "GDPR Feature: Initialized", "AppUpdate Feature: Initialized",
        "Rate Feature: Initialized", "Ads Feature: Initialized", "Referals Feature: Initialized",
        "GameServer Feature: Initialized", "KorvelGames Feature: Initialized", "DropItemSystem Feature: Initialized",
        "Clans Feature: Initialized", "Save Feature: Initialized", "Vibration Feature: Initialized",
        "Local Notification Feature: Initialized",
        "AppController: Step: toasts", "AppController: Step: bundles", "AppController: Step: game", "Game: InitGame",
        "AppController: Step: consent", "AppController: Step: autosave", "AppController: Step: offline check",
        "AppController: Step: back button", "AppController: Step: initialized", "AppController: Step: connect game",
        "AppController: Step: post install", "AppController: Step: launch",
        "Game: LaunchGame"};
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(app.trace, (std::vector<std::string>{"clock init", "clock validate", "clock check offline"}));
    // The drop-item feature found the service canvas's system; the clans feature enabled its builder.
    EXPECT_EQ(DropItemSystemFeature::Current(), app.canvas->GetDropItemSystem());
    ASSERT_NE(app.canvas->GetDropItemViewBuilder(), nullptr);
    EXPECT_TRUE(app.canvas->GetDropItemViewBuilder()->Enabled());
    EXPECT_TRUE(app.canvas->GetDropItemViewBuilder()->Registered());

    // After start-up the pause reaches the clock before the game's save; a resume likewise.
    app.trace.clear();
    app.engine->SetPaused(true);
    app.engine->SetPaused(false);
    // The trace was cleared after start-up, so this is the first call the pause made; later
    // entries are not checked.
    EXPECT_EQ(app.trace.front(), "clock pause");
}

TEST(Startup, AFailingFeatureShowsOneErrorAlertWhoseButtonRerunsOnlyWhatIsNotInitialised) {
    engine::LogCapture log;
    App app(FreshDir("clockfail"), AllFeatures());
    // One scripted outcome fails the first attempt; the rerun after Accept goes through.
    app.clock->outcomes = {ChronometerEventType::ServerNotAvailable};
    app.Frames(20);
    EXPECT_EQ(app.controller->launches, 0);
    EXPECT_EQ(app.controller->coreErrors, std::vector<int64_t>{3});
    auto* view = app.ErrorView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model()->title, "DOZA_INIT_ERROR_TITLE");
    EXPECT_EQ(view->Model()->desc, "DOZA_INIT_ERROR_DESC\n\n(Error: 3)");
    EXPECT_EQ(view->Model()->button, "DOZA_INIT_ERROR_BTN");
    EXPECT_EQ(log.Count("ErrorAlert: "), 1u);
    app.Frames(10);
    EXPECT_EQ(log.Count("ErrorAlert: "), 1u);  // shown once, the chain waits

    view->Accept();
    app.Frames(40);
    EXPECT_EQ(app.controller->launches, 1);
    // Alerts comes before the clock in the order and stays at one initialisation, while the
    // clock's feature logs one failed and one good attempt.
    EXPECT_EQ(log.Count("Alerts Feature: Initialized"), 1u);
    EXPECT_EQ(log.Count("Chronometer Feature: Not initialized"), 1u);
    EXPECT_EQ(log.Count("Chronometer Feature: Initialized"), 1u);
    // The feature made two attempts, yet the clock itself was set up once.
    EXPECT_EQ(app.clock->inits, 1);
}

TEST(Startup, AnInitGameFailureRepeatsOnlyTheGameStep) {
    engine::LogCapture log;
    App app(FreshDir("initgame"), AllFeatures(), 1);
    app.Frames(40);
    EXPECT_EQ(app.controller->initGameCalls, 1);
    EXPECT_TRUE(log.Contains("GameFullInitialize error. Code - \"7\"; Message - \"no save\""));
    auto* view = app.ErrorView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model()->desc, "DOZA_INIT_ERROR_DESC");  // code 0: nothing appended
    view->Accept();
    // No frame runs between Accept and these checks: the repeated step and the rest of the chain
    // up to the launch complete inside the call.
    EXPECT_EQ(app.controller->initGameCalls, 2);
    EXPECT_EQ(log.Count("AppController: Step: features"), 1u);
    EXPECT_EQ(log.Count("AppController: Step: game"), 2u);
    EXPECT_EQ(app.controller->launches, 1);
}

TEST(Startup, TheAppControllerRunsTheAutosaveTimerOnRunningTime) {
    const auto dir = FreshDir("autosave");
    App app(dir, AllFeatures());
    app.Frames(40);
    ASSERT_EQ(app.controller->launches, 1);
    const auto document = dir / "main.state";
    ASSERT_FALSE(std::filesystem::exists(document));
    // One-second ticks: the 40 frames took about 0.7 s, so 295 more end near 295.7 s, and the next
    // ten cross 300 and end near 305.7 s.
    for (int i = 0; i < 295; ++i) app.engine->Tick(1.0);
    EXPECT_FALSE(std::filesystem::exists(document));  // not yet 300 s of running time
    for (int i = 0; i < 10; ++i) app.engine->Tick(1.0);
    EXPECT_TRUE(std::filesystem::exists(document));
}

TEST(Startup, ASuffixListWithoutATranslationIsNotInstalled) {
    // The multipliers are static and may still hold another test's list.
    AmountUtils::ResetMultipliers();
    App app(FreshDir("multipliers"), AllFeatures());  // no localiser: every key reads as itself
    app.Frames(40);
    ASSERT_EQ(app.controller->launches, 1);
    EXPECT_EQ(AmountUtils::GetMultipliers(false), AmountUtils::DefaultMultipliers());
    EXPECT_EQ(AmountUtils::ToPrettyString(1500), "1.5k");
}

// The bundle manager's cache preparation; fails as often as asked.
class FailingBundles : public IBundlerCache {
public:
    int failures = 1;
    int prepares = 0;
    bool HasBundleConfiguration() const override { return true; }
    // Holds a single handler: a new one replaces the last, and the token returned is the constant
    // 1.
    uint64_t AddCachingStateChanged(Block<BundleCachingState> handler) override {
        handler_ = std::move(handler);
        return 1;
    }
    void RemoveCachingStateChanged(uint64_t) override {}
    void PrepareCache() override {
        ++prepares;
        // A local copy keeps the callable alive if a callback subscribes again and replaces
        // handler_ while it is running.
        auto handler = handler_;
        handler(BundleCachingState::Preparing);
        // The old value is compared: 1 > 0 gives Error and leaves 0, then 0 > 0 is false and gives
        // Ready.
        handler(failures-- > 0 ? BundleCachingState::Error : BundleCachingState::Ready);
    }

private:
    Block<BundleCachingState> handler_;
};

TEST(Startup, AFailedBundleStepRepeatsOnlyItself) {
    engine::LogCapture log;
    App app(FreshDir("bundles"), AllFeatures());
    auto bundles = std::make_shared<FailingBundles>();
    app.controller->bundler = bundles;
    app.Frames(40);
    EXPECT_EQ(app.controller->launches, 0);
    auto* view = app.ErrorView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model()->desc, "DOZA_INIT_ERROR_LOCAL_DESC");  // a damaged bundle folder is no connection's fault
    view->Accept();
    app.Frames(10);
    EXPECT_EQ(app.controller->launches, 1);
    EXPECT_EQ(bundles->prepares, 2);
    EXPECT_EQ(log.Count("AppController: Step: features"), 1u);
    EXPECT_EQ(log.Count("AppController: Step: toasts"), 1u);
    EXPECT_EQ(log.Count("AppController: Step: bundles"), 2u);
    EXPECT_EQ(log.Count("AppController: Step: game"), 1u);
    EXPECT_EQ(log.Count("Alerts Feature: Initialized"), 1u);
}

// Two launches over one data directory; the recording SDK outlives both, so its event count is a
// total across them.
TEST(Startup, PostInstallIsSentOnlyOnTheFirstLaunch) {
    auto dir = FreshDir("postinstall");
    auto metrics = std::make_shared<sdk::analytics::RecordingAppMetricsSdk>();
    sdk::analytics::ScopedSdks sdks({metrics, nullptr, nullptr});
    auto config = [] {
        GCConfig c = AllFeatures();
        c.analytics->analytics = nlohmann::ordered_json::array({"AppMetricaAnalytics"});
        return c;
    };
    auto postInstalls = [&] {
        return std::count_if(metrics->events.begin(), metrics->events.end(),
                             [](const auto& e) { return e.name == "Post install"; });
    };
    {
        engine::LogCapture log;
        App app(dir, config());
        app.Frames(40);
        ASSERT_EQ(app.controller->launches, 1);
        EXPECT_EQ(log.Count("Step: post install"), 1u);
        EXPECT_EQ(postInstalls(), 1);
        app.engine->SetPaused(true);  // saves the document
    }
    {
        engine::LogCapture log;
        // A new App over the same directory plays the second launch: the step is skipped, and the
        // count stays at the 1 from before.
        App app(dir, config());
        app.Frames(40);
        ASSERT_EQ(app.controller->launches, 1);
        EXPECT_EQ(log.Count("Step: post install"), 0u);
        EXPECT_EQ(log.Count("Step: launch"), 1u);
        EXPECT_EQ(postInstalls(), 1);
    }
}

TEST(Startup, TheClansLayerFadesOutAndAShowDuringTheFadeKeepsItActive) {
    App app(FreshDir("clanslayer"), AllFeatures());
    app.Frames(40);
    ASSERT_EQ(app.controller->launches, 1);
    app.controller->ShowClans();
    EXPECT_TRUE(app.canvas->clanLayerActive);
    app.Frames(15);
    EXPECT_EQ(app.canvas->clanLayerAlpha, 1.0);

    app.controller->HideClans();
    app.Frames(6);  // 0.1 s of the 0.2 s fade
    EXPECT_TRUE(app.canvas->clanLayerActive);
    EXPECT_GT(app.canvas->clanLayerAlpha, 0.0);
    EXPECT_LT(app.canvas->clanLayerAlpha, 1.0);
    // 16 frames in all, about 0.27 s, so the 0.2 s fade has ended and the layer is switched off as
    // well as transparent.
    app.Frames(10);
    EXPECT_FALSE(app.canvas->clanLayerActive);
    EXPECT_EQ(app.canvas->clanLayerAlpha, 0.0);
    EXPECT_FALSE(app.canvas->ClanCanvasGroup()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(app.canvas->ClanCanvasGroup()->alpha, 0.0f);

    app.controller->ShowClans();
    app.controller->HideClans();
    // 0.05 s into the fade, so a fade out is still running when the layer is shown again.
    app.Frames(3);
    app.controller->ShowClans();  // stops the fade out
    // 0.33 s outlasts what was left of the fade out; had it kept running, it would have switched
    // the layer off by now.
    app.Frames(20);
    EXPECT_TRUE(app.canvas->clanLayerActive);
    EXPECT_EQ(app.canvas->clanLayerAlpha, 1.0);
    EXPECT_TRUE(app.canvas->ClanCanvasGroup()->GetGameObject()->ActiveSelf());
    EXPECT_EQ(app.canvas->ClanCanvasGroup()->alpha, 1.0f);

    // The canvas goes while a fade runs: the fade ends without touching it.
    app.controller->HideClans();
    engine::DestroyImmediate(app.canvas->GetGameObject());
    // The pointer would dangle after the destruction. The frames below run past the end of the
    // fade, and the check is that they complete.
    app.canvas = nullptr;
    app.Frames(20);
}

// A pause after three frames must neither break nor restart the chain, and a StartInitialize by
// hand on a chain already under way is ignored.
TEST(Startup, APauseBeforeStartUpHasFinishedDoesNothingAndStartInitializeRunsOnce) {
    engine::LogCapture log;
    GCConfig config = AllFeatures();
    App app(FreshDir("early"), config);
    app.Frames(3);
    app.engine->SetPaused(true);
    app.engine->SetPaused(false);
    app.controller->StartInitialize();
    app.Frames(40);
    EXPECT_EQ(log.Count("AppController: Step: features"), 1u);
    EXPECT_EQ(app.controller->launches, 1);
}

TEST(Startup, AFailedResourceCacheShowsTheRetryAlertBeforeAnyFeatureInitialised) {
    engine::LogCapture log;
    auto cache = std::make_shared<fakes::FakeCache>();
    App app(FreshDir("cache"), AllFeatures(), 0, {cache});
    app.Frames(2);
    // The fake now reports a failed load; the 2 set further down reports a finished one.
    cache->state = 3;
    cache->error = "atlas bundle missing";
    app.Frames(2);
    auto* view = app.ErrorView();
    ASSERT_NE(view, nullptr);
    // The app's own files failed, not a request: the text names the installation.
    EXPECT_EQ(view->Model()->desc, "DOZA_INIT_ERROR_LOCAL_DESC\n\n(Error: -1)");
    EXPECT_EQ(log.Count(": Initialized"), 0u);
    view->Accept();
    EXPECT_EQ(cache->starts, 2);  // told to load again
    cache->state = 2;
    app.Frames(40);
    EXPECT_EQ(app.controller->launches, 1);
}

// Other runs launch within 40 frames; here 60 pass without a launch. Rate comes after AppUpdate in
// the feature order, so its absence from the log shows that the whole chain is held and not just
// one feature.
TEST(Startup, AForcedUpdateHoldsStartUpAtTheUpdateGate) {
    engine::LogCapture log;
    App app(FreshDir("update"), AllFeatures());
    app.ovra->forceUpdate = true;
    app.Frames(60);
    EXPECT_EQ(app.controller->launches, 0);
    EXPECT_EQ(log.Count("AppUpdate Feature: Initialized"), 0u);
    EXPECT_EQ(log.Count("Rate Feature: Initialized"), 0u);
    EXPECT_TRUE(log.Contains("Alerts Feature: Alert shown"));
}

// A limit of 2 retries gives three alerts, the first failure and two repeats, then one final error
// line and exit code 1.
TEST(Startup, AHeadlessRunRepeatsTheFailedStartAFewTimesThenGivesUpWithAnError) {
    engine::LogCapture log;
    App app(FreshDir("guard"), AllFeatures());
    // Ten scripted failures are more than the three attempts need, so it is the guard's limit that
    // ends the run.
    app.clock->outcomes.assign(10, ChronometerEventType::ServerNotAvailable);
    // Stays empty until the guard ends the run, so "not called" differs from a code of 0.
    std::optional<int> exitCode;
    auto* guard = engine::GameObject::Create("Guard")->AddComponent<HeadlessStartupGuard>(2, [&](int code) {
        exitCode = code;
    });
    app.Frames(200);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(guard->Retries(), 2);
    EXPECT_EQ(log.Count("ErrorAlert: DOZA_INIT_ERROR_TITLE"), 3u);
    EXPECT_EQ(log.Count("Start-up failed: DOZA_INIT_ERROR_TITLE: DOZA_INIT_ERROR_DESC\n\n(Error: 3)"), 1u);
    EXPECT_EQ(app.controller->launches, 0);
}

// The signed-in account is account-a while the stored id is account-b. The guard must end the run
// with the question's text and leave the stored id and the document as they were.
TEST(Startup, AHeadlessRunAtTheWrongAccountQuestionEndsWithItsTextAndDeletesNothing) {
    engine::LogCapture log;
    const auto dir = FreshDir("wrong_account");
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before the App starts.
    std::ofstream(dir / "main.state") << "the player's document";
    auto cloud = std::make_shared<gameservices::RecordingGameServices>();
    cloud->accountId = "account-a";
    cloud->SetSignedIn(true);
    gameservices::SetActive(cloud);
    {
        App app(dir, AllFeatures());
        engine::PlayerPrefs::SetString("plrId", "account-b");  // the copy is another account's
        std::optional<int> exitCode;
        auto* guard = engine::GameObject::Create("Guard")->AddComponent<HeadlessStartupGuard>(2, [&](int code) {
            exitCode = code;
        });
        // Ties the guard to the controller whose start-up counts; a question after the launch
        // leaves the run alone, as the second half shows.
        guard->WatchStartUpOf(app.controller);
        app.Frames(200);
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(log.Count("Start-up stopped at a question nobody can answer: DOZA_WRONG_ACCOUNT_ALERT_HEADER: "
                            "DOZA_WRONG_ACCOUNT_ALERT_MESSAGE"),
                  1u);
        EXPECT_EQ(app.controller->launches, 0);
        EXPECT_EQ(engine::PlayerPrefs::GetString("plrId"), "account-b");
    }
    // Read after the App is gone, so a write during shutdown would show up too.
    std::ifstream in(dir / "main.state");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the player's document");
    gameservices::SetActive(nullptr);

    // Once the game runs, a question is the player's to answer, not a reason to end the run.
    App started(FreshDir("question_after_start"), AllFeatures());
    std::optional<int> exitCode;
    engine::GameObject::Create("Guard")
        ->AddComponent<HeadlessStartupGuard>(2, [&](int code) { exitCode = code; })
        ->WatchStartUpOf(started.controller);
    started.Frames(30);
    ASSERT_EQ(started.controller->launches, 1);
    FeatureStorageUtils::Get<AlertsFeature>()->AddAlert(
        std::make_shared<YesNoAlert>(AlertType::Positive, "h", "m", "a", "c", nullptr, nullptr));
    started.Frames(30);
    EXPECT_FALSE(exitCode);
}

TEST(Startup, WithoutTheOptionalFeaturesStartUpStillReachesTheGame) {
    engine::LogCapture log;
    // An empty config leaves just the ten features that need no section; the clock's absence is
    // logged once and does not hold up the launch.
    App app(FreshDir("minimal"), GCConfig{});
    app.Frames(30);
    EXPECT_EQ(app.controller->launches, 1);
    EXPECT_EQ(log.Count("Chronometer Feature is absent"), 1u);
}

// The topmost live view of type V under a screen root, or null.
template <class V>
V* TopView(const ScreenRoot& root) {
    // A root can exist without an object, as the headless alerts root does.
    if (!root.object) return nullptr;
    const auto& children = root.object->Children();
    // Later children draw above earlier ones, so the search runs from the back. Inactive views and
    // views being destroyed are passed over, which is how a faded-out alert counts as gone.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->ActiveInHierarchy() && !(*it)->IsDestroying())
            if (auto* v = (*it)->GetComponent<V>()) return v;
    return nullptr;
}

// The headless retry again, but through a click on the button. One row fails a feature, the other
// the game step, and both must launch after a single press.
TEST(OnScreenStartup, TheErrorAlertIsAScreenViewWhoseButtonRepeatsTheFailedStep) {
    struct Case {
        const char* name;
        bool clockFails;
        int initGameFailures;
        const char* repeatedStep;  // logged once per run of the failed step
    };
    // The first prefix matches both "Not initialized" and "Initialized", so a failed and a
    // repeated run give 2; the second is logged each time the game step starts.
    for (const Case& c : {Case{"feature", true, 0, "Chronometer Feature: "},
                          Case{"game", false, 1, "AppController: Step: game"}}) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        App app(FreshDir(std::string("screen_") + c.name), AllFeatures(), c.initGameFailures, {}, true);
        if (c.clockFails) app.clock->outcomes = {ChronometerEventType::ServerNotAvailable};
        ui::testing::UiDriver driver(*app.engine);
        driver.Frames(40);
        ASSERT_EQ(app.controller->launches, 0);

        auto* view = TopView<ErrorAlertController>(app.canvas->Alerts());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->headerText->GetText(), "DOZA_INIT_ERROR_TITLE");
        EXPECT_EQ(view->acceptButtonText->GetText(), "DOZA_INIT_ERROR_BTN");
        EXPECT_EQ(app.ErrorView(), nullptr);  // no log-only view
        EXPECT_EQ(log.Count(c.repeatedStep), 1u);

        ASSERT_TRUE(driver.Click(view->acceptButton->GetGameObject()));
        driver.Frames(40);
        EXPECT_EQ(app.controller->launches, 1);
        EXPECT_EQ(log.Count(c.repeatedStep), 2u);
        // Even the feature retry does not log this step again: it resumes inside the step.
        EXPECT_EQ(log.Count("AppController: Step: features"), 1u);
        EXPECT_EQ(TopView<ErrorAlertController>(app.canvas->Alerts()), nullptr);  // faded out and gone
    }
}

TEST(OnScreenStartup, AToastQueuedAfterStartUpShowsUnderTheToastRoot) {
    App app(FreshDir("screen_toast"), AllFeatures(), 0, {}, true);
    app.Frames(40);
    ASSERT_EQ(app.controller->launches, 1);
    auto* toasts = FeatureStorageUtils::Get<NotificationsFeature>();
    ASSERT_NE(toasts, nullptr);
    auto* view = app.canvas->GetNotificationController();
    ASSERT_NE(view, nullptr);
    // The feature and the canvas must share one controller, or a toast would be queued on one and
    // looked for on another.
    EXPECT_EQ(toasts->Controller(), view);
    EXPECT_TRUE(view->GetGameObject()->IsChildOf(app.canvas->ToastRoot()->GetGameObject()));

    toasts->ShowNotification(Notification(NotificationType::Warning, "No connection"));
    EXPECT_TRUE(view->IsBusy());
    EXPECT_EQ(view->text->GetText(), "No connection");
    EXPECT_TRUE(view->background->ActiveInHierarchy());
    // 150 frames are 2.5 s, just past the cycle.
    app.Frames(150);  // one 2.4 s cycle
    EXPECT_FALSE(view->IsBusy());
    EXPECT_TRUE(toasts->Queue().empty());
}

TEST(OnScreenStartup, TheForcedUpdateGateShowsItsAlertOnScreen) {
    // The gate queues its alert while the features initialise, before the core is ready.
    engine::LogCapture log;
    App app(FreshDir("screen_update"), AllFeatures(), 0, {}, true);
    app.ovra->forceUpdate = true;
    app.Frames(60);
    EXPECT_EQ(app.controller->launches, 0);
    EXPECT_NE(TopView<AppUpdateAlertController>(app.canvas->Alerts()), nullptr);
    // That line comes with the log-only alert view, which an on-screen canvas does not use.
    EXPECT_FALSE(log.Contains("Alerts Feature: Alert shown"));
}

TEST(OnScreenStartup, AHeadlessCanvasHasAnAlertsRootWithoutObjectClansRootsWithThemAndNoEventSystem) {
    App app(FreshDir("headless_canvas"), AllFeatures());
    // A root can count as present while its object is null, so code that wants the object has to
    // test it separately, as TopView does.
    EXPECT_TRUE(app.canvas->Alerts());
    EXPECT_FALSE(app.canvas->Alerts().object);
    // The clans panels run headless (undrawn) inside their roots.
    ASSERT_TRUE(app.canvas->Clans().object);
    ASSERT_TRUE(app.canvas->ClansFragment().object);
    EXPECT_NE(app.canvas->Clans().object.Get(), app.canvas->ClansFragment().object.Get());
    EXPECT_EQ(ui::EventSystem::Current(), nullptr);
}

}  // namespace
