#pragma once

// Engine internals shared by the engine's .cpp files; not for other modules.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"

#include <fmt/format.h>

namespace engine::detail {

struct RoutineState {
    uint64_t id = 0;
    Component* owner = nullptr;
    std::shared_ptr<Life> ownerLife;
    std::coroutine_handle<RoutinePromise> root;
    std::coroutine_handle<RoutinePromise> leaf;
    WaitKind kind = WaitKind::None;
    double until = 0.0;
    int64_t waitFrame = 0;
    int64_t waitPass = 0;  // end-of-frame pass or fixed step count at the time of the wait
    std::function<bool()> predicate;
    bool running = false;
    bool stopRequested = false;
    bool dead = false;
};

struct CloneContext {
    std::unordered_map<const Life*, std::shared_ptr<Life>> lives;  // original life -> copy life
    std::unordered_map<const void*, std::shared_ptr<Life>> pending;  // copy address -> its life
};
extern thread_local CloneContext* g_clone;

class Prefs {
public:
    void Load(const std::filesystem::path& file);
    bool Save();
    // The frame-end flush: after a failed write the next attempt waits (1 s, doubling up to a
    // minute of real time), so a full disk is neither hammered nor logged at every frame.
    void SaveWhenDue(double now);
    nlohmann::ordered_json& Data() { return data_; }
    void MarkDirty() { dirty_ = true; }
    bool Dirty() const { return dirty_; }

    static constexpr double kFirstRetryDelay = 1.0;
    static constexpr double kLongestRetryDelay = 60.0;

private:
    std::filesystem::path file_;
    nlohmann::ordered_json data_ = nlohmann::ordered_json::object();
    bool dirty_ = false;
    bool loaded_ = false;
    double retryDelay_ = 0.0;  // 0 while writes succeed
    double retryAt_ = 0.0;
    std::string lastError_;   // logged once until another error or a success
};

struct Hook {
    int id;
    std::function<void()> fn;
    bool removed = false;
};

class World {
public:
    enum StepList { kFixedList = 0, kUpdateList = 1, kLateList = 2 };
    explicit World(EngineOptions options);
    ~World();

    // frame
    void Tick(double dt);
    void Shutdown();
    void SetPaused(bool paused);
    void SetFocused(bool focused);
    // Time::DeltaTime follows deltaTime, fixedDeltaTime and inFixedStep: call after changing one.
    void PublishDeltaTime() { g_deltaTime = inFixedStep ? fixedDeltaTime : deltaTime; }

    // objects
    GameObject* CreateObject(std::string name, GameObject* parent);
    GameObject* Clone(const GameObject* original, GameObject* parent);
    void Register(std::unique_ptr<GameObject> o);
    void Attach(GameObject* child, GameObject* parent, Scene* scene);  // link as last child / root
    void Detach(GameObject* o);
    void SetSceneRecursive(GameObject* o, Scene* scene);
    void Propagate(GameObject* o);  // recompute active-in-hierarchy and run callbacks
    void ComponentAdded(Component* c, const ComponentType& type);
    void Unlist(Component* c);
    // Call when c may have become live (enabled, its object activated): it joins the step lists of
    // its type that it is not in.
    void Enlist(Component* c);
    void PrepareStepList(StepList list);  // joins the waiting components, drops the nulls
    // A joined component that became able to run before its Start waits for the next Start step.
    void QueueStart(Component* c);
    // Gives o's root a fresh hierarchy version.
    void Touch(GameObject* o);
    // Runs step on every awoken component of an active object, surviving destroys during the walk.
    void ForEachAwakeActive(const std::function<void(Component*)>& step);  // out of the update list (or the newcomers) before it is freed
    void RequestDestroy(const std::shared_ptr<Life>& life, bool isObject, double delay);
    void DestroyObjectNow(GameObject* o);
    void DestroyComponentNow(Component* c);
    void ForEachLoadedRoot(const std::function<bool(GameObject*)>& fn);  // fn returns false to stop
    Scene* TargetScene();

    // routines
    RoutineHandle StartRoutine(Component* owner, Routine routine);
    void StopRoutine(Component* owner, uint64_t id);
    void StopRoutinesOf(Component* owner);
    bool RoutineRunning(uint64_t id) const;
    void Resume(RoutineState* s);
    void Finish(RoutineState* s);
    void CompactRoutines();
    void SetWait(RoutineState* s, WaitKind kind, double seconds, std::function<bool()> predicate);

    // scenes
    bool LoadScene(std::string_view name, LoadSceneMode mode);
    bool UnloadScene(std::string_view name);
    void MoveToPersistent(GameObject* o);

