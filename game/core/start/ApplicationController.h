#pragma once

#include <functional>
#include <memory>
#include <string>

#include "framework/startup/AppController.h"
#include "game/core/save/GameSave.h"
#include "game/core/start/GameManager.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

// The game's start-up controller: reads the game save, makes the adapter and validates the
// player (InitGame), reads the game configuration and loads "Main" a frame later (LaunchGame),
// and replays the time away after a resume (AppResumed).
class ApplicationController : public AppController {
public:
    static constexpr const char* kTag = "ApplicationController";
    static constexpr const char* kGameScene = "Main";

    // The frame rate is applied when the component is created, so it comes with the constructor.
    explicit ApplicationController(int fps = 60) { frameRate = fps; }
    ~ApplicationController() override;

    // Scene settings.
    engine::Ref<engine::GameObject> loader;
    std::string configName = "game_config.json";
    // Makes the players manager the adapter owns (the game's record on the game server).
    std::function<std::unique_ptr<IGamePlayersManager>()> makePlayersManager;

    GameManager* gameManager() const { return gameManager_.get(); }
    MySaveManager* saveManager() const { return saveManager_.get(); }
    const std::string& config() const { return config_; }

protected:
    void InitGame(Block<IGameAdapter*> onSuccess, FailBlock onFail) override;
    void LaunchGame() override;
    void AppResumed() override;

private:
    void ValidateLocalPlayer(Block<IGameAdapter*> onSuccess);
    engine::Routine Launch();
    void SceneLoaded();

    std::unique_ptr<MySaveManager> saveManager_;
    std::unique_ptr<GameManager> gameManager_;
    std::string config_;
    Block<> retry_;
    int sceneLoadedId_ = 0;
};

}  // namespace Korvel::Delvmar
