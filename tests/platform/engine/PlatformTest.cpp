/*
 * Exercises the services around the engine: saved preferences, file reading, device identity, text
 * assets, folders, screen, random numbers, time and scenes. The preference tests write raw files
 * under the test's folder, or change values, and then restart the engine so that it has to read
 * its state back from disk. Stopping the engine before planting a file keeps its shutdown from
 * writing over that file. The time and frame tests pass explicit step lengths to Frames, so their
 * expected values can be worked out exactly.
 */
#include <gmock/gmock.h>

#include <fstream>

#include "EngineFixture.h"
#include "platform/engine/Application.h"
#include "platform/engine/Device.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Prefs.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"

using engine::GameObject;
using engine::PlayerPrefs;
using engine::Ref;
using engine::SceneManager;

namespace {

// The stream is a temporary, so the file is flushed and closed at the end of the statement and
// ready for the next reader. Binary mode keeps the bytes as given.
void WriteRaw(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

using Platform = EngineTest;

TEST_F(Platform, PreferencesSurviveARestartWithTheirTypes) {
    PlayerPrefs::SetInt("coins", 12);
    PlayerPrefs::SetFloat("volume", 0.5f);
    // A float without a fraction is the delicate case: after the restart it must still be a float
    // and not turn into the integer 2.
    PlayerPrefs::SetFloat("whole", 2.0f);
    PlayerPrefs::SetString("plrId", "p-1");
    PlayerPrefs::SetString("gone", "x");
    PlayerPrefs::DeleteKey("gone");
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 12);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("volume"), 0.5f);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("whole"), 2.0f);
    EXPECT_EQ(PlayerPrefs::GetString("plrId"), "p-1");
    EXPECT_FALSE(PlayerPrefs::HasKey("gone"));
    // One type per key: another type reads as the default.
    EXPECT_EQ(PlayerPrefs::GetInt("plrId", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("coins", "d"), "d");
    EXPECT_EQ(PlayerPrefs::GetInt("whole", -1), -1);
}

TEST_F(Platform, ChangesAreWrittenAtFrameEndWithoutAStagingFileLeft) {
    PlayerPrefs::SetString("sch", "1");
    auto file = dir_ / "data" / "prefs.json";
    // Setting a value changes memory only; the file appears when the frame ends.
    EXPECT_FALSE(std::filesystem::exists(file));
    Frames(1);
    EXPECT_EQ(engine::ReadFile(file).value_or(""), R"({"sch":"1"})");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "prefs.json.tmp"));
}

// A file is read whole, whatever its size and bytes; what is not a regular file reads as nothing.
TEST_F(Platform, ReadFileReadsWholeFilesOfAnySizeAndRefusesWhatIsNoFile) {
    // 307207 bytes, not a multiple of any power of two above 1, so a reader that works in blocks
    // ends on a partial one.
    std::string binary(300 * 1024 + 7, '\0');
    // Yields the values 0 to 250, zero bytes included, in a pattern that repeats after 251 bytes.
    // As 251 is prime, a lost or swapped block of a power-of-two size shifts the pattern and shows
    // up.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 131) % 251);
    const std::pair<const char*, std::string> files[] = {{"empty", ""}, {"one", "x"}, {"large.bin", binary}};
    for (const auto& [name, bytes] : files) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        const auto read = engine::ReadFile(dir_ / name);
        ASSERT_TRUE(read.has_value()) << name;
        EXPECT_TRUE(*read == bytes) << name << ": " << read->size() << " bytes";
    }
    EXPECT_FALSE(engine::ReadFile(dir_ / "missing").has_value());
    EXPECT_FALSE(engine::ReadFile(dir_).has_value());
    // Opening a pipe for reading normally blocks until a writer appears, so ReadFile has to turn
    // it down without waiting.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(engine::ReadFile(dir_ / "pipe").has_value());
}

TEST_F(Platform, HalfWrittenPreferencesAreNeverReadBack) {
    PlayerPrefs::SetInt("coins", 5);
    // Stopping the engine writes coins = 5 to disk, the good file that must win below.
    engine_.reset();
    auto data = dir_ / "data";
    // A write cut short leaves only the staging file; the last good file wins.
    WriteRaw(data / "prefs.json.tmp", R"({"coins":99,"sch)");
    Start();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 5);
    EXPECT_FALSE(std::filesystem::exists(data / "prefs.json.tmp"));
    engine_.reset();

    // A damaged main file is set aside, not parsed halfway and not lost.
    WriteRaw(data / "prefs.json", R"({"coins":7,"sch":"ab)");
    // Set up before Start, because the damaged file is met while the engine starts.
    engine::LogCapture log;
    Start();
    EXPECT_FALSE(PlayerPrefs::HasKey("coins"));
    EXPECT_TRUE(log.Contains("does not parse"));
    EXPECT_TRUE(std::filesystem::exists(data / "prefs.json.corrupt"));
    // After the damaged file is set aside, preferences must work again and survive another
    // restart.
    PlayerPrefs::SetInt("coins", 1);
    EXPECT_TRUE(PlayerPrefs::Save());
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("coins"), 1);
}