    static std::vector<std::shared_ptr<Life>> LivesOf(const GameObject* o);
    template <class F>
    void Call(Component* c, const char* step, F&& f);
    void RunHooks(FramePhase phase);
    void RemoveHook(int id);
    void JoinNewcomers();
    void RunStarts();
    template <class Step>
    void RunStep(StepList list, const char* name, Step step);
    // Steps the components in walkAhead that come before `before` (all of them when null).
    template <class Step>
    void StepAhead(Component* before, const char* name, Step& step);
    static bool Eligible(const Component* c);  // gets its steps this frame (once started)
    static bool Before(const Component* a, const Component* b);  // (order, sequence)

    EngineOptions options;
    Engine* owner = nullptr;
    // time
    int64_t frame = 0;
    double deltaTime = 0.0, unscaledDeltaTime = 0.0, smoothDeltaTime = 0.0;
    double time = 0.0, unscaledTime = 0.0, timeScale = 1.0;
    double fixedDeltaTime = 0.02, fixedAccumulator = 0.0;
    bool inFixedStep = false;
    int64_t fixedSteps = 0, endOfFramePasses = 0;
    std::shared_ptr<Clock> clock;
    ManualClock* frameClock = nullptr;  // set when the clock follows Tick
    double clockStart = 0.0;
    bool ticking = false;
    bool shutDown = false;

    // objects
    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects;
    std::vector<Component*> ordered;  // sorted by (order, sequence); null = removed
    std::vector<Component*> pendingAdd;
    bool orderedHasHoles = false;
    // The live components (enabled, on an active object, not being destroyed) whose type overrides
    // FixedUpdate, Update, LateUpdate; sorted like `ordered`. One that stops being live stays until
    // the walk meets it (the walk tests every entry anyway) and leaves a null; one that becomes live
    // waits in stepJoining until the list's next walk, or joins the running walk when it comes
    // after the component being stepped. A component's stepSlots_ give its place in one of the two.
    std::array<std::vector<Component*>, 3> stepLists;
    std::array<std::vector<Component*>, 3> stepJoining;
    std::array<bool, 3> stepHoles{};
    std::vector<Component*> stepMerge;  // scratch of PrepareStepList
    // The list being walked (-1: none), and the components that became live during the walk after
    // the one being stepped, which the walk takes in their order.
    int walkingList = -1;
    std::map<std::pair<int, uint64_t>, Component*> walkAhead;
    // Joined, not started, and able to run when they were queued; keyed by (order, sequence).
    std::map<std::pair<int, uint64_t>, Component*> startQueue;
    uint64_t hierarchyEpoch = 0;
    uint64_t componentSequence = 0;
    std::unordered_map<std::type_index, int> executionOrders;
    struct PendingDestroy {
        std::shared_ptr<Life> life;
        bool isObject;
        double at;
    };
    std::vector<PendingDestroy> destroyQueue;
    std::unordered_map<const Object*, Object*> lastClone;

    // routines
    std::vector<std::unique_ptr<RoutineState>> routines;
    std::unordered_map<uint64_t, RoutineState*> routineById;
    uint64_t nextRoutineId = 0;
    bool routinesHaveDead = false;

    // scenes
    std::map<std::string, SceneManager::Builder, std::less<>> builders;
    std::vector<std::unique_ptr<Scene>> scenes;
    std::vector<std::unique_ptr<Scene>> unloadedScenes;
    std::unique_ptr<Scene> persistent;
    Scene* activeScene = nullptr;
    Scene* buildingScene = nullptr;
    std::vector<std::pair<int, std::function<void(Scene&, LoadSceneMode)>>> sceneLoaded;
    int nextHandlerId = 0;

    // per-engine module singletons (Engine::Service)
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services;

    // hooks; a removed hook is only marked while its phase runs, and dropped after it
    std::array<std::vector<std::unique_ptr<Hook>>, 8> hooks;
    int runningPhase = -1;
    bool hooksRemoved = false;

    // platform facts
    std::filesystem::path dataDir, cacheDir, assetsDir;
    bool dataDirMade = false, cacheDirMade = false;
    Prefs prefs;
    bool prefsLoaded = false;
    std::mt19937_64 rng;
    std::optional<std::string> deviceId;
    std::string deviceModel = "Linux", operatingSystem = "Linux";
    int screenWidth = 1080, screenHeight = 1920;
    float dpi = 420.0f;
    std::optional<Rect> safeArea;
    int systemMemoryMB = 4096;
    bool quitRequested = false;
    int targetFrameRate = -1;
    std::function<void(const std::string&)> urlOpener;
    std::vector<std::string> openedUrls;
    std::string version = "1.0", identifier = "com.delvmar.game", productName = "Delvmar";
    RuntimePlatform platform = RuntimePlatform::Linux;
    bool paused = false, focused = true, internetReachable = true;

    Prefs& LoadedPrefs();
};

template <class F>
inline void World::Call(Component* c, const char* step, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        StepThrew(c, step, e.what());
    } catch (...) {
        StepThrew(c, step, nullptr);
    }
}

World* TryWorld();
World& W();  // aborts with a log line when no engine exists

}  // namespace engine::detail
