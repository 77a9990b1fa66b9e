/*
 * Framework ties the pieces together: it starts an engine on its own folder, then fills the
 * process-wide DOZA registry with the features the test builds. A test usually calls InitAll() and
 * then Frame() or FramesUntil() to let work proceed. The clock, SDK and game adapter answer from
 * public fields, which may be changed at any time between calls. As the registry is shared by the
 * process and is reset both on construction and destruction, only one Framework can be in use at a
 * time.
 */
#pragma once

// A small framework for the tests of the outside-service features: a temporary data folder, an
// engine driven by hand, a registry built from the features a test names, a scriptable trusted
// clock, backend SDK and game adapter.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/BackendServices.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeaturesInitData.h"
#include "framework/core/FrameworkRoot.h"
#include "framework/core/GameInterfaces.h"
#include "platform/engine/Engine.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/framework/ScratchDir.h"

namespace outside {

namespace fs = std::filesystem;

struct TempDir : testsupport::ScratchDir {
    TempDir() : ScratchDir("delvmar-outside-") {}
};

// The trusted clock with every value set by hand.
class ScriptClock : public ITimeModule {
public:
    int64_t actual = 1'700'000'000;
    int64_t total = 0;
    int64_t session = 0;
    int64_t afterResume = 0;
    int64_t online = 0;
    int64_t lastSave = 0;

    void Init(const TimeModuleParams&) override { initiated_ = true; }
    bool IsInitiated() const override { return initiated_; }
    // Validation does nothing and IsValid() is true from the start, so features under test never
    // wait for the clock. Handlers added below are dropped and hear no events.
    void Validate() override {}
    uint64_t AddChronometerUpdate(UpdateHandler) override { return 0; }
    void RemoveChronometerUpdate(uint64_t) override {}
    std::function<void(bool)> RequestPauseHandler() override { return nullptr; }
    int64_t ActualTime() override { return actual; }
    int64_t TotalTime() override { return total; }
    int64_t SessionTime() override { return session; }
    int64_t AfterResumeTime() override { return afterResume; }
    int64_t OnlineTime() override { return online; }
    int64_t LastSaveTime() override { return lastSave; }
    // Derived, unlike the other times: with lastSave 60 below `actual` it gives 60, and with the
    // defaults it gives the whole of `actual`.
    int64_t TimeFromLastSave() override { return actual - lastSave; }
    bool IsValid() const override { return true; }
    bool IsOffline() const override { return false; }
    void CheckOffline(Block<> onSuccess) override {
        if (onSuccess) onSuccess();
    }
    void ResetSessionTime() override {}
    nlohmann::ordered_json ToJson() override { return nullptr; }
    void FromJson(const nlohmann::ordered_json&) override {}

private:
    bool initiated_ = false;
};

// The backend SDK as far as these features use it.
class ScriptOVRA : public fakes::FakeOVRA {
public:
    // These fields replace the fixed answers of FakeOVRA, whose rating is always off and whose
    // locale is always "de".
    bool ratingEnabled = true;
    int64_t dayX = 0;
    std::string locale = "de";
    struct SignUp {
        std::string playerId;
        std::string country;
    };
    std::vector<SignUp> signUps;
    // Answers of the sign-up: a status, or a failure when absent.
    std::optional<GDPRStatus> signUpAnswer = GDPRStatus::Success;

    bool RatingEnabled() const override { return ratingEnabled; }
    int64_t DayXTimestamp() const override { return dayX; }
    std::string CurrentLocale() const override { return locale; }
    void SignUpPrivacyPolicy(const std::string& playerId, const std::string& country, Block<GDPRStatus> onSuccess,
                             FailBlock onFail) override {
        // Recorded before the answer is chosen, so refused attempts count too, and a callback can
        // already see its own entry.
        signUps.push_back({playerId, country});
        if (signUpAnswer) {
            if (onSuccess) onSuccess(*signUpAnswer);
        } else if (onFail) {
            // Reached only when signUpAnswer is empty; each callback may be null.
            onFail(500, "sign-up refused");
        }
    }
};

// Only the player id and the config version can be set; the rest give empty, zero or false
// answers. The methods that take callbacks never call them, so a feature that waits for such an
// answer stays waiting.
class FakeGameAdapter : public IGameAdapter {
public:
    // Reset it to play a game that has no player yet.
    std::optional<std::string> playerId = "p1";
    std::string configVersion = "cfg7";

