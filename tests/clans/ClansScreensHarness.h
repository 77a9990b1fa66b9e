#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "clans/core/ClanCore.h"
#include "clans/fragments/Fragment.h"
#include "clans/fragments/FragmentsController.h"
#include "clans/screens/ClanPanel.h"
#include "clans/screens/ClansController.h"
#include "clans/screens/LandingClanPanel.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/backpress/BackPressFeature.h"
#include "framework/core/DOZA.h"
#include "framework/localization/LocalizationFeature.h"
#include "framework/notifications/NotificationsFeature.h"
#include "framework/startup/ServiceCanvasController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Screen.h"
#include "platform/net/HttpClient.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/clans/core/ClanCoreTestSupport.h"
#include "tests/clans/fragments/FragmentsTestSupport.h"
#include "tests/framework/FrameworkFakes.h"

// The clans screens on the clans core's test harness: the service canvas, the features the
// screens look up (localisation in English from the shipped tables, back press, toasts), the
// real ClanCore made through the clans service with the real screens, scripted clock, fake game
// and game server, the clans server fake, and a UiDriver on frames of 0.05 s.
namespace clansscreenstest {

using engine::Vector2;
using fragmentstest::TestPage;

// The landing panel as far as the shell needs one.
class TestLandingPanel : public Clans::UI::ClanPanel {
public:
    const char* ClassName() const override { return "TestLandingPanel"; }
};

class ClansScreensHarness : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.05;

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("delvmar_clansscreens_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        engine::EngineOptions options;
        options.dataDir = dir_ / "data";
        options.cacheDir = dir_ / "cache";
        options.assetsDir = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets";
        engine_ = std::make_unique<engine::Engine>(options);
        driver = std::make_unique<ui::testing::UiDriver>(*engine_, kFrame);
        engine::Screen::SetSize(1080, 1920);
        engine::Random::Seed(seed);

        l10n::LocalizationManager::Instance().ClearSources();
        DOZA::Reset();
        DOZA::InternalInit(&config_, &frameworkRoot_, [this](const GCConfig&, IAppEvents&) {
            LocalizationFeatureConfig localization;
            localization.localizator = {{"type", "I2Localizator"}, {"language", "English"}};
            std::vector<std::unique_ptr<Feature>> list;
            auto back = std::make_unique<BackPressFeature>();
            auto toasts = std::make_unique<NotificationsFeature>();
            backPress = back.get();
            notifications = toasts.get();
            list.push_back(std::make_unique<LocalizationFeature>(&localization));
            list.push_back(std::move(back));
            list.push_back(std::move(toasts));
            // The confirmations queue here; a test answers them through CurrentAlert.
            if (withAlerts) list.push_back(std::make_unique<AlertsFeature>(nullptr));
            MoreFeatures(list);
            return std::make_unique<FeatureStorage>(std::move(list));
        });
        backPress->Enable();

        GameCore::ServiceCanvasOptions canvasOptions;
        canvasOptions.onScreen = true;
        canvas = GameCore::ServiceCanvasController::Build(canvasOptions);
        // As the app controller does before it opens the clans.
        canvas->SetClanLayerActive(true);
        canvas->SetClanLayerAlpha(1);

        Clans::ClanCoreServices services;
        services.actualTime = [this] { return now; };
        services.gameServer = [this]() -> IGameServerConnection* {
            return gameServerOverride != nullptr ? gameServerOverride : &gameServer;
        };
        services.screens = std::make_shared<Clans::UI::ClansScreens>();
        service_ = std::make_unique<Clans::ClansService>(services);
        core = service_->Init(Settings());
    }

    void TearDown() override {
        if (HasFailure()) {
            for (const auto& line : log.Lines()) std::fprintf(stderr, "log: %s\n", line.text.c_str());
        }
        service_.reset();
        DOZA::Reset();
        driver.reset();
        engine_.reset();
        l10n::LocalizationManager::Instance().ClearSources();
        std::filesystem::remove_all(dir_);
    }

    // Features a suite adds to the three above.
    virtual void MoreFeatures(std::vector<std::unique_ptr<Feature>>&) {}

