#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/core/AppEvents.h"
#include "framework/core/FeatureStorage.h"

// A resource cache that start-up waits for before any feature initialises.
class IWaitingCache {
public:
    virtual ~IWaitingCache() = default;
    virtual bool Initialized() const = 0;
    virtual bool Failed() const = 0;
    // Starts the cache's loading; the root polls it afterwards.
    virtual void Initialize() = 0;
    virtual std::string ErrorMessage() const = 0;
};

// The framework root's logic: app-event fan-out in priority order and the resource-cache wait.
// The root component adds the frame waits (IFeatureHost).
class FrameworkRoot : public IAppEvents, public IFeatureHost {
public:
    bool AddAppResumeListener(IAppResumeListener* listener) override;
    bool RemoveAppResumeListener(IAppResumeListener* listener) override;
    bool AddAppPauseListener(IAppPauseListener* listener) override;
    bool RemoveAppPauseListener(IAppPauseListener* listener) override;
    bool AddAppQuitListener(IAppQuitListener* listener) override;
    bool RemoveAppQuitListener(IAppQuitListener* listener) override;

    // The app's notifications.
    void NotifyPause();
    void NotifyResume();
    void NotifyQuit();

    // Caches to wait for; may be empty and may hold null entries (skipped).
    void SetWaitingCache(std::vector<std::shared_ptr<IWaitingCache>> caches) { waitingCache_ = std::move(caches); }
    void LoadCache();
    bool IsCacheReady() const;
    bool IsAllCacheProcessed() const;
    bool IsHasErrors() const;
    std::string TakeErrors() const;

private:
    std::vector<IAppPauseListener*> pauseListeners_;
    bool pauseListenersValid_ = true;
    std::vector<IAppResumeListener*> resumeListeners_;
    bool resumeListenersValid_ = true;
    std::vector<IAppQuitListener*> quitListeners_;
    std::vector<std::shared_ptr<IWaitingCache>> waitingCache_;
};
