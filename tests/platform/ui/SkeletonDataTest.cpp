/*
 * Follows skeleton data from JSON text to a playing picture. The reader turns text into skeletons
 * with sorted parts and reports problems, the poser places those parts for an animation and a
 * time, the loader fills a shared library from a file, and the picture component looks its data up
 * there by name. Because of that, the library must be filled before a picture is initialized.
 * Damaged input is expected to cost as little as possible: one bad skeleton does not take the
 * others with it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/SkeletonData.h"
#include "platform/ui/SkeletonPicture.h"

namespace {

// The parts are listed out of draw order on purpose, with the fan first at order 2. The pipe has
// no motion, and the second skeleton has an empty part list, which is allowed.
const char* kGood = R"({"skeletons": {
  "engine": {"size": [90, 60], "parts": [
    {"sprite": "fan", "at": [20, 10], "size": [20, 20], "order": 2, "motion": {"Work": {"pulse": 0.5, "period": 2}}},
    {"sprite": "body", "size": [80, 50], "motion": {"Work": {"bob": [0, 4], "period": 1, "phase": 0.25}}},
    {"sprite": "pipe", "at": [-30, 0], "size": [10, 40]}
  ]},
  "plain": {"size": [10, 10], "parts": []}
}})";

TEST(SkeletonData, AGoodFileGivesEachSkeletonItsPartsInDrawOrder) {
    std::vector<std::string> problems;
    const auto read = ui::ReadSkeletons(kGood, &problems);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    ASSERT_EQ(read.size(), 2u);
    const ui::SkeletonData& engine = read[0];
    EXPECT_EQ(engine.name, "engine");
    EXPECT_EQ(engine.size.x, 90.0f);
    ASSERT_EQ(engine.parts.size(), 3u);
    // Order 0 (the default) before 2; equal orders keep the file's order.
    EXPECT_EQ(engine.parts[0].sprite->name, "body");
    EXPECT_EQ(engine.parts[1].sprite->name, "pipe");
    EXPECT_EQ(engine.parts[2].sprite->name, "fan");
    EXPECT_EQ(engine.parts[1].at.x, -30.0f);
    EXPECT_EQ(read[1].parts.size(), 0u);
}

TEST(SkeletonData, PartsMoveOnlyInTheAnimationThatGivesThemAMotion) {
    const auto read = ui::ReadSkeletons(kGood, nullptr);
    ASSERT_FALSE(read.empty());
    // The body's y is 4 * sin(2 pi * (t / 1 + 0.25)), so it starts at its top of 4 and is back at
    // 0 after 0.25 s. The fan's size is 20 * (1 + 0.5 * sin(2 pi * t / 2)): at 0.25 s that is 20 *
    // 1.3536 = 27.07, at 0.5 s 30 and at 1.5 s 10. The time of 3600.5 s checks that the pose keeps
    // its precision as time grows.
    struct Case {
        const char* animation;
        float time;
        float bodyY;    // the body bobs 4 up and down, a quarter turn ahead
        float fanSize;  // the fan pulses by half its size every 2 s
    } cases[] = {
        {"Work", 0.0f, 4.0f, 20.0f},
        {"Work", 0.25f, 0.0f, 27.07f},
        {"Work", 0.5f, -4.0f, 30.0f},
        {"Work", 1.5f, -4.0f, 10.0f},
        {"Work", 3600.5f, -4.0f, 30.0f},  // an hour in: the same pose
        {"Idle", 0.5f, 0.0f, 20.0f},      // no motion: at rest
        {"", 0.5f, 0.0f, 20.0f},
    };
    for (const auto& c : cases) {
        std::vector<ui::SkeletonPose> poses;
        // Poses come in the order of the sorted parts: 0 is the body, 1 the pipe and 2 the fan.
        ui::PoseSkeleton(read[0], c.animation, c.time, poses);
        ASSERT_EQ(poses.size(), 3u);
        EXPECT_NEAR(poses[0].at.y, c.bodyY, 0.01f) << c.animation << " " << c.time;
        EXPECT_NEAR(poses[2].size.x, c.fanSize, 0.01f) << c.animation << " " << c.time;
        EXPECT_NEAR(poses[1].at.x, -30.0f, 1e-4f);  // the pipe never moves
    }
}

TEST(SkeletonData, ADamagedSkeletonIsLeftOutByNameAndTheOthersKept) {
    // Each entry breaks one rule of the format. The problem is just a piece of the expected
    // message, so the rest of the wording may change. The numeric cases mark the limits: a period
    // of 0, a pulse above 1 and a place of 1e30 are refused.
    struct Case {
        const char* what;
        const char* skeleton;
        const char* problem;
    } cases[] = {
        {"no size", R"({"parts": []})", "size is missing"},
        {"negative size", R"({"size": [-1, 4], "parts": []})", "size must be two numbers"},
        {"no parts", R"({"size": [1, 1]})", "parts must be a list"},
        {"part not an object", R"({"size": [1, 1], "parts": [3]})", "a part must be an object"},
        {"part without sprite", R"({"size": [1, 1], "parts": [{"size": [1, 1]}]})", "sprite must be a name"},
        {"part without size", R"({"size": [1, 1], "parts": [{"sprite": "a"}]})", "size is missing"},
        {"size of one number", R"({"size": [1], "parts": []})", "size must be two numbers"},
        {"text for a number", R"({"size": [1, 1], "parts": [{"sprite": "a", "size": [1, 1], "order": "2"}]})", "order must be"},
        {"period of 0", R"({"size": [1, 1], "parts": [{"sprite": "a", "size": [1, 1], "motion": {"W": {"period": 0}}}]})",
         "period must be"},
        {"pulse above 1", R"({"size": [1, 1], "parts": [{"sprite": "a", "size": [1, 1], "motion": {"W": {"pulse": 2}}}]})",
         "pulse must be"},
        {"huge place", R"({"size": [1, 1], "parts": [{"sprite": "a", "size": [1, 1], "at": [1e30, 0]}]})", "at must be"},
        {"motion a list", R"({"size": [1, 1], "parts": [{"sprite": "a", "size": [1, 1], "motion": []}]})", "motion must be"},
    };
    for (const auto& c : cases) {
        // The bad skeleton stands before the good one, so the reader has to carry on after a
        // failure to reach the second.
        const std::string text = std::string(R"({"skeletons": {"bad": )") + c.skeleton + R"(, "good": {"size": [2, 2], "parts": []}}})";
        std::vector<std::string> problems;
        const auto read = ui::ReadSkeletons(text, &problems);
        ASSERT_EQ(read.size(), 1u) << c.what;
        EXPECT_EQ(read[0].name, "good") << c.what;
        // Exactly one problem per damaged skeleton, naming it, so that someone reading the log can
        // find the entry in the file.
        ASSERT_EQ(problems.size(), 1u) << c.what;
        EXPECT_NE(problems[0].find("skeleton \"bad\""), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << c.what << ": " << problems[0];
    }
    // Here the document as a whole is unusable, either because it is not JSON or because it has no
    // skeletons object. Both give an empty result and a single problem, with no exception.
    for (const char* text : {"", "{", "[]", R"({"skeletons": []})", R"({"other": {}})", "null"}) {
        std::vector<std::string> problems;
        EXPECT_TRUE(ui::ReadSkeletons(text, &problems).empty()) << text;
        EXPECT_EQ(problems.size(), 1u) << text;
    }
}

// Gives each test an engine and a directory for its files, made before the test and removed with
// its contents afterwards. The process id in the directory's name keeps test processes that run at
// the same time apart.
struct SkeletonFiles : ::testing::Test {
    engine::Engine engine;
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("skeletons_" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& text) {
        const auto path = dir / name;
        // The unnamed stream is closed at the end of this statement, so the text is written out
        // before the caller gets the path.
        std::ofstream(path) << text;
        return path.string();
    }
};

TEST_F(SkeletonFiles, AFileFillsTheLibraryWithItsSpritesFromTheAtlas) {
    auto body = std::make_shared<ui::Sprite>();
    body->name = "body";
    body->rect = {0, 0, 8, 8};
    // The lookup stands in for an atlas that knows only the body. The count returned is of
    // skeletons, not parts: engine and plain.
    const size_t added = ui::LoadSkeletonFile(Write("good.json", kGood), [&](const std::string& name) {
        return name == "body" ? body : nullptr;
    });
    EXPECT_EQ(added, 2u);
    EXPECT_TRUE(ui::SkeletonLibrary::Loaded());
    const auto engineData = ui::SkeletonLibrary::Find("engine");
    ASSERT_TRUE(engineData);
    // Compares pointers: the part must hold the sprite the lookup returned in place of the
    // name-only one made by the reader.
    EXPECT_EQ(engineData->parts[0].sprite, body);
    // A sprite the atlas lacks keeps its name: the part shows nothing.
    EXPECT_EQ(engineData->parts[1].sprite->name, "pipe");
    EXPECT_EQ(engineData->parts[1].sprite->picture, nullptr);
    EXPECT_FALSE(ui::SkeletonLibrary::Find("missing"));
}

TEST_F(SkeletonFiles, AMissingOrDamagedFileLogsAnErrorAndLoadsNothing) {
    struct Case {
        const char* what;
        std::string path;
        const char* line;
    } cases[] = {
        {"missing", (dir / "none.json").string(), "cannot be read"},
        {"damaged", Write("damaged.json", R"({"skeletons": {"a": {"size": [1, 1], "parts": [)"), "not JSON"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that the count of one line covers this load alone.
        engine::LogCapture log;
        EXPECT_EQ(ui::LoadSkeletonFile(c.path, nullptr), 0u) << c.what;
        ASSERT_EQ(log.Lines().size(), 1u) << c.what;
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error) << c.what;
        EXPECT_TRUE(log.Contains(c.line)) << c.what;
        EXPECT_TRUE(log.Contains(c.path)) << c.what;
    }
}

TEST_F(SkeletonFiles, APictureFindsItsDataAtInitializeAndPlaysItsAnimation) {
    ui::SkeletonLibrary::Add(ui::ReadSkeletons(kGood, nullptr));
    auto* picture = engine::GameObject::Create("picture")->AddComponent<ui::SkeletonPicture>();
    picture->startingAnimation = "Work";
    picture->timeScale = 2.0f;
    picture->skeletonDataName = "engine";
    // Setting the name does not look anything up; that is left to Initialize.
    EXPECT_EQ(picture->Data(), nullptr);  // nothing new before it is built again
    picture->Clear();
    picture->Initialize(true);
    ASSERT_NE(picture->Data(), nullptr);
    EXPECT_EQ(picture->Data()->name, "engine");
    // 30 frames of 1/60 s at a time scale of 2 make 1 s of animation. The tolerance of 0.02 is
    // less than one frame's step of 0.033, so a frame too many or too few fails.
    for (int i = 0; i < 30; ++i) engine.Tick(1.0 / 60.0);
    EXPECT_NEAR(picture->AnimationTime(), 1.0f, 0.02f);
    // Building again starts the animation from 0, even with the same data.
    picture->Initialize(true);
    EXPECT_EQ(picture->AnimationTime(), 0.0f);

    // A name the loaded data lacks is an error, and the picture shows nothing.
    engine::LogCapture log;
    picture->skeletonDataName = "nameless";
    picture->Initialize(true);
    EXPECT_EQ(picture->Data(), nullptr);
    // A picture without data still counts as valid after Initialize, so IsValid does not tell
    // whether there is anything to show; Data does.
    EXPECT_TRUE(picture->IsValid());
    EXPECT_TRUE(log.Contains("no skeleton data \"nameless\""));
}

}  // namespace