    // The settings before the screens fill their slots: a test landing panel and test pages
    // where the issues of those screens have not built theirs.
    virtual Clans::ClanFullSettings Settings() {
        auto configuration = std::make_shared<Clans::ClansConfiguration>();
        configuration->secret = fixtures::ClansServerFake::kSecret;
        configuration->serverApiVersion = fixtures::ClansServerFake::kApiVersion;
        if (withLanding) configuration->panels.landing = LandingTemplate();
        Clans::CountriesContainer::Flags flags;
        for (const char* code : {"unk", "fr", "any", "de", "gb"}) flags.push_back(std::make_shared<ui::Sprite>(ui::Sprite{code}));
        configuration->countries.countries = flags;
        configuration->countries.SortCountries();
        configuration->profileIcons.icons = std::vector<SpritePack>(iconCount);
        configuration->fragments.profileEdit = PageTemplate(FragmentKind::PlayerEdit);
        configuration->fragments.invites = PageTemplate(FragmentKind::Invites);
        configuration->fragments.support = PageTemplate(FragmentKind::Support);
        Clans::ClanParams parameters;
        parameters.server = fake.Address();
        return Clans::ClanFullSettings(configuration, parameters, std::nullopt, std::nullopt, std::nullopt, {});
    }

    // An inactive page template of that kind with a container the width of the screen.
    static engine::GameObject* PageTemplate(FragmentKind kind) { return fragmentstest::PageTemplate(kind, Holder()); }

    static engine::GameObject* LandingTemplate() {
        auto* rect = ui::CreateRect("Landing", Holder(), {1080, 1920});
        ui::Stretch(rect);
        auto* panel = rect->GetGameObject()->AddComponent<TestLandingPanel>();
        auto* content = ui::CreateRect("Content", rect, {1080, 1920});
        panel->contentRoot = content;
        panel->contentGroup = content->GetGameObject()->AddComponent<ui::CanvasGroup>();
        return rect->GetGameObject();
    }

    static engine::GameObject* Holder() {
        auto* holder = engine::GameObject::Create("~~TestTemplates");
        holder->SetActive(false);
        return holder;
    }

    void Connect(bool registered) {
        if (registered) core->InitState({{"rgstrd", true}});
        core->ConnectWithGame(&game, &analytics);
    }

    void Frames(int count) { driver->Frames(count); }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / kFrame + 0.5)); }
    // One frame of that length.
    void FrameOf(double seconds) { ui::testing::UiDriver(*engine_, seconds).Frames(1); }
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        return fixtures::RunFramesUntil(*engine_, done, limit);
    }
    void PressBack() { backPress->ProcessPress(); }
    // Before a picture: frames of no length until no answer is on its way and the landing's loader
    // waits for nobody. The fake servers answer in real time and a scripted frame takes none, so
    // an optimised build would otherwise draw a loader still fading out over the page.
    void SettleAnswers(const Clans::UI::LandingClanPanel* landing) {
        auto quiet = [landing] {
            const auto* loader = landing != nullptr ? landing->loader.Get() : nullptr;
            return net::HttpClient::Main().InFlight() == 0 && (loader == nullptr || loader->RequestersCount() == 0);
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int calm = 0; calm < 3 && std::chrono::steady_clock::now() < deadline;) {
            FrameOf(0);
            net::HttpClient::Main().Wait(std::chrono::milliseconds(2));
            calm = quiet() ? calm + 1 : 0;
        }
        ASSERT_TRUE(quiet()) << "answers still on their way";
    }

    Clans::UI::ClansController& Controller() {
        return dynamic_cast<Clans::UI::ClansController&>(core->ScreenController());
    }
    // Every live panel under the clans roots.
    std::vector<Clans::UI::ClanPanel*> Panels() const {
        std::vector<Clans::UI::ClanPanel*> result;
        for (const auto* root : {&canvas->Clans(), &canvas->ClansFragment()}) {
            auto* object = root->object.Get();
            if (object == nullptr) continue;
            for (auto* child : object->Children())
                if (auto* panel = child->GetComponent<Clans::UI::ClanPanel>(); panel != nullptr && !child->IsDestroying())
                    result.push_back(panel);
        }
        return result;
    }

    uint64_t seed = 7;
    bool withLanding = true;  // read when the core is made
    bool withAlerts = true;   // read when the features are made
    int iconCount = 6;
    int64_t now = 1000000;
    clanstest::FakeGameAdapter game;
    clanstest::FakeGameServer gameServer;
    IGameServerConnection* gameServerOverride = nullptr;  // a test's own game server, when set
    clanstest::RecordingAnalytics analytics;
    fixtures::ClansServerFake fake;
    ClanCore* core = nullptr;
    GameCore::ServiceCanvasController* canvas = nullptr;
    BackPressFeature* backPress = nullptr;
    NotificationsFeature* notifications = nullptr;
    std::unique_ptr<ui::testing::UiDriver> driver;
    engine::LogCapture log;

private:
    std::filesystem::path dir_;
    std::unique_ptr<engine::Engine> engine_;
    fakes::ManualRoot frameworkRoot_;
    GCConfig config_;
    std::unique_ptr<Clans::ClansService> service_;
};

}  // namespace clansscreenstest
