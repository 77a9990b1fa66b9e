/*
 * Runs the app's start on hand-ticked frames, with fakes for the outer services, and then follows
 * what the running game does on resume, pause, link bonuses and invite rewards. GameStart::Start
 * clears the statics, builds the engine, the framework root and the ApplicationController, and
 * leaves everything waiting for the first Frames call. From there the controller validates the
 * player, stores the configuration and loads "Main", whose gate opens the saves. Money travels as
 * events: a bonus or credit raises GiveMeMoney, and StorageController keeps the sum and supplies
 * it to the save. The GameManagerTest cases skip the start and call the adapter or a scene
 * controller directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>

#include "foundation/core/Security.h"
#include "framework/alerts/Alert.h"
#include "framework/alerts/AlertViews.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/startup/GCBehaviour.h"
#include "framework/startup/ServiceCanvasController.h"
#include "game/core/start/ApplicationController.h"
#include "game/core/start/SceneControllers.h"
#include "game/core/storage/StorageController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Korvel::Delvmar::Managers::EventManager;
using Json = nlohmann::ordered_json;

// A file that can't be opened gives an empty string, so callers check the size before they cut the
// text. Binary mode keeps the bytes as they are on disk.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A players manager the test scripts: validation answers as the clock allows, as the stand-in does.
class ScriptedPlayers : public IGamePlayersManager {
public:
    // The counter belongs to the test, because the manager itself is handed over to the game. It
    // has to outlive this object.
    explicit ScriptedPlayers(int* validations) : validations_(validations) {
        player_.SetId(std::string("p-1"));
        player_.SetNick(std::string("Digger"));
        player_.SetCountry(std::string("de"));
        player_.SetIcon(std::string("{}"));
        player_.SetPrivateKey(std::string("key"));
        player_.SetScore(1234);
    }
    void ValidatePlayer(Block<> onSuccess, FailBlock onFail) override {
        ++*validations_;
        // Validation is refused only when the time is neither valid nor known to be offline. The
        // clock state is read on each call, so a test can change it between two attempts and get
        // another answer. The callback runs before this method returns.
        if (!TrustedTime::IsValid() && !TrustedTime::IsOffline()) {
            DelegateUtils::SafeInvoke(onFail, -1, std::string());
        } else {
            DelegateUtils::SafeInvoke(onSuccess);
        }
    }
    // Just counted: neither callback is called, so a caller that waits for an answer would get
    // none.
    void UpdatePlayer(Block<>, FailBlock, int) override { ++updates; }
    void UpdatePlayer(const std::string& nick, const std::string&, const std::string&, Block<> onSuccess, FailBlock) override {
        // Stored before the callback, so code run on success already sees the new profile.
        profile = nick;
        DelegateUtils::SafeInvoke(onSuccess);
    }
    const LocalPlayer& Player() const override { return player_; }
    ServerPlayerPtr CreateInstance() override { return std::make_shared<ServerPlayer>(); }

    int updates = 0;
    std::string profile;

private:
    int* validations_;
    LocalPlayer player_;
};

GCConfig Features(bool withClock) {
    GCConfig c;
    if (withClock) c.chronometer.emplace();
    c.ovraFiles.emplace();
    // Maps the name the configuration is asked for to the path of its built-in text. Start fills
    // the fake assets under the same path, and the two must stay equal.
    c.ovraFiles->defaultAssets = {DefaultTextAsset{"game_config", "defaults/game_config.json"}};
    return c;
}

// The app's start on a manual frame clock: the framework with fakes and the game's controller.
class GameStart : public ::testing::Test {
protected:
    // Has to come before Frames, which uses the engine created here. The arguments choose whether
    // the clock reports being offline, which decides the scripted validation, and whether the
    // chronometer is configured at all.
    void Start(bool clockOffline, bool withClock = true) {
        // A folder per test: CTest runs the tests side by side.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        gametest::ResetGameStatics();
        DOZA::Reset();
        dataDir_ = std::filesystem::path(DELVMAR_BINARY_DIR) / "test_data" / "game_start" / name;
        // Removes what an earlier run of the same test left on disk. An old save document would
        // turn the first launch into a later one and change the first start time.
        std::filesystem::remove_all(dataDir_);
        engine::EngineOptions options;
        options.dataDir = dataDir_;
        options.cacheDir = dataDir_ / "cache";
        engine_ = std::make_unique<engine::Engine>(options);
        clock->offline = clockOffline;
        clock->outcomes = {ChronometerEventType::ValidatedOffline};
        ExternalServices services;
        services.clock = clock;
        services.ovra = std::make_shared<fakes::FakeOVRA>();
        auto assets = std::make_shared<fakes::FakeTextAssets>();
        assets->texts["defaults/game_config.json"] =
            ReadText(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
        services.textAssets = assets;
        services.appVersion = "1.0";
        auto settings = std::make_shared<GCConfig>(Features(withClock));
        engine::GameObject::Create("Root")->AddComponent<GCBehaviour>(settings, services, std::vector<std::shared_ptr<IWaitingCache>>{});
        // Registered before any frame runs, so the scene is known when the controller asks for it.
        // The callback notes the frame and whether the configuration was already stored, then
        // creates the gate that lets saves begin.
        engine::SceneManager::RegisterScene("Main", [this](engine::Scene&) {
            mainLoadedFrame = engine::Time::FrameCount();
            configAtLoad = LocalizeAndConfigPas::GetConfigurationFile().has_value();
            engine::GameObject::Create("Gate")->AddComponent<GameSceneSaveGate>();
        });
        // The controller's canvas, factory and loader are assigned after AddComponent. That works
        // because no frame passes between here and the end of Start.
        controller = engine::GameObject::Create("App")->AddComponent<ApplicationController>();
        controller->serviceCanvas =
            GameCore::ServiceCanvasController::Build(GameCore::ServiceCanvasOptions::From(settings.get(), false));
        // Counting the calls shows whether a repeated validation builds the players manager again.
        // Each manager made here reports to the fixture's validations counter.
        controller->makePlayersManager = [this] {
            ++factoryCalls;
            return std::make_unique<ScriptedPlayers>(&validations);
        };
        loader = engine::GameObject::Create("Loader");
        controller->loader = loader;
    }
    void TearDown() override {
        // The engine is null when a test never called Start. Shutdown and destruction come before
        // the resets, so that components can still reach the framework's and the game's statics
        // while they end.
        if (engine_) engine_->Shutdown();
        engine_.reset();
        DOZA::Reset();
        gametest::ResetGameStatics();
    }
    // Frames until the configuration text is stored; its frame.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            engine_->Tick(1.0 / 60.0);
            // The value -1 means not seen yet, so the first frame after which the text is present
            // is kept and later ones don't overwrite it.
            if (configFrame < 0 && LocalizeAndConfigPas::GetConfigurationFile()) configFrame = engine::Time::FrameCount();
        }
    }
    AlertsFeature* Alerts() const { return FeatureStorageUtils::Get<AlertsFeature>(); }

    std::shared_ptr<fakes::FakeTimeModule> clock = std::make_shared<fakes::FakeTimeModule>();
    // This pointer and loader refer to objects of the engine; the fixture does not delete them,
    // and they must not be used after TearDown.
    ApplicationController* controller = nullptr;
    engine::GameObject* loader = nullptr;
    int validations = 0;
    int factoryCalls = 0;
    // Stays -1 until "Main" has loaded, so a test for 0 or more asks whether the scene was
    // reached.
    int64_t mainLoadedFrame = -1;
    int64_t configFrame = -1;
    bool configAtLoad = false;
    std::filesystem::path dataDir_;

private:
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(GameStart, TheGameLoadsMainAFrameAfterItsConfiguration) {
    Start(/*clockOffline=*/true);
    // One second of game time, which leaves room for the steps of the start that take several
    // frames.
    Frames(60);
    ASSERT_TRUE(controller->IsInitialized());
    ASSERT_NE(controller->gameManager(), nullptr);
    EXPECT_EQ(controller->GameAdapter(), controller->gameManager());
    EXPECT_EQ(factoryCalls, 1);
    EXPECT_EQ(validations, 1);
    // The text is the built-in default (no downloaded file); "Main" loads one frame later.
    EXPECT_EQ(controller->config().substr(0, 1), "{");
    ASSERT_GT(configFrame, 0);
    // If the text is first seen after frame 12, "Main" has to load in frame 13: not in the same
    // frame, and not later.
    EXPECT_EQ(mainLoadedFrame, configFrame + 1);
    EXPECT_TRUE(configAtLoad);
    EXPECT_FALSE(loader->ActiveSelf());
    // The built-in text was parsed and applied; the manager has not fallen back to its own default
    // values.
    EXPECT_FALSE(GameConfigurationManager::Instance().UsesDefault());
    EXPECT_EQ(GameConfigurationManager::Instance().detailData.boer.size(), 90u);
    // A fresh start has no entry; the first frame of "Main" opens the saves.
    EXPECT_TRUE(Save::SaveCreator::save().is_null());
    EXPECT_TRUE(MySaveManager::GameSceneRunning());
}

