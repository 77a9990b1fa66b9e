#pragma once

// The backend SDK on a loopback backend: a data folder that outlives one run of the engine (so a
// test can start the app again), the framework's files and clock features the SDK reads, a
// scripted Android bridge and a fake backend answering the five commands.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "backend/ovra/Logger.h"
#include "backend/ovra/Manager.h"
#include "backend/ovra/OVRA.h"
#include "backend/ovra/Runtime.h"
#include "framework/core/DOZA.h"
#include "framework/core/FeatureStorage.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFilesFeature.h"
#include "platform/android/DesktopAndroidBridge.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "tests/fixtures/FakeServer.h"
#include "tests/fixtures/NetworkFrames.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/framework/OutsideHarness.h"
#include "tests/framework/ScratchDir.h"

namespace ovratest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using Korvel::OVRA::OVRA;

inline constexpr const char* kApiKey = "api-key-1";
inline constexpr const char* kSecret = "s3cret";

inline const std::vector<std::string>& Commands() {
    static const std::vector<std::string> commands{"/firstcheck", "/version/check", "/appcheck", "/code/use",
                                                   "/privacy/agreement"};
    return commands;
}

// Every command answers with an empty success unless the test scripts it.
struct Backend {
    fixtures::FakeServer server;
    Backend() {
        for (const auto& path : Commands()) server.Always(path, fixtures::Answer::Envelope(Json::object()));
    }
    std::vector<std::string> Paths() const {
        std::vector<std::string> paths;
        for (const auto& r : server.Requests()) paths.push_back(r.path);
        return paths;
    }
    std::vector<fixtures::RecordedRequest> To(const std::string& path) const {
        std::vector<fixtures::RecordedRequest> found;
        for (const auto& r : server.Requests())
            if (r.path == path) found.push_back(r);
        return found;
    }
};

using FeatureList = std::vector<std::unique_ptr<Feature>>;
// Features a test adds to the registry after the clock and files features.
using ExtraFeatures = std::function<void(FeatureList&, IAppEvents&)>;

// One run of the app: an engine on the data folder and a registry with the clock and files
// features (the defaults file comes from the assets).
struct Session {
    std::unique_ptr<engine::Engine> engine;
    fakes::ManualRoot root;
    GCConfig config;
    std::shared_ptr<outside::ScriptClock> clock = std::make_shared<outside::ScriptClock>();
    std::shared_ptr<fakes::FakeTextAssets> assets = std::make_shared<fakes::FakeTextAssets>();

    Session(const fs::path& dir, const std::optional<std::string>& defaultsText, const ExtraFeatures& extra = nullptr) {
        engine::EngineOptions options;
        options.dataDir = dir / "data";
        options.cacheDir = dir / "cache";
        options.assetsDir = dir / "assets";
        engine = std::make_unique<engine::Engine>(options);
        if (defaultsText) assets->texts["defaults/ovra_defaults.json"] = *defaultsText;
        DOZA::Reset();
        DOZA::InternalInit(&config, &root, [this, extra](const GCConfig&, IAppEvents& events) {
            std::vector<std::unique_ptr<Feature>> list;
            list.push_back(std::make_unique<ChronometerFeature>(ChronometerFeatureConfig{}, &events, clock));
            OVRAFilesFeatureConfig files;
            files.defaultAssets = {DefaultTextAsset{"ovra_defaults", "defaults/ovra_defaults.json"}};
            list.push_back(std::make_unique<OVRAFilesFeature>(files, nullptr, assets));
            if (extra) extra(list, events);
            return std::make_unique<FeatureStorage>(std::move(list));
        });
    }
    ~Session() {
        DOZA::Reset();
        engine.reset();  // quits: the SDK writes its state file
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    bool FramesUntil(const std::function<bool()>& done) { return fixtures::RunFramesUntil(*engine, done); }
    // A few frames, so late answers would have arrived.
    void Settle(int frames = 20) {
        int n = 0;
        fixtures::RunFramesUntil(*engine, [&] { return ++n > frames; });
    }
};

struct StartOutcome {
    int calls = 0;
    bool ok = false;
    int64_t code = 0;
    std::string message;
};

inline const char* kDefaultsText = R"({"store_tax": 0.7, "purchasers": [
  {"id": 2, "name": "MEANIE", "min_purchase": 0, "min_days": 7},
  {"id": 5, "name": "DOLPHIN", "min_purchase": 10, "min_days": 0}]})";

class OvraWorld : public ::testing::Test {
protected:
    testsupport::ScratchDir dir{"delvmar-ovra-"};
    Backend backend;
    std::shared_ptr<android::RecordingAndroidBridge> bridge = std::make_shared<android::RecordingAndroidBridge>();
    android::ScopedBridge scopedBridge{bridge};
    engine::LogCapture log;
    OVRAConfiguration configuration;
    std::optional<std::string> defaults = std::string(kDefaultsText);
    std::unique_ptr<Session> session;
    ExtraFeatures extraFeatures;

    void SetUp() override {
        configuration.version = "7";
        configuration.apiUrl = backend.server.Url("");
        configuration.apiKey = kApiKey;
        configuration.secretKey = kSecret;
        configuration.filesTagSalt = "test-salt-of-thirty-characters";
        configuration.storeKey = "store-key-1";
        configuration.verboseLogging = true;
        configuration.urlScheme = "delvmar";
        bridge->osRelease = "9";
        bridge->androidId = "dev-1";
        bridge->localeCountry = "RU";
        session = std::make_unique<Session>(dir.path, defaults, extraFeatures);
    }
    void TearDown() override {
        session.reset();
        Korvel::OVRA::Logger::SetVerbose(false);
    }

    // The app quits (the SDK saves) and starts again on the same data folder.
    void Restart() {
        session.reset();
        session = std::make_unique<Session>(dir.path, defaults, extraFeatures);
    }

    // The same, after the SDK's folder has been removed (a fresh install).
    void RestartFresh() {
        session.reset();
        fs::remove_all(OvraDir());
        session = std::make_unique<Session>(dir.path, defaults, extraFeatures);
    }

    StartOutcome Start(const OVRAConfiguration* with = nullptr) {
        auto outcome = std::make_shared<StartOutcome>();
        OVRA::Start(
            with != nullptr ? with : &configuration,
            [outcome] {
                ++outcome->calls;
                outcome->ok = true;
            },
            [outcome](int64_t code, const std::string& message) {
                ++outcome->calls;
                outcome->code = code;
                outcome->message = message;
            });
        EXPECT_TRUE(session->FramesUntil([&] { return outcome->calls > 0; })) << "the start did not end";
        session->Settle(5);
        return *outcome;
    }

    void Pause() { session->engine->SetPaused(true); }
    void Resume() { session->engine->SetPaused(false); }

    fs::path OvraDir() const { return dir.path / "data" / "ovra"; }
    fs::path StateFile() const { return OvraDir() / "state.dic"; }
    // The state file's records as {key: parsed data}.
    Json Records() const {
        Json records = Json::object();
        auto text = engine::ReadFile(StateFile());
        if (!text) return records;
        for (const auto& r : Json::parse(*text)) records[r["key"].get<std::string>()] = Json::parse(r["data"].get<std::string>());
        return records;
    }
    Korvel::OVRA::General::Manager* Manager() const { return Korvel::OVRA::Runtime::Current().Manager().get(); }
};

}  // namespace ovratest
