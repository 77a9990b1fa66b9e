/*
 * Builds the mining loop from the shipped settings and checks how a fresh game starts, what the
 * loop writes into a save, and how the settings reader treats bad input. The fixture loads the
 * shipped configuration and counts cold starts. The first test then builds the pieces, runs frames
 * and raises the save event. The other two tests need no loop: they call the settings readers
 * directly and look at the values, the log and the list of problems.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/core/events/EventManager.h"
#include "game/core/loop/DeepController.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "game/core/save/GameSave.h"
#include "game/core/storage/StorageController.h"
#include "game/scene/MiningLoop.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

const std::filesystem::path kSource(DELVMAR_SOURCE_DIR);

class MiningLoopScene : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::ifstream in(kSource / "assets" / "defaults" / "game_config.json");
        std::stringstream text;
        text << in.rdbuf();
        LocalizeAndConfigPas::SetConfigurationFile(text.str());
        // Subscribed before a test builds the loop, so a cold start raised while building or in
        // the first frame is counted too.
        EventManager::ColdStart.Subscribe([this] { ++coldStarts; });
    }
    int coldStarts = 0;
};

TEST_F(MiningLoopScene, AFreshGameStartsPausedAndSavesTheLoopsList) {
    const MiningLoopPieces pieces = BuildMiningLoop(ReadMainSceneSettings(kSource / "assets" / "settings" / "main_scene.json"), {});
    ASSERT_NE(pieces.game, nullptr);
    EXPECT_EQ(pieces.depth->unitList.size(), 4u);
    EXPECT_FLOAT_EQ(pieces.depth->newUnitPos, 25.0f);
    EXPECT_FLOAT_EQ(pieces.power->chargePerTapMultiplier, 1.1f);
    Frames(2, 0.1);
    EXPECT_TRUE(pieces.game->GetPauseState());
    EXPECT_EQ(coldStarts, 1);

    EventManager::SaveGameEvent();
    Json lists = Json::object();
    // The save is an array of objects, one per saver, each read by its first key. Gathering them
    // under those keys lets the checks below look lists up by name, whatever order the savers ran
    // in.
    for (const auto& list : Save::SaveCreator::save()["save"]) lists[list.begin().key()] = list.begin().value();
    EXPECT_TRUE(lists.contains("GC"));
    // The locations, beams and shop are the world's pieces: the loop alone saves none of theirs.
    for (const char* key : {"LC", "BSC", "SHP"}) EXPECT_FALSE(lists.contains(key)) << key;
    EXPECT_EQ(lists["GC"], Json::parse(R"([{"dd": 0.0}, {"sc": false}, {"mc": false}, {"fnu": true}, {"fsss": false}])"));
}

TEST_F(MiningLoopScene, AMissingValuesFileGivesTheDefaultsWithAWarning) {
    engine::LogCapture log;
    const auto missing = ReadMainSceneSettings(kSource / "no_such_file.json");
    EXPECT_EQ(missing.digitCells, 4);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_EQ(log.Lines().back().level, engine::LogLevel::Warning);
}

TEST_F(MiningLoopScene, ValuesOutOfRangeKeepTheirDefaults) {
    struct Case {
        const char* text;
        int cells;
        float multiplier;
        size_t problems;
    };
    // The defaults are 4 cells and a multiplier of 1.1. A refused value falls back alone and adds
    // one problem, so 0 cells with a multiplier of -1 gives both defaults and 2 problems. The
    // number 1e300 is far beyond an int, and a root that is an array or breaks off counts as a
    // single problem.
    const Case cases[] = {
        {R"({"deepController": {"digitCells": 6}, "powerController": {"chargePerTapMultiplier": 1.5}})", 6, 1.5f, 0},
        {R"({"deepController": {"digitCells": 0}, "powerController": {"chargePerTapMultiplier": -1}})", 4, 1.1f, 2},
        {R"({"deepController": {"digitCells": "7"}, "powerController": 3})", 4, 1.1f, 2},
        {R"({"deepController": {"digitCells": 1e300}})", 4, 1.1f, 1},
        {R"([1, 2])", 4, 1.1f, 1},
        {R"({"deepController": )", 4, 1.1f, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        const auto s = MainSceneSettings::Read(c.text, &problems);
        EXPECT_EQ(s.digitCells, c.cells) << c.text;
        EXPECT_FLOAT_EQ(s.chargePerTapMultiplier, c.multiplier) << c.text;
        EXPECT_EQ(problems.size(), c.problems) << c.text;
    }
}

}  // namespace