TEST_F(GameStart, AFailedValidationRepeatsOnlyTheValidation) {
    Start(/*clockOffline=*/false);
    engine::LogCapture log;
    Frames(60);
    // The code -1 and the empty message are those ScriptedPlayers passes to its fail callback,
    // carried unchanged into the log.
    EXPECT_TRUE(log.Contains("GameFullInitialize error. Code - \"-1\"; Message - \"\""));
    EXPECT_FALSE(controller->IsInitialized());
    auto* alerts = Alerts();
    ASSERT_NE(alerts, nullptr);
    auto* view = dynamic_cast<ErrorAlertView*>(alerts->CurrentView());
    ASSERT_NE(view, nullptr);

    // Still refused: a second alert with the same repeat.
    view->Accept();
    Frames(10);
    EXPECT_EQ(validations, 2);
    // Asked for again because the alert accepted above is finished, and the old pointer belongs to
    // its view.
    view = dynamic_cast<ErrorAlertView*>(alerts->CurrentView());
    ASSERT_NE(view, nullptr);

    // From now on the scripted validation succeeds, so accepting this alert leads to the third and
    // last attempt.
    clock->offline = true;
    view->Accept();
    Frames(60);
    EXPECT_EQ(validations, 3);
    EXPECT_EQ(factoryCalls, 1);  // the save read and the adapter are not made again
    EXPECT_TRUE(controller->IsInitialized());
    EXPECT_GE(mainLoadedFrame, 0);
}

