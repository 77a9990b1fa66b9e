/*
 * Brings the game from a stored save to a loaded scene in two stages. InitGame reads the save,
 * builds the adapter and validates the player, handing the adapter to the caller only on success;
 * a failure shows an alert whose retry runs validation again. LaunchGame then starts a coroutine
 * that sets the configuration, waits a frame and loads the scene additively, after which the
 * loader object is switched off.
 */
#include "game/core/start/ApplicationController.h"

#include <stdexcept>

#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/OVRAFilesFeature.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

ApplicationController::~ApplicationController() {
    // Zero means Launch never registered a handler, so there is nothing to remove.
    if (sceneLoadedId_ != 0) engine::SceneManager::RemoveSceneLoaded(sceneLoadedId_);
}

void ApplicationController::InitGame(Block<IGameAdapter*> onSuccess, FailBlock) {
    saveManager_ = std::make_unique<MySaveManager>();
    saveManager_->ReadSave();
    if (!makePlayersManager) throw std::logic_error("ApplicationController: no players manager factory set");
    gameManager_ = std::make_unique<GameManager>(makePlayersManager());
    EventManager::OpenClans.Subscribe(this, [this] { OpenClans(); });
    // The stored retry holds the onSuccess of the chain that created it. Clearing it here makes a
    // new InitGame build one around its own callback.
    retry_ = nullptr;
    ValidateLocalPlayer(std::move(onSuccess));
}

void ApplicationController::ValidateLocalPlayer(Block<IGameAdapter*> onSuccess) {
    gameManager_->ValidateLocalPlayer(
        engine::Guarded(engine::Ref<ApplicationController>(this),
                        [this, onSuccess] { DelegateUtils::SafeInvoke(onSuccess, static_cast<IGameAdapter*>(gameManager_.get())); }),
        engine::Guarded(engine::Ref<ApplicationController>(this), [this, onSuccess](int64_t code, const std::string& message) {
            engine::LogInfo("GameFullInitialize error. Code - \"" + std::to_string(code) + "\"; Message - \"" + message + "\"");
            // One retry callback per chain of attempts, reused by every alert.
            if (!retry_) retry_ = engine::Guarded(engine::Ref<ApplicationController>(this), [this, onSuccess] { ValidateLocalPlayer(onSuccess); });
            ShowErrorAlert(retry_);
        }));
}

void ApplicationController::LaunchGame() { StartRoutine(Launch()); }

engine::Routine ApplicationController::Launch() {
    if (auto* files = FeatureStorageUtils::Get<OVRAFilesFeature>()) {
        config_ = files->TextByName(configName);
        LocalizeAndConfigPas::SetDefaultConfigurationFile(files->DefaultTextByName(configName));
    } else {
        FeatureStorageUtils::WarnAbsentOnce(kTag, OVRAFilesFeature::kName, "the game configuration is empty");
        // A repeated launch must not keep the text of an earlier one; the empty string is still
        // passed on below.
        config_.clear();
    }
    LocalizeAndConfigPas::SetConfigurationFile(config_);
    co_await engine::NextFrame();
    // A second launch keeps the first registration, so SceneLoaded runs once per load. Registering
    // before LoadScene means the handler is in place when the scene arrives.
    if (sceneLoadedId_ == 0) {
        sceneLoadedId_ = engine::SceneManager::OnSceneLoaded(
            engine::Guarded(engine::Ref<ApplicationController>(this), [this](engine::Scene& scene, engine::LoadSceneMode) {
                // The start-up's end as the start-up benchmark sees it.
                if (scene.Name() == kGameScene) engine::LogInfo(std::string("LaunchGame: the scene \"") + kGameScene + "\" is loaded");
                // Runs for whichever scene was loaded, while the log line above is limited to
                // kGameScene.
                SceneLoaded();
            }));
    }
    engine::LogInfo(std::string("LaunchGame: loading the scene \"") + kGameScene + "\"");
    engine::SceneManager::LoadScene(kGameScene, engine::LoadSceneMode::Additive);
}

void ApplicationController::SceneLoaded() {
    if (auto* object = loader.Get()) object->SetActive(false);
}

void ApplicationController::AppResumed() {
    // While AdvertiseLoad is set, the resume raises no reload event.
    if (!GameData::AdvertiseLoad) EventManager::ApplicationReloadEvent();
}

}  // namespace Korvel::Delvmar
