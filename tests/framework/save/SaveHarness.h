/*
 * Sets up one run of the framework over a real folder on disk, with hand-set time and hand-set
 * document parts. A test first creates a TestDevice, which owns the folder and the engine, then
 * one or more World objects in turn. A World registers its features through DOZA and keeps raw
 * pointers to them, so the test can change a part's value, call Init to load and then Save to
 * write. DOZA and SaveCloudHelper are reset through static calls, so one World has to end before
 * the next begins.
 */
#pragma once

// A small framework around the save feature for tests and benchmarks: a temporary data folder, an
// engine, a registry holding a manual trusted clock, two saved feature parts and the save feature.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/Security.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/core/DOZA.h"
#include "framework/core/FrameworkRoot.h"
#include "framework/save/SaveCloudHelper.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/sdk/gameservices/GameServices.h"
#include "platform/sdk/gameservices/RecordingGameServices.h"
#include "tests/framework/ScratchDir.h"

namespace savetest {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

inline constexpr const char* kTestConstant = "tNB@k|qk^a)eXx:dBxoTYo<*$Lv#V~G;";
inline constexpr const char* kTestSalt = "test-salt";
inline constexpr const char* kDevice = "0123456789abcdef0123456789abcdef";

// With the defaults, two worlds get equal settings, so the second can read what the first wrote.
// Passing another salt or constant gives a world whose settings differ from those a file was
// written with.
inline SaveFeatureConfig TestConfig(std::string salt = kTestSalt, std::string constant = kTestConstant) {
    SaveFeatureConfig config;
    config.salt = salt;
    config.integrityConstant = constant;
    return config;
}

struct TempDir : testsupport::ScratchDir {
    TempDir() : ScratchDir("delvmar-save-") {}
};

// A file that can't be opened reads as an empty string, so a test that must tell missing from
// empty has to check existence separately. Binary mode keeps the bytes exactly as stored.
inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole content. The temporary stream closes at the end of the statement, so the text
// is on file before the next line runs. Opening follows a symbolic link, so write before planting
// one at the same path.
inline void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// The trusted clock, set by hand.
class FakeClock : public ITimeModule {
public:
    int64_t actual = 1'700'000'000;
    int64_t total = 1234;
    // Lets a test separate played time from total time: with total 1234 and this unset PlayedTime
    // gives 1234, and with 10 set here it gives 10 while TotalTime stays 1234.
    std::optional<int64_t> played;  // the total when unset
    bool valid = true;
    bool offline = false;

    void Init(const TimeModuleParams&) override { initiated_ = true; }
    bool IsInitiated() const override { return initiated_; }
    // Raises no event, so code that waits for a validation result from this clock gets none; tests
    // set valid and offline directly instead.
    void Validate() override {}
    // The handler is dropped, so time updates are not delivered through this clock; a test moves
    // time by assigning the fields.
    uint64_t AddChronometerUpdate(UpdateHandler) override { return 0; }
    void RemoveChronometerUpdate(uint64_t) override {}
    std::function<void(bool)> RequestPauseHandler() override { return {}; }
    int64_t ActualTime() override { return actual; }
    int64_t TotalTime() override { return total; }
    int64_t PlayedTime() override { return played ? *played : total; }
    int64_t SessionTime() override { return 0; }
    int64_t AfterResumeTime() override { return 0; }
    int64_t OnlineTime() override { return 0; }
    int64_t LastSaveTime() override { return 0; }
    int64_t TimeFromLastSave() override { return 0; }
    bool IsValid() const override { return valid; }
    bool IsOffline() const override { return offline; }
    // Reports success at once, whatever the offline field holds.
    void CheckOffline(Block<> onSuccess) override { DelegateUtils::SafeInvoke(onSuccess); }
    void ResetSessionTime() override {}
    // Gives JSON null, and FromJson ignores its input, so a loaded document can't overwrite the
    // times a test has set.
    ordered_json ToJson() override { return nullptr; }
    void FromJson(const ordered_json&) override {}

private:
    bool initiated_ = false;
};

// A feature with a part of the document.
class FakePart : public Feature, public ICoreSaveable {
public:
    // The base class is built before the members, so the name is made from key while it still
    // holds its text; only then is key moved into key_.
    FakePart(std::string key, ordered_json initial)
        : Feature(50, "Fake " + key), value(std::move(initial)), key_(std::move(key)) {}
    void InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) override {
        // The state is marked before the callback runs, so a callback that looks at the feature
        // already finds it initialized.
        Initialized();
        DelegateUtils::SafeInvoke(onSuccess);
    }
    std::string SaveKey() const override { return key_; }
    // Read afresh on each call, so a test changes what the next save contains by assigning value.
    ordered_json GenerateSaveData() override { return value; }
    // Appends instead of overwriting, so a test can see how many times the part was loaded and in
    // what order. The data is not copied into value: a save after a load still writes what the
    // test set.
    void PrepareFromLoad(const ordered_json& data) override { loaded.push_back(data); }
    void LoadDataNotFinded() override { ++notFound; }

    ordered_json value;
    std::vector<ordered_json> loaded;
    int notFound = 0;

private:
    std::string key_;
};