TEST_F(GameStart, ResumeReplaysUnlessAnAdvertIsShown) {
    Start(/*clockOffline=*/true);
    Frames(60);
    int reloads = 0;
    EventManager::ApplicationReload.Subscribe([&] { ++reloads; });
    controller->OnAppResumed();
    // While this flag is set, a resume counts as coming back from an advert. The first resume
    // raised the event and the second does not, so the total stays at 1.
    GameData::AdvertiseLoad = true;
    controller->OnAppResumed();
    EXPECT_EQ(reloads, 1);
    int opened = 0;
    EventManager::OpenClans.Subscribe([&] { ++opened; });
    EventManager::OpenClansEvent();  // reaches the framework's OpenClans (no clans here: warned only)
    EXPECT_EQ(opened, 1);
}

TEST_F(GameStart, TheSaveDocumentHoldsTheGameEntryInTheInvariantForm) {
    Start(/*clockOffline=*/true);
    Frames(60);
    // As the single subscriber here, this saver completes a round with one Save call.
    EventManager::SaveGame.Subscribe([] {
        Save::SaveCreator::Save("X", {Save::SaveData("f", 0.1f), Save::SaveData("i", 3)});
    });
    controller->OnAppPaused();
    const std::string file = ReadText(dataDir_ / "main.state");
    // The Base64 text begins after the first 32 characters. Checking the length first also keeps
    // substr from throwing on a missing or short file.
    ASSERT_GT(file.size(), 32u);
    const auto text = Korvel::Utils::Security::FromBase64(file.substr(32));
    ASSERT_TRUE(text.has_value());
    // On a fresh start both times come from the fake clock at 1000000, but "time" is written as a
    // string and "fst" as a number. The float takes the same 15-digit form as in the save tests.
    EXPECT_NE(text->find(R"({"key":"game","data":{"time":"1000000","version":1,"fst":1000000,"save":[{"X":[{"f":0.100000001490116},{"i":3}]}]}})"),
              std::string::npos)
        << *text;
}