    nlohmann::ordered_json GenerateAdditionalScoreData() override { return nlohmann::ordered_json::object(); }
    nlohmann::ordered_json GenerateAdditionalDataForCreateClan() override { return nlohmann::ordered_json::object(); }
    std::vector<GameResource> CreateResourceList() override { return {}; }
    void GetInGameResourceDependInfo(int, int64_t, int, std::function<void(const ResourceDependInfo&)>) override {}
    bool IsAvailableResource(const GameResource&) override { return false; }
    bool IsAvailableResource(int, int64_t) override { return false; }
    double GetRequestingAmountOfResources(const GameResource&) override { return 0; }
    bool CanSpendResource(int, int64_t, double) override { return false; }
    bool AddResource(int, int64_t, double) override { return false; }
    bool SpendResource(int, int64_t, double) override { return false; }
    std::optional<std::string> PlayerId() const override { return playerId; }
    std::string Icon() const override { return {}; }
    std::string Nickname() const override { return {}; }
    std::string Country() const override { return {}; }
    std::string ConfigVersion() const override { return configVersion; }
    std::string PlayerKey() const override { return {}; }
    std::string CurrencyAmount() const override { return {}; }
    int64_t StartGameDate() const override { return 0; }
    double Score() const override { return 0; }
    double WeeklyScore() const override { return 0; }
    std::string SubscriptionId() const override { return {}; }
    double CoinsPerSecond() const override { return 0; }
    void RegisterPlayer(const std::string&, const std::string&, const std::string&, GameSuccess, GameFail) override {}
    void UpdatePlayer(const std::string&, const std::string&, const std::string&, GameSuccess, GameFail) override {}
    void PrepareForSpendHardCurrency(double, GameSuccess, GameFail) override {}
    void AddHardCurrency(double) override {}
    void SpendHardCurrency(double, PlaceOfSpendResources) override {}
    bool AddSoftCurrency(double) override { return false; }
    std::string AmountToPrettyString(double) override { return {}; }
};

using FeatureList = std::vector<std::unique_ptr<Feature>>;

// An engine on a temporary data folder and the process registry built from `build`.
struct Framework {
    // Declared first and so destroyed last: the folder is removed only after the engine that works
    // in it is gone.
    TempDir dir;
    std::unique_ptr<engine::Engine> engine;
    fakes::ManualRoot root;
    GCConfig config;

    // The engine exists before `build` runs, so features may use it in their constructors. `build`
    // is captured by reference, which is enough only because the registry is made during this
    // constructor.
    explicit Framework(const std::function<void(FeatureList&, IAppEvents&)>& build) {
        engine::EngineOptions options;
        options.dataDir = dir.path / "data";
        options.cacheDir = dir.path / "cache";
        options.assetsDir = dir.path / "assets";
        engine = std::make_unique<engine::Engine>(options);
        // Drops whatever an earlier test left in the registry before it is filled again.
        DOZA::Reset();
        DOZA::InternalInit(&config, &root, [&](const GCConfig&, IAppEvents& events) {
            FeatureList list;
            build(list, events);
            return std::make_unique<FeatureStorage>(std::move(list));
        });
    }
    ~Framework() {
        // The features go first, while the engine, `root` and `config` they may still use are
        // alive. The registry was given plain pointers to the last two, so it must not outlive
        // this object.
        DOZA::Reset();
        engine.reset();
    }
    Framework(const Framework&) = delete;
    Framework& operator=(const Framework&) = delete;

    template <class T>
    T* Get() const {
        return DOZA::Features()->GetFeature<T>();
    }
    // Initialises every feature in registry order, at once; true when all succeeded.
    bool InitAll() {
        // One failure does not stop the loop; the later features are still initialised. The
        // callbacks refer to locals, so this suits features that answer within Initialize(), and
        // one that stays silent there makes the result false.
        bool ok = true;
        for (Feature* f : DOZA::Features()->AllFeatures()) {
            bool done = false;
            f->Initialize(FeaturesInitData{}, [&] { done = true; }, [&](int64_t, const std::string&) { ok = false; });
            ok = ok && done;
        }
        return ok;
    }
    void Frame(double dt = 1.0 / 60) { engine->Tick(dt); }
    // Frames until the predicate holds (real loopback answers take a few milliseconds).
    bool FramesUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        // The predicate is asked up to twice a round and once more at the end, so it must have no
        // side effects. With the default limit it gives up after 2000 frames, at least two seconds
        // of real time.
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Frame();
            // Engine time moves by the tick alone, so without this pause the frames could run out
            // before a real answer arrives. It is skipped once the predicate holds.
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }
};

}  // namespace outside
