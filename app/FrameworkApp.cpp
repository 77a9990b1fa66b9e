/*
 * Prepares the app's start from the command line and the settings file. MakeFrameworkApp loads and
 * checks the settings at once, but leaves the scenes to a function that the run calls later, once
 * the engine exists. The "Startup" scene's builder then makes the caches, the services, the
 * framework root, the service canvas and the application controller, in that order, because later
 * parts are handed earlier ones. The settings are held by a shared pointer, since the builder runs
 * after MakeFrameworkApp has returned.
 */
#include "app/FrameworkApp.h"

#include "app/OpenClansOnLaunch.h"
#include "game/world/screens/WorldScreens.h"
#include "app/StartupCamera.h"
#include "app/StartupCaches.h"

#include <chrono>
#include <climits>
#include <filesystem>

#include "backend/ovra/OVRA.h"
#include "backend/clock/TimeModuleAdapter.h"
#include "backend/gameserver/ServerConnection.h"
#include "backend/referrals/ReferalsModule.h"
#include "clans/core/ClanCore.h"
#include "clans/screens/ClansController.h"
#include "clans/screens/dropitems/ClanDropItems.h"
#include "game/core/attribution/AttributionEvents.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/core/Settings.h"
#include "framework/core/ExternalServices.h"
#include "framework/startup/AppController.h"
#include "framework/startup/GCBehaviour.h"
#include "framework/startup/HeadlessStartupGuard.h"
#include "framework/startup/ServiceCanvasController.h"
#include "game/core/start/ApplicationController.h"
#include "game/core/start/SceneControllers.h"
#include "game/scene/MainScene.h"
#include "game/world/player/GamePlayersManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Scene.h"
#include "platform/render2d/Camera.h"
#include "platform/sdk/gameservices/DesktopGameServices.h"

#ifndef DELVMAR_DEFAULT_ASSETS_DIR
// Used only when the build defines no folder; being relative, it depends on the working directory.
// AppRun.cpp has the same fallback for the engine, and the two must agree, or settings and assets
// would come from different folders.
#define DELVMAR_DEFAULT_ASSETS_DIR "assets"
#endif
#ifndef DELVMAR_DEFAULT_BUNDLES_DIR
#define DELVMAR_DEFAULT_BUNDLES_DIR "bundles"
#endif