TEST_F(GameStart, OVRALinkBonuses) {
    Start(/*clockOffline=*/true);
    Frames(60);
    auto* link = engine::GameObject::Create("Link")->AddComponent<OVRALinkController>();
    double paid = 0;
    EventManager::GiveMeMoney.Subscribe([&](double money) { paid += money; });
    struct Case {
        const char* data;
        double money;
        bool alert;
    };
    // Coins count as a number or as numeric text. A missing, negative or overflowing amount
    // ("1e999" is beyond a double) pays 0, yet the alert still appears because "add" is an object.
    // When "add" is not an object or is absent, or the data is null, nothing happens at all.
    for (const auto& c : std::vector<Case>{
             {R"({"add": {"coins": 150}})", 150, true},
             {R"({"add": {"coins": "150"}})", 150, true},
             {R"({"add": {}})", 0, true},
             {R"({"add": {"coins": -5}})", 0, true},
             {R"({"add": {"coins": 1e308, "x": 1}})", 1e308, true},
             {R"({"add": {"coins": "1e999"}})", 0, true},
             {R"({"add": 5})", 0, false},
             {R"({"bonus": {}})", 0, false},
             {R"(null)", 0, false},
         }) {
        SCOPED_TRACE(c.data);
        paid = 0;
        // A new capture for each case, so the alert count does not include lines from earlier
        // cases.
        engine::LogCapture log;
        link->OnBonusDataCome(Json::parse(c.data));
        EXPECT_EQ(paid, c.money);
        // The headless bonus view logs its content (currency 0, other stuff) and is taken at once.
        EXPECT_EQ(log.Count("BonusAlert: +0 and more"), c.alert ? 1u : 0u);
    }
}

// The save document's text (the game entry inside it) as it stands on disk.
std::string SavedText(const std::filesystem::path& data) {
    const std::string file = ReadText(data / "main.state");
    // A missing or short file gives an empty text, and so does a tail that is not Base64. A search
    // for an expected entry then fails and prints what was read.
    if (file.size() <= 32) return {};
    return Korvel::Utils::Security::FromBase64(file.substr(32)).value_or("");
}

// An invite reward marked taken at the referral server is the game's money, on disk at once; an
// amount that is not a finite number above 0 credits nothing and is logged.
TEST_F(GameStart, TheInviteRewardCreditsTheMoneyAndIsSavedAtOnce) {
    Start(/*clockOffline=*/true);
    Frames(60);
    auto* storage = engine::GameObject::Create("Storage")->AddComponent<StorageController>();
    Frames(2);
    ASSERT_NE(controller->gameManager(), nullptr);
    IGameAdapter& adapter = *controller->gameManager();
    adapter.AddHardCurrency(250);
    // The credit passes through GiveMeMoney to the storage, which also updates
    // GameData::goldCount; both have to show the same sum.
    EXPECT_EQ(storage->money, 250);
    EXPECT_EQ(GameData::goldCount, 250);
    // No pause was sent, so the credit itself must have caused the write.
    EXPECT_NE(SavedText(dataDir_).find(R"({"S":[{"g":250})"), std::string::npos) << SavedText(dataDir_);

    engine::LogCapture log;
    // NaN needs the check for a finite number: every ordering comparison with it is false, so a
    // test for "0 or less" would let it through. Infinity is above 0 and needs the same check.
    for (double bad : {-5.0, 0.0, std::nan(""), std::numeric_limits<double>::infinity()}) adapter.AddHardCurrency(bad);
    EXPECT_EQ(storage->money, 250);
    EXPECT_EQ(log.Count("GameManager: refused a hard currency credit of "), 4u);
    EXPECT_TRUE(log.Contains("GameManager: refused a hard currency credit of -5"));
    EXPECT_TRUE(log.Contains("GameManager: refused a hard currency credit of Infinity"));
}

// Two launch-link bonuses of 1e308 coins: the money stops at the ceiling, and the save holds that
// number, not the null an endless sum would be written as.
TEST_F(GameStart, TwoHugeLinkBonusesSaturateAndTheSaveHoldsTheCeiling) {
    Start(/*clockOffline=*/true);
    Frames(60);
    auto* storage = engine::GameObject::Create("Storage")->AddComponent<StorageController>();
    auto* link = engine::GameObject::Create("Link")->AddComponent<OVRALinkController>();
    Frames(2);
    link->OnBonusDataCome(Json::parse(R"({"add": {"coins": 1e308}})"));
    link->OnBonusDataCome(Json::parse(R"({"add": {"coins": 1e308}})"));
    // The largest double is about 1.8e308, so adding the two amounts plainly would give infinity.
    // The ceiling, written below as 1E+300, is lower than even one of these bonuses.
    EXPECT_EQ(storage->money, StorageController::kMoneyCeiling);
    controller->OnAppPaused();
    const std::string text = SavedText(dataDir_);
    EXPECT_NE(text.find(R"({"S":[{"g":1E+300})"), std::string::npos) << text;
    EXPECT_EQ(text.find(R"("g":null)"), std::string::npos) << text;
}