class FakeSaveable : public ISaveable {
public:
    FakeSaveable(std::string key, ordered_json data) : key(std::move(key)), data(std::move(data)) {}
    Features::Save::SaveData ToSaveData() override {
        // Counted so that a test can tell whether, and how often, the data was asked for.
        ++calls;
        return {key, data};
    }
    std::string key;
    ordered_json data;
    int calls = 0;
};

class TestRoot : public FrameworkRoot {
public:
    // Runs the continuation inside the call instead of a frame later, so work that waits for a
    // frame is finished when the call returns and no test needs a frame loop.
    void WaitOneFrame(std::function<void()> then) override { then(); }
};

// One engine over a temporary data folder; worlds built on it share the folder like app restarts.
struct TestDevice {
    TempDir dir;
    // Declared after dir, so it is destroyed first and the folder outlives the engine that uses
    // it.
    std::unique_ptr<engine::Engine> engine;
    explicit TestDevice(std::string deviceId = kDevice) {
        engine::EngineOptions options;
        options.dataDir = dir.path;
        engine = std::make_unique<engine::Engine>(options);
        // Set through a static call, so the identifier belongs to the process: the TestDevice
        // created last decides it.
        engine::Device::SetUniqueIdentifier(std::move(deviceId));
    }
    fs::path Main() const { return dir.path / "main.state"; }
    fs::path Staging() const { return dir.path / "main.state.backup"; }
    fs::path Damaged() const { return dir.path / "main.state.damaged"; }
};

// One run of the app's framework: a registry of [alerts], clock, "vbr", "rt" and the save feature.
struct World {
    struct Options {
        SaveFeatureConfig config = TestConfig();
        bool withClock = true;
        bool withAlerts = false;
        // More parts after "rt", in this order (a key may repeat one before it).
        std::vector<std::pair<std::string, ordered_json>> moreParts;
    };

    TestRoot root;
    GCConfig gcConfig;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    AlertsFeature* alerts = nullptr;
    ChronometerFeature* chronometer = nullptr;
    FakePart* vibration = nullptr;
    FakePart* rate = nullptr;
    // Holds the parts from moreParts in their given order, so more[0] is the first of them. Like
    // the pointers above, these don't own their features.
    std::vector<FakePart*> more;
    SaveFeature* save = nullptr;
    bool succeeded = false;
    int failures = 0;

    World() : World(Options{}) {}
    explicit World(Options options) {
        // Clears what an earlier test may have left before anything is registered.
        SaveCloudHelper::Reset();
        DOZA::Reset();
        // The lambda captures the local options by reference and fills the feature pointers, so it
        // has to run before this constructor returns.
        DOZA::InternalInit(&gcConfig, &root, [&](const GCConfig&, IAppEvents& events) {
            std::vector<std::unique_ptr<Feature>> features;
            if (options.withAlerts) {
                auto feature = std::make_unique<AlertsFeature>(nullptr);
                // The raw pointer is taken before the move, since the unique_ptr is empty
                // afterwards; the same order is kept for each feature below. Without withAlerts or
                // withClock the matching pointer stays null.
                alerts = feature.get();
                features.push_back(std::move(feature));
            }
            if (options.withClock) {
                // The clock is shared with the world, so a test can still change its time after
                // the feature has taken it.
                auto feature = std::make_unique<ChronometerFeature>(ChronometerFeatureConfig{}, &events, clock);
                chronometer = feature.get();
                features.push_back(std::move(feature));
            }
            auto vbr = std::make_unique<FakePart>("vbr", ordered_json{{"enbl", true}});
            vibration = vbr.get();
            features.push_back(std::move(vbr));
            auto rt = std::make_unique<FakePart>("rt", ordered_json{{"rtdt", 0}, {"ltdt", 0}});
            rate = rt.get();
            features.push_back(std::move(rt));
            for (auto& [key, value] : options.moreParts) {
                auto part = std::make_unique<FakePart>(key, value);
                more.push_back(part.get());
                features.push_back(std::move(part));
            }
            auto feature = std::make_unique<SaveFeature>(&events, &options.config);
            save = feature.get();
            features.push_back(std::move(feature));
            return std::make_unique<FeatureStorage>(std::move(features));
        });
    }
    ~World() {
        // Runs before the members are destroyed, so root and gcConfig, whose addresses were given
        // to DOZA, still exist during the reset.
        DOZA::Reset();
        SaveCloudHelper::Reset();
    }
    // Callbacks and the framework hold addresses inside this object, so a copy would leave them
    // pointing at the original.
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Kept apart from the constructor so that a test can set the clock and the parts before the
    // document is loaded. Only the save feature is initialized here; the other features are merely
    // registered.
    void Init() {
        save->Initialize(FeaturesInitData{}, [this] { succeeded = true; },
                         [this](int64_t, const std::string&) { ++failures; });
    }
    ISaveProvider& Provider() { return *save->SaveManager(); }
    Save::SaveManager* Manager() { return save->Manager(); }
};

// The JSON text inside a file text (tag not checked).
inline std::string DecodeUnchecked(const std::string& fileText) {
    // The first 32 characters are the tag and the rest is Base64. A 40-character text skips 32 and
    // decodes the last 8. Text that is too short and text that fails to decode both give an empty
    // string.
    if (fileText.size() < 32) return {};
    return Korvel::Utils::Security::FromBase64(fileText.substr(32)).value_or("");
}

}  // namespace savetest