namespace app {
namespace {

// Each member of the app section that is read through IntSetting belongs here. One left out would
// not stop the start when it does not fit; IntSetting would quietly use its fallback.
constexpr const char* kIntSettings[] = {"frameRate", "headlessStartupRetries"};

bool FitsInt(const nlohmann::ordered_json& value) {
    // Unsigned values are tested on their own because a huge one would wrap when read as int64_t:
    // 18446744073709551615 would become -1 and seem to fit. A value written as 60.0 is a
    // floating-point number and is refused by the line below.
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
    return value.is_number_integer() && value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX;
}

// Checked before the run starts, so a value that does not fit ends it with the member's name.
bool CheckIntSettings(const nlohmann::ordered_json& app, std::string& error) {
    for (const char* key : kIntSettings) {
        auto it = app.find(key);
        // A missing or null member is no error; IntSetting gives its fallback for both.
        if (it != app.end() && !it->is_null() && !FitsInt(*it)) {
            error = std::string("settings member 'app.") + key + "' must be a whole number that fits its field";
            return false;
        }
    }
    return true;
}

// CheckIntSettings has already refused values of the listed members that do not fit, so for them
// the fallback stands for a missing or null member.
int IntSetting(const nlohmann::ordered_json& app, const char* key, int fallback) {
    auto it = app.find(key);
    return it != app.end() && FitsInt(*it) ? it->get<int>() : fallback;
}

// A member of another type, such as a number, gives the fallback without a message; an empty text
// is kept as it is.
std::string TextSetting(const nlohmann::ordered_json& app, const char* key, const std::string& fallback) {
    auto it = app.find(key);
    return it != app.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The loading screen: the three pictures the background controller chooses from by the shape of
// the start-up camera (the loader's own one in a headless run, which has none).
engine::GameObject* MakeLoader(bool onScreen) {
    auto* loader = engine::GameObject::Create("Loader");
    if (onScreen) MakeStartupSplash(loader);
    auto* camera = render2d::Camera::Main();
    if (camera == nullptr) camera = engine::GameObject::Create("LoaderCamera", loader)->AddComponent<render2d::Camera>();
    // The pictures and the camera are assigned after the component has been added, so code that
    // runs inside AddComponent cannot rely on them.
    auto* background = loader->AddComponent<Korvel::Delvmar::LoadBackgroundController>();
    background->smallBackgroundImage = engine::GameObject::Create("smallBackground", loader);
    background->bigBackgroundImage = engine::GameObject::Create("bigBackground", loader);
    background->iPadBackground = engine::GameObject::Create("tabletBackground", loader);
    background->cam = camera;
    return loader;
}

}  // namespace

// Bad settings are reported here, before any scene is registered. On failure error holds the
// message and the result is empty.
std::optional<FrameworkApp> MakeFrameworkApp(const AppOptions& options, std::string& error) {
    const std::filesystem::path assets =
        options.assetsDir.empty() ? std::filesystem::path(DELVMAR_DEFAULT_ASSETS_DIR) : options.assetsDir;
    const std::filesystem::path file =
        options.settingsFile.empty() ? assets / "settings" / "settings.json" : options.settingsFile;
    auto settings = std::make_shared<AppSettings>();
    if (!LoadSettingsFile(file, *settings, error)) return std::nullopt;
    if (!CheckIntSettings(settings->app, error)) {
        error = file.string() + ": " + error;
        return std::nullopt;
    }

    FrameworkApp result;
    // Copied so that the builder's guard and the returned result refer to the same code; the guard
    // may write it long after this function has returned.
    auto exitCode = result.exitCode;
    const bool headless = RunsHeadless(options);
    const std::filesystem::path bundles =
        options.bundlesDir.empty() ? std::filesystem::path(DELVMAR_DEFAULT_BUNDLES_DIR) : options.bundlesDir;
    result.startUp.firstScene = "Startup";
    // Plain copies for the lambdas, which must not refer to options: they run later, when the
    // caller's object may be gone.
    const bool openClans = options.openClans;
    const std::optional<FragmentKind> openClansPage = options.openClansPage;
    result.startUp.registerScenes = [settings, exitCode, headless, bundles, openClans, openClansPage] {
        // Registered together with "Startup" rather than inside its builder, so the main scene is
        // known before the first scene loads.
        Korvel::Delvmar::RegisterMainScene({/*onScreen=*/!headless});
        // Captures by value once more, since the builder may run after the enclosing function has
        // returned.
        engine::SceneManager::RegisterScene("Startup", [settings, exitCode, headless, bundles, openClans,
                                                        openClansPage](engine::Scene&) {
            const auto& app = settings->app;
            // Must come before services.appVersion is filled below, which reads the version back
            // from the engine. Without a version in the settings the engine's own one stays.
            engine::Application::SetVersion(TextSetting(app, "version", engine::Application::Version()));
            // Must come before MakeLoader, which looks up the main camera and makes one of its own
            // when there is none.
            if (!headless) MakeStartupCamera();
            // The caches come first: the framework root waits for them, and their bundles are
            // read ahead while the services below are made.
            StartupCaches caches = MakeStartupCaches(bundles);
            ExternalServices services;
            services.textAssets = std::make_shared<EngineTextAssets>();
            services.ovra = std::make_shared<Korvel::OVRA::OVRAAdapter>();
            services.clock = std::make_shared<TimeModuleAdapter>();
            services.gameServer = std::make_shared<GameServer::ConnectionService>();
            services.referals = std::make_shared<Referals::ReferalsService>();
            Clans::ClanCoreServices clanServices;
            clanServices.screens = std::make_shared<Clans::UI::ClansScreens>();
            services.clans = std::make_shared<Clans::ClansService>(clanServices);
            services.playServices =
                std::make_shared<gameservices::DesktopGameServices>(engine::Paths::DataDir() / "cloud");
            services.appVersion = engine::Application::Version();
            // One config object serves both the framework root, which shares it, and the canvas
            // options, which are derived from it through a plain pointer.
            auto config = std::make_shared<GCConfig>(settings->framework);

            engine::GameObject::Create("GCBehaviour")->AddComponent<GCBehaviour>(config, services, caches.waiting);
            auto* canvas = GameCore::ServiceCanvasController::Build(
                GameCore::ServiceCanvasOptions::From(config.get(), /*onScreen=*/!headless));
            // The clans' reward fly-outs; enabled when the clans feature activates.
            Clans::UI::ClanDropItems::AddViewBuilder(canvas);
            auto* controller = engine::GameObject::Create("ApplicationController")
                                   ->AddComponent<Korvel::Delvmar::ApplicationController>(IntSetting(app, "frameRate", 60));
            controller->serviceCanvas = canvas;
            controller->bundler = caches.bundler;
            // The controller's present name is passed as the fallback, so settings without
            // configName leave it unchanged.
            controller->configName = TextSetting(settings->game, "configName", controller->configName);
            // Set before the controller gets its factory for the players manager, so a manager
            // made through it finds these world settings in place.
            Korvel::Delvmar::WorldSettings::Current() = Korvel::Delvmar::WorldSettings::From(settings->game);
            Korvel::Delvmar::ConfigureAttribution(settings->game);
            // A factory instead of a finished object: the manager is made only when it is called,
            // and each call makes a new one owned by the caller.
            controller->makePlayersManager = [] { return std::make_unique<Korvel::Delvmar::GamePlayersManager>(); };
            controller->loader = MakeLoader(!headless);
            // Either option is enough. With --open-clans alone openClansPage is empty and the
            // component is given no page.
            if (openClans || openClansPage) {
                controller->GetGameObject()->AddComponent<OpenClansOnLaunch>(controller, openClansPage);
            }
            // The guard is told to watch the controller made above, so this step has to follow it.
            // It gets 2 as its retry setting when the settings name none.
            if (headless) {
                engine::GameObject::Create("HeadlessStartupGuard")
                    ->AddComponent<HeadlessStartupGuard>(IntSetting(app, "headlessStartupRetries", 2),
                                                         [exitCode](int code) {
                                                             *exitCode = code;
                                                             // Quit carries no code, and RunFrames returns 0
                                                             // after a headless run that ends this way; the
                                                             // guard's code therefore travels through exitCode,
                                                             // which is set first.
                                                             engine::Application::Quit();
                                                         })
                    ->WatchStartUpOf(controller);
            }
        });
    };
    return result;
}

}  // namespace app