// Works on the plain engine fixture: there is no ApplicationController and no StorageController,
// so a test sees the adapter's events without anything acting on them.
class GameManagerTest : public gametest::GameTest {};

TEST_F(GameManagerTest, TheAdapterTable) {
    int validations = 0;
    auto players = std::make_unique<ScriptedPlayers>(&validations);
    // Taken before the move, which empties players. The pointer stays good while adapter, the new
    // owner, is alive.
    auto* scripted = players.get();
    GameManager adapter(std::move(players));
    EXPECT_EQ(scripted->updates, 1);  // the constructor's update (a no-op before validation)
    // StartGameDate and CurrencyAmount read this static and the next one, so both are set before
    // the table is checked.
    Save::SaveCreator::SetFirstStartTime(1500);
    GameData::goldCount = 12345;

    EXPECT_EQ(adapter.GenerateAdditionalScoreData(), Json::object());
    EXPECT_EQ(adapter.GenerateAdditionalDataForCreateClan(), Json::object());
    EXPECT_TRUE(adapter.CreateResourceList().empty());
    int described = 0;
    adapter.GetInGameResourceDependInfo(1, 2, 3, [&](const ResourceDependInfo& info) {
        ++described;
        EXPECT_FALSE(info.HasText());
        EXPECT_FALSE(info.HasSprites());
    });
    // The callback has run by the time the call returns, exactly once, and the info it received
    // has neither text nor sprites.
    EXPECT_EQ(described, 1);
    // The adapter offers no resources: queries answer false or 0, and adding or spending is
    // refused whatever the ids and amounts are.
    EXPECT_FALSE(adapter.IsAvailableResource(GameResource{}));
    EXPECT_FALSE(adapter.IsAvailableResource(1, 1));
    EXPECT_EQ(adapter.GetRequestingAmountOfResources(GameResource{}), 0);
    EXPECT_FALSE(adapter.CanSpendResource(1, 1, 1));
    EXPECT_FALSE(adapter.AddResource(1, 1, 1));
    EXPECT_FALSE(adapter.SpendResource(1, 1, 1));
    EXPECT_EQ(adapter.PlayerId(), std::optional<std::string>("p-1"));
    EXPECT_EQ(adapter.Icon(), "{}");
    EXPECT_EQ(adapter.Nickname(), "Digger");
    EXPECT_EQ(adapter.Country(), "de");
    EXPECT_EQ(adapter.ConfigVersion(), "1.0");
    EXPECT_EQ(adapter.PlayerKey(), "key");
    // The amount is GameData::goldCount put through the adapter's own formatter, so the check does
    // not depend on how that formatter writes 12345.
    EXPECT_EQ(adapter.CurrencyAmount(), adapter.AmountToPrettyString(12345));
    EXPECT_EQ(adapter.StartGameDate(), 1500);
    EXPECT_EQ(adapter.Score(), 1234);
    EXPECT_EQ(adapter.SubscriptionId(), "");
    EXPECT_EQ(adapter.CoinsPerSecond(), 0);
    EXPECT_FALSE(adapter.AddSoftCurrency(10));
    std::vector<double> given;
    EventManager::GiveMeMoney.Subscribe([&](double money) { given.push_back(money); });
    adapter.AddHardCurrency(10);  // an invite reward: the game's money
    EXPECT_EQ(given, std::vector<double>{10});
    int registered = 0;
    adapter.RegisterPlayer("Miner", "{}", "fr", [&] { ++registered; }, nullptr);
    // Registering and updating both end in the profile form of UpdatePlayer and pass the success
    // callback on, which gives two calls in total.
    EXPECT_EQ(scripted->profile, "Miner");
    adapter.UpdatePlayer("Other", "{}", "fr", [&] { ++registered; }, nullptr);
    EXPECT_EQ(scripted->profile, "Other");
    EXPECT_EQ(registered, 2);

    double taken = 0;
    EventManager::TakeMyMoney.Subscribe([&](double money) { taken += money; });
    adapter.SpendHardCurrency(45, PlaceOfSpendResources::CreateClan);
    // Spending is a request by event. No storage listens in this test, so goldCount is not
    // reduced.
    EXPECT_EQ(taken, 45);
    // The amount is rounded to a whole number, not cut: 999.6 becomes 1000.
    EXPECT_EQ(adapter.AmountToPrettyString(999.6), "1000");
}

