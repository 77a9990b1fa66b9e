#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "framework/core/AppEvents.h"
#include "framework/core/ClansServices.h"
#include "framework/core/DOZA.h"
#include "framework/core/GameInterfaces.h"
#include "framework/startup/ServiceCanvasController.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class SaveFeature;

enum class BundleCachingState { Preparing, Ready, Error };

// The asset-bundle manager's cache preparation, as start-up sees it.
class IBundlerCache {
public:
    virtual ~IBundlerCache() = default;
    virtual bool HasBundleConfiguration() const = 0;
    virtual uint64_t AddCachingStateChanged(Block<BundleCachingState> handler) = 0;
    virtual void RemoveCachingStateChanged(uint64_t token) = 0;
    virtual void PrepareCache() = 0;
};

// Carries the app from its first frame to the running game. The game derives from it and supplies
// InitGame, LaunchGame and AppResumed. Each step starts from the previous one's success; a failed
// step shows the error alert whose button repeats that step.
class AppController : public engine::Component, public IAppPauseListener, public IAppResumeListener {
public:
    AppController() = default;
    AppController(const AppController&) = delete;
    ~AppController() override;

    // Settings, as set in the scene.
    int frameRate = 60;
    std::shared_ptr<IBundlerCache> bundler;
    std::vector<engine::Ref<engine::GameObject>> dontDestroyOnLoadList;
    bool initOnStart = true;
    engine::Ref<GameCore::ServiceCanvasController> serviceCanvas;

    bool IsInitialized() const { return isInitialized_; }
    Event<>& OnInitalizeComplete() { return onInitializeComplete_; }
    IGameAdapter* GameAdapter() const { return gameAdapter_; }

    // Runs the chain once; later calls do nothing.
    void StartInitialize();
    // Queues the start-up error alert (code 0) whose button runs callback.
    void ShowErrorAlert(Block<> callback, InitErrorCause cause = InitErrorCause::Connection);

    void OpenClans();
    void OpenClanFragment(FragmentKind kind);
    void OpenInGameFragment(const std::string& fragmentKey, const nlohmann::ordered_json& data, bool checkShowed);
    void ShowClans();
    void HideClans();

    // IAppPauseListener / IAppResumeListener (priority 0); nothing before start-up has finished.
    void OnAppPaused() override;
    int Priority() const override { return 0; }
    void OnAppResumed() override;

    void Awake() override;
    void Update() override;
    void Start() override;
    void OnApplicationQuit() override;

protected:
    virtual void OnErrorInitializeCore(int64_t code, const std::string& message);
    virtual void InitGame(Block<IGameAdapter*> onSuccess, FailBlock onFail) = 0;
    virtual void LaunchGame() = 0;
    virtual void AppPaused() {}
    virtual void AppResumed() {}

private:
    void InstallAlertTemplates();
    void CoreReady();
    void BundleStep();
    void GameStep();
    void ConsentStep();
    void ConsentDone();
    void AfterOfflineCheck();
    void QuitStep();
    void PrepareClansLayer();
    void Step(const char* name);
    template <class F>
    auto Guard(F fn) {
        return engine::Guarded(engine::Ref<AppController>(this), std::move(fn));
    }

    bool isInitialized_ = false;
    bool isStartInitialized_ = false;
    Event<> onInitializeComplete_;
    SaveFeature* saveFeature_ = nullptr;
    IGameAdapter* gameAdapter_ = nullptr;
    uint64_t bundleToken_ = 0;
    engine::RoutineHandle fade_;
    bool listening_ = false;
};
