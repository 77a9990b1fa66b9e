#include "app/FrameworkApp.h"

#include "app/StandInScreen.h"
#include "app/StartupCaches.h"

#include <chrono>
#include <climits>
#include <filesystem>

#include "backend/ovra/OVRA.h"
#include "backend/clock/TimeModuleAdapter.h"
#include "backend/gameserver/ServerConnection.h"
#include "backend/referrals/ReferalsModule.h"
#include "clans/core/ClanCore.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/core/Settings.h"
#include "framework/standins/StandInGameAdapter.h"
#include "framework/standins/StandInServices.h"
#include "framework/startup/AppController.h"
#include "framework/startup/GCBehaviour.h"
#include "framework/startup/HeadlessStartupGuard.h"
#include "framework/startup/ServiceCanvasController.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Scene.h"
#include "platform/sdk/gameservices/DesktopGameServices.h"

#ifndef DELVMAR_DEFAULT_ASSETS_DIR
#define DELVMAR_DEFAULT_ASSETS_DIR "assets"
#endif
#ifndef DELVMAR_DEFAULT_BUNDLES_DIR
#define DELVMAR_DEFAULT_BUNDLES_DIR "bundles"
#endif

namespace app {
namespace {

// The game's controller until the game core exists: no save to read, a stand-in "Main" scene.
class StandInApplicationController : public AppController {
public:
    // The frame rate is applied when the component is created, so it comes with the constructor.
    explicit StandInApplicationController(int fps) { frameRate = fps; }

protected:
    void InitGame(Block<IGameAdapter*> onSuccess, FailBlock) override {
        adapter_ = std::make_unique<StandInGameAdapter>();
        onSuccess(adapter_.get());
    }
    void LaunchGame() override {
        engine::LogInfo("LaunchGame: loading the scene \"Main\"");
        engine::SceneManager::LoadScene("Main", engine::LoadSceneMode::Additive);
    }

private:
    std::unique_ptr<StandInGameAdapter> adapter_;
};

constexpr const char* kIntSettings[] = {"frameRate", "headlessStartupRetries"};

bool FitsInt(const nlohmann::ordered_json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX);
    return value.is_number_integer() && value.get<int64_t>() >= INT_MIN && value.get<int64_t>() <= INT_MAX;
}

// Checked before the run starts, so a value that does not fit ends it with the member's name.
bool CheckIntSettings(const nlohmann::ordered_json& app, std::string& error) {
    for (const char* key : kIntSettings) {
        auto it = app.find(key);
        if (it != app.end() && !it->is_null() && !FitsInt(*it)) {
            error = std::string("settings member 'app.") + key + "' must be a whole number that fits its field";
            return false;
        }
    }
    return true;
}

int IntSetting(const nlohmann::ordered_json& app, const char* key, int fallback) {
    auto it = app.find(key);
    return it != app.end() && FitsInt(*it) ? it->get<int>() : fallback;
}

std::string TextSetting(const nlohmann::ordered_json& app, const char* key, const std::string& fallback) {
    auto it = app.find(key);
    return it != app.end() && it->is_string() ? it->get<std::string>() : fallback;
}

int64_t DeviceUtcNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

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
    auto exitCode = result.exitCode;
    const bool headless = RunsHeadless(options);
    const std::filesystem::path bundles =
        options.bundlesDir.empty() ? std::filesystem::path(DELVMAR_DEFAULT_BUNDLES_DIR) : options.bundlesDir;
    result.startUp.firstScene = "Startup";
    result.startUp.registerScenes = [settings, exitCode, headless, bundles] {
        engine::SceneManager::RegisterScene("Main", [headless](engine::Scene&) {
            if (!headless) BuildStandInScreen();
        });
        engine::SceneManager::RegisterScene("Startup", [settings, exitCode, headless, bundles](engine::Scene&) {
            const auto& app = settings->app;
            engine::Application::SetVersion(TextSetting(app, "version", engine::Application::Version()));
            ExternalServices services = MakeStandInServices(&DeviceUtcNow);
            services.ovra = std::make_shared<Korvel::OVRA::OVRAAdapter>();
            services.clock = std::make_shared<TimeModuleAdapter>();
            services.gameServer = std::make_shared<GameServer::ConnectionService>();
            services.referals = std::make_shared<Referals::ReferalsService>();
            services.clans = std::make_shared<Clans::ClansService>();
            services.playServices =
                std::make_shared<gameservices::DesktopGameServices>(engine::Paths::DataDir() / "cloud");
            services.appVersion = engine::Application::Version();
            auto config = std::make_shared<GCConfig>(settings->framework);

            if (!headless) MakeStartupCamera();
            // The caches come first: the framework root waits for them.
            StartupCaches caches = MakeStartupCaches(bundles);
            engine::GameObject::Create("GCBehaviour")->AddComponent<GCBehaviour>(config, services, caches.waiting);
            auto* canvas = GameCore::ServiceCanvasController::Build(
                GameCore::ServiceCanvasOptions::From(config.get(), /*onScreen=*/!headless));
            auto* controller = engine::GameObject::Create("ApplicationController")
                                   ->AddComponent<StandInApplicationController>(IntSetting(app, "frameRate", 60));
            controller->serviceCanvas = canvas;
            controller->bundler = caches.bundler;
            if (headless) {
                engine::GameObject::Create("HeadlessStartupGuard")
                    ->AddComponent<HeadlessStartupGuard>(IntSetting(app, "headlessStartupRetries", 2),
                                                         [exitCode](int code) {
                                                             *exitCode = code;
                                                             engine::Application::Quit();
                                                         })
                    ->WatchStartUpOf(controller);
            }
        });
    };
    return result;
}

}  // namespace app