TEST_F(GameManagerTest, PrepareForSpendHardCurrency) {
    int validations = 0;
    GameManager adapter(std::make_unique<ScriptedPlayers>(&validations));
    std::vector<double> missing;
    // Keep the two callbacks that come with the event, so the test can later play both outcomes of
    // the offer to get more money.
    Block<> retry, fail;
    EventManager::NotEnoughtMoney.Subscribe([&](double money, const Block<>& onSuccess, const Block<>& onFail) {
        missing.push_back(money);
        retry = onSuccess;
        fail = onFail;
    });
    struct Case {
        double money;
        double amount;
        bool paysAtOnce;
    };
    // The limit is inclusive: 100 pays for 100. With 99.5 the event reports 0.5 missing, and with
    // 0 it reports the full 0.25.
    for (const auto& c : std::vector<Case>{{100, 100, true}, {100.01, 100, true}, {99.5, 100, false}, {0, 0.25, false}}) {
        SCOPED_TRACE(c.money);
        missing.clear();
        GameData::goldCount = c.money;
        int paid = 0;
        std::vector<int64_t> failures;
        adapter.PrepareForSpendHardCurrency(c.amount, [&] { ++paid; },
                                            [&](int64_t code, const std::string&) { failures.push_back(code); });
        EXPECT_EQ(paid, c.paysAtOnce ? 1 : 0);
        if (c.paysAtOnce) {
            EXPECT_TRUE(missing.empty());
            continue;
        }
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_DOUBLE_EQ(missing[0], c.amount - c.money);
        // The retry goes straight to the success callback: goldCount is still below the amount at
        // this point, yet paid becomes 1.
        retry();
        EXPECT_EQ(paid, 1);
        // Giving up reaches the caller's fail callback with the code -1.
        fail();
        EXPECT_EQ(failures, std::vector<int64_t>{-1});
    }
    EXPECT_EQ(GameData::goldCount, 0);  // nothing is spent
}

TEST_F(GameManagerTest, TheLoadingPictureFollowsTheCameraShape) {
    struct Case {
        int width, height;
        bool small;
    };
    // The bound is a width of half the height, and exactly half still takes the big picture:
    // 1000/2000 is 0.5 and gets big, 1001/2000 is 0.5005 and gets small. 1080/1920, or 0.5625, is
    // small as well.
    for (const auto& c : std::vector<Case>{{1080, 1920, true}, {1000, 2000, false}, {800, 2000, false}, {1001, 2000, true}}) {
        SCOPED_TRACE(c.width);
        engine::Screen::SetSize(c.width, c.height);
        auto* root = engine::GameObject::Create("Loader");
        auto* controller = root->AddComponent<LoadBackgroundController>();
        controller->smallBackgroundImage = engine::GameObject::Create("small", root);
        controller->bigBackgroundImage = engine::GameObject::Create("big", root);
        controller->iPadBackground = engine::GameObject::Create("tablet", root);
        // The images and the camera have to be assigned before the frame below, in which the
        // controller makes its choice.
        controller->cam = engine::GameObject::Create("Camera", root)->AddComponent<render2d::Camera>();
        Frames(1, 1.0 / 60);
        EXPECT_EQ(controller->smallBackgroundImage->ActiveSelf(), c.small);
        EXPECT_EQ(controller->bigBackgroundImage->ActiveSelf(), !c.small);
        EXPECT_FALSE(controller->iPadBackground->ActiveSelf());
        // Removes the controller with its pictures and camera, so the next case starts with a
        // single loader.
        engine::DestroyImmediate(root);
    }
    // ResetGameStatics does not cover the screen size, so the test puts a usual one back for those
    // that follow.
    engine::Screen::SetSize(1080, 1920);
}

}  // namespace