TEST_F(Platform, OutOfRangeOrNonFiniteValuesDoNotCorruptTypes) {
    WriteRaw(dir_ / "data" / "prefs.json", R"({"big":4294967296,"neg":-5})");
    Restart();
    // 4294967296 is 2^32 and doesn't fit an int; cut to 32 bits it would read as 0. The default 3
    // shows that it is treated as no int at all.
    EXPECT_EQ(PlayerPrefs::GetInt("big", 3), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("neg"), -5);
    engine::LogCapture log;
    // JSON has no form for NaN, so the value is refused and the key is never created.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(PlayerPrefs::HasKey("nan"));
    PlayerPrefs::SetString("bad", std::string("\xff\xfe", 2));  // not UTF-8: still written
    EXPECT_TRUE(PlayerPrefs::Save());
}

TEST_F(Platform, DeviceIdentifierIsStablePerDataFolder) {
    std::string id = engine::Device::UniqueIdentifier();
    EXPECT_THAT(id, ::testing::MatchesRegex("[0-9a-f]{32}"));
    Restart();
    EXPECT_EQ(engine::Device::UniqueIdentifier(), id);
    engine_.reset();
    auto o = Options();
    o.dataDir = dir_ / "other";
    engine_ = std::make_unique<engine::Engine>(o);
    // Same machine, other folder, other identifier: it belongs to the data folder and not to the
    // hardware.
    EXPECT_NE(engine::Device::UniqueIdentifier(), id);
}

TEST_F(Platform, TextAssetsLoadByNameAndUnsafeNamesAreRefused) {
    WriteRaw(dir_ / "assets" / "config" / "core_defaults.json", "{}");
    // This file really exists outside the assets folder, so a name that climbed out would return
    // its text instead of failing just because nothing is there.
    WriteRaw(dir_ / "secret.txt", "no");
    EXPECT_EQ(engine::Resources::LoadText("config/core_defaults.json"), "{}");
    // A name without its extension finds the .json file as well.
    EXPECT_EQ(engine::Resources::LoadText("config/core_defaults"), "{}");
    EXPECT_FALSE(engine::Resources::LoadText("config/missing"));
    engine::LogCapture log;
    for (const char* bad : {"../secret.txt", "config/../../secret", "/etc/passwd", ""})
        EXPECT_FALSE(engine::Resources::LoadText(bad)) << bad;
    // All four names are logged as refused, the empty one included; a merely missing file is a
    // different outcome and was asked for before the capture began.
    EXPECT_EQ(log.Count("refused"), 4u);
}

TEST_F(Platform, FoldersAndScreenAndApplicationFacts) {
    EXPECT_EQ(engine::Paths::DataDir(), dir_ / "data");
    EXPECT_EQ(engine::Paths::CacheDir(), dir_ / "data" / "cache");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data" / "cache"));
    EXPECT_EQ(engine::Paths::AssetsDir(), dir_ / "assets");

    engine::Screen::SetSize(720, 1280);
    // Until a safe area is set, it is the whole screen.
    EXPECT_EQ(engine::Screen::SafeArea(), (engine::Rect{0, 0, 720, 1280}));
    engine::Screen::SetSafeArea({0, 40, 720, 1200});
    engine::Screen::SetSystemMemoryMB(2048);
    EXPECT_EQ(engine::Screen::SafeArea().y, 40);
    EXPECT_EQ(engine::Screen::SystemMemoryMB(), 2048);

    engine::Application::SetTargetFrameRate(30);
    EXPECT_DOUBLE_EQ(engine_->FrameStep(), 1.0 / 30.0);
    engine::Application::OpenURL("market://details?id=x");
    EXPECT_THAT(engine::Application::OpenedUrls(), ::testing::ElementsAre("market://details?id=x"));
    EXPECT_FALSE(engine_->QuitRequested());
    // Only raises a request that the engine reports; the engine itself goes on running.
    engine::Application::Quit();
    EXPECT_TRUE(engine_->QuitRequested());
}

