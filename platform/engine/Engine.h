#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>

#include "platform/engine/Time.h"

namespace engine {

namespace detail { class World; }

// Points of a frame where other platform modules plug in. Hooks of a phase run in the order
// they were added, after the engine's own work of that phase. One Tick(dt) runs:
//   Input (hooks only) -> FixedUpdate steps -> Start + Update -> Routines (next-frame, seconds,
//   predicates) -> LateUpdate -> Tweens (hooks only) -> EndOfFrame routines -> Destroy (deferred
//   destroys, preferences flush) -> Network (hooks only).
enum class FramePhase { Input, Update, Routines, LateUpdate, Tweens, EndOfFrame, Destroy, Network };

struct EngineOptions {
    // Empty: defaults ($XDG_DATA_HOME/delvmar or ~/.local/share/delvmar; cache = <data>/cache;
    // assets = ./assets).
    std::filesystem::path dataDir;
    std::filesystem::path cacheDir;
    std::filesystem::path assetsDir;
    uint64_t randomSeed = 0x5EED;
    // Real-time clock; null: advanced by each Tick's dt (deterministic).
    std::shared_ptr<Clock> realtimeClock;
};

// The engine instance: owns every scene object, the scenes, time, routines, preferences and the
// platform facts. Exactly one exists at a time; the static facades (Time, PlayerPrefs, Random,
// Screen, Application, Paths, Device, Resources, SceneManager) reach it through Current().
// Destroying it (or Shutdown) notifies quit, destroys every object and saves preferences.
class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();  // aborts with a log line when none exists
    static bool HasCurrent();

    // Runs one frame of dt unscaled seconds (dt < 0 is taken as 0).
    void Tick(double dt);
    // The frame step at the target frame rate (1/60 when none is set).
    double FrameStep() const;

    // App notifications to every active component.
    void SetPaused(bool paused);   // OnApplicationPause; preferences are saved on pause
    void SetFocused(bool focused); // OnApplicationFocus
    bool QuitRequested() const;    // Application::Quit was called
    // OnApplicationQuit, then every object destroyed and preferences saved. Idempotent.
    void Shutdown();

    // Frame hooks; returns an id for RemoveFrameHook. Safe to add/remove from inside a hook.
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    // Execution order of a component type (lower runs first); applies to components added later.
    template <class T> void SetExecutionOrder(int order) { SetExecutionOrder(typeid(T), order); }
    void SetExecutionOrder(std::type_index type, int order);

    // Per-engine singleton of a module (a tween runner, an HTTP pump, an event system): made on
    // first use (from T(Engine&) or T()), destroyed with the engine in reverse order of making,
    // after every scene object is gone. Lets a module keep its state and frame hooks per engine:
    //   auto& runner = Engine::Current().Service<TweenRunner>();
    template <class T>
    T& Service() {
        if (void* found = FindService(typeid(T))) return *static_cast<T*>(found);
        std::shared_ptr<T> made;
        if constexpr (std::is_constructible_v<T, Engine&>) made = std::make_shared<T>(*this);
        else made = std::make_shared<T>();
        T& ref = *made;
        AddService(typeid(T), std::move(made));
        return ref;
    }
    template <class T>
    bool HasService() const { return FindService(typeid(T)) != nullptr; }

    detail::World& GetWorld() { return *world_; }

private:
    void* FindService(std::type_index type) const;
    void AddService(std::type_index type, std::shared_ptr<void> service);

    std::unique_ptr<detail::World> world_;
};

}  // namespace engine