TEST_F(Platform, RandomIsSeedableAndRangesHoldTheirBounds) {
    engine::Random::Seed(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(engine::Random::Range(0, 10));
    engine::Random::Seed(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(engine::Random::Range(0, 10), first[static_cast<size_t>(i)]);
    // An empty range gives its lower bound, and so does a reversed one.
    EXPECT_EQ(engine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine::Random::Range(5, 3), 5);
    for (int i = 0; i < 1000; ++i) {
        int v = engine::Random::Range(-2, 2);
        // The upper bound is excluded for integers but allowed for floats.
        EXPECT_TRUE(v >= -2 && v < 2);
        float f = engine::Random::Range(1.0f, 2.0f);
        EXPECT_TRUE(f >= 1.0f && f <= 2.0f);
    }
    // The width of this range is 4294967295, more than an int can hold, so it can't be computed as
    // a plain int difference.
    int extreme = engine::Random::Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(extreme, INT32_MAX);
}

// A seed from the system replaces the one before it and differs from start to start: a source
// that failed (the old seed kept) or gave no bytes (always the same seed) repeats a sequence.
TEST_F(Platform, RandomFromEntropyReplacesTheSeedWithADifferentOneEachTime) {
    // Seeds through the given callable and draws four 64-bit values; comparing all four makes an
    // accidental match between different seeds practically impossible.
    const auto firstOf = [](auto seed) {
        seed();
        std::vector<uint64_t> values;
        for (int i = 0; i < 4; ++i) values.push_back(engine::Random::Next64());
        return values;
    };
    const auto fixed = firstOf([] { engine::Random::Seed(7); });
    const auto fromZero = firstOf([] { engine::Random::Seed(0); });
    const auto a = firstOf([] {
        engine::Random::Seed(7);
        engine::Random::SeedFromEntropy();
    });
    const auto b = firstOf([] {
        engine::Random::Seed(7);
        engine::Random::SeedFromEntropy();
    });
    EXPECT_NE(a, fixed);
    EXPECT_NE(a, fromZero);
    EXPECT_NE(a, b);
}

TEST_F(Platform, FrameTimeAndHooksRunInFrameOrder) {
    std::vector<std::string> order;
    for (auto phase : {engine::FramePhase::Network, engine::FramePhase::Input, engine::FramePhase::Tweens,
                       engine::FramePhase::EndOfFrame})
        engine_->AddFrameHook(phase, [&order, phase] { order.push_back(std::to_string(static_cast<int>(phase))); });
    // Declared first so that the lambda can capture it by reference; the assignment fills in the
    // real id before the first frame runs the hook.
    int self = 0;
    self = engine_->AddFrameHook(engine::FramePhase::Update, [&] {
        order.push_back("once");
        engine_->RemoveFrameHook(self);
    });
    Frames(1, 0.1);
    Frames(1, 0.2);
    // The hooks log the enum value of their phase, so rising digits show the frame order, with
    // Update between 0 and 4. In the second frame "once" is missing: the hook removed itself while
    // running, without disturbing the phases after it.
    EXPECT_THAT(order, ::testing::ElementsAre("0", "once", "4", "5", "7", "0", "4", "5", "7"));
    EXPECT_EQ(engine::Time::FrameCount(), 2);
    EXPECT_NEAR(engine::Time::Seconds(), 0.3, 1e-12);
    // Starts at 0.1 and moves a fifth of the way to 0.2, which gives 0.12.
    EXPECT_NEAR(engine::Time::SmoothDeltaTime(), 0.12, 1e-12);
    EXPECT_NEAR(engine::Time::RealtimeSinceStartup(), 0.0, 1e-12);  // injected clock not advanced
}

// Records what Time answers inside each step.
struct StepClock : engine::Component {
    std::vector<std::string> seen;
    bool changeFixedStep = false;
    void FixedUpdate() override {
        seen.push_back("fixed " + std::to_string(engine::Time::DeltaTime()));
        if (changeFixedStep) {
            // Cleared before the change, so the step is altered a single time.
            changeFixedStep = false;
            engine::Time::SetFixedDeltaTime(0.05);
            seen.push_back("fixed after set " + std::to_string(engine::Time::DeltaTime()));
        }
    }
    void Update() override {
        seen.push_back("update " + std::to_string(engine::Time::DeltaTime()) + " frame " +
                       std::to_string(engine::Time::FrameCount()));
    }
};

TEST_F(Platform, DeltaTimeFollowsTheStepTheScaleAndTheEnginesLife) {
    auto* clock = GameObject::Create("clock")->AddComponent<StepClock>();
    engine::Time::SetFixedDeltaTime(0.02);
    clock->changeFixedStep = true;
    Frames(1, 0.04);  // two fixed steps due; the first changes the step at once
    engine::Time::SetTimeScale(0.5);
    EXPECT_DOUBLE_EQ(engine::Time::DeltaTime(), 0.04);  // the scale takes effect with the next frame
    Frames(1, 0.1);
    // The first fixed step uses up 0.02 of 0.04, and the 0.02 left is less than the new step of
    // 0.05, so no second one runs. The next frame adds 0.1 * 0.5 = 0.05, making 0.07, enough for
    // one step of 0.05.
    EXPECT_THAT(clock->seen, ::testing::ElementsAre("fixed 0.020000", "fixed after set 0.050000", "update 0.040000 frame 1",
                                                    "fixed 0.050000", "update 0.050000 frame 2"));
    EXPECT_DOUBLE_EQ(engine::Time::DeltaTime(), 0.05);
    EXPECT_EQ(engine::Time::FrameCount(), 2);
    engine_.reset();
    // Without an engine Time answers 0 instead of keeping the last frame's values.
    EXPECT_EQ(engine::Time::DeltaTime(), 0.0);
    EXPECT_EQ(engine::Time::FrameCount(), 0);
    Start();
    EXPECT_EQ(engine::Time::DeltaTime(), 0.0);
    Frames(1, 0.1);
    EXPECT_DOUBLE_EQ(engine::Time::DeltaTime(), 0.1);
    EXPECT_EQ(engine::Time::FrameCount(), 1);
}

TEST_F(Platform, ScenesLoadAdditivelyAndPersistentObjectsSurvive) {
    Ref<GameObject> root = GameObject::Create("root");
    engine::DontDestroyOnLoad(root.Get());
    SceneManager::RegisterScene("Cave", [](engine::Scene&) { GameObject::Create("cave"); });
    SceneManager::RegisterScene("Shop", [](engine::Scene&) { GameObject::Create("shop"); });
    // Made before any load, so it belongs to what the first single load replaces.
    Ref<GameObject> untitled = GameObject::Create("untitled");

    ASSERT_TRUE(SceneManager::LoadScene("Cave"));
    // Found without a frame in between: the scene's builder runs inside LoadScene, while the old
    // objects leave with the next frame.
    Ref<GameObject> cave = GameObject::Find("cave");
    ASSERT_TRUE(SceneManager::LoadScene("Shop", engine::LoadSceneMode::Additive));
    EXPECT_EQ(SceneManager::ActiveScene()->Name(), "Cave");
    Frames(1);
    EXPECT_FALSE(untitled);  // a single load replaces the scenes loaded before
    EXPECT_TRUE(cave);
    EXPECT_NE(GameObject::Find("shop"), nullptr);
    EXPECT_EQ(SceneManager::LoadedScenes().size(), 2u);

    ASSERT_TRUE(SceneManager::LoadScene("Cave"));
    Frames(1);
    // The reference follows the old object, not the name: it is empty although the reloaded scene
    // has a new "cave".
    EXPECT_FALSE(cave);
    EXPECT_EQ(GameObject::Find("shop"), nullptr);
    EXPECT_NE(GameObject::Find("cave"), nullptr);
    EXPECT_TRUE(root);

    engine::LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    EXPECT_TRUE(log.Contains("Nowhere"));
}

}  // namespace

namespace {

// A module's per-engine state: hooks itself into the frame and goes away with its engine.
struct Pump {
    // The hook captures this, so the object must stay at the same address for as long as the hook
    // can run.
    explicit Pump(engine::Engine& e) : hook(e.AddFrameHook(engine::FramePhase::Network, [this] { ++pumps; })) {}
    int hook;
    int pumps = 0;
};

TEST_F(Platform, ServicesLivePerEngine) {
    auto& pump = engine_->Service<Pump>();
    EXPECT_EQ(&engine::Engine::Current().Service<Pump>(), &pump);
    Frames(2);
    EXPECT_EQ(pump.pumps, 2);
    Restart();
    // Asks without creating; the call to Service on the next line then builds a fresh Pump that
    // counts from 0.
    EXPECT_FALSE(engine_->HasService<Pump>());
    EXPECT_EQ(engine_->Service<Pump>().pumps, 0);
}

}  // namespace
