#include "tests/game/core/loop/LoopFixture.h"

namespace {

using namespace looptest;

class DeepController : public LoopTest {
protected:
    void SetUp() override {
        LoopTest::SetUp();
        Json config = ShippedConfig();
        // Resource rows at 1 and 3 km only; big chests at 2 km only.
        Json row = config["Resource_deep_change"][0];
        row["kilometer"] = 1;
        Json row3 = row;
        row3["kilometer"] = 3;
        config["Resource_deep_change"] = Json::array({row, row3});
        config["Drop"][1]["spawn_km"] = Json::array({2});
        UseConfig(config);
        EventManager::NewKmDeep.Subscribe([this] { events.push_back("km" + Km()); });
        EventManager::DeepResourceChange.Subscribe([this](const std::vector<float>&) { events.push_back("res" + Km()); });
        EventManager::SpawnBigChest.Subscribe([this] { events.push_back("chest" + Km()); });
        MakeLoop();
        Frame();
    }
    std::string Km() const { return std::to_string(depth->actualDeep / 1000); }
    // Moves the depth to about metres in one frame of 0.1 s.
    void DriveTo(double metres) {
        depth->paused = false;
        depth->speed = static_cast<float>((metres - depth->deep) / 0.1);
        Frame();
        depth->speed = 0;
    }
    void Load(double metres) {
        OfflineCalcData ocd;
        ocd.deep = metres;
        depth->SetDeep(ocd);
    }
    std::vector<std::string> events;
};

TEST_F(DeepController, KilometreEventsComeOnceAtTheFirstMetreOfEachKilometre) {
    Load(999.5);
    events.clear();
    struct Step {
        double to;
        std::vector<std::string> raised;
    };
    const Step steps[] = {
        {1000.2, {"km1", "res1"}}, {1500.0, {}},  {1999.0, {}}, {2000.4, {"km2", "chest2"}}, {2000.9, {}},
        {2001.2, {}}, {2999.0, {}}, {3000.5, {"km3", "res3"}}, {3001.3, {}}, {3500.0, {}},
    };
    for (const auto& step : steps) {
        DriveTo(step.to);
        EXPECT_EQ(events, step.raised) << "at " << step.to << " m";
        events.clear();
    }
    EXPECT_DOUBLE_EQ(GameData::deep, depth->deep);
}

TEST_F(DeepController, AFreshLoadRaisesItsKilometreAtOnceThenWaitsForTheNextOne) {
    Load(2500);
    EXPECT_EQ(events, (std::vector<std::string>{"km2", "chest2"}));
    EXPECT_EQ(GameData::deep, 2500.0);  // a save before the next metre keeps the loaded depth
    events.clear();
    DriveTo(2999.5);
    EXPECT_TRUE(events.empty());
    DriveTo(3000.5);
    EXPECT_EQ(events, (std::vector<std::string>{"km3", "res3"}));
    events.clear();
    DriveTo(3001.3);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Cells(), "3001");
}

// A later load (a resume) standing exactly on a kilometre raises it: the big beam the replay
// reached at 2000 m is asked for at once, as the live drill asks for it there.
TEST_F(DeepController, ALaterLoadExactlyOnANewKilometreRaisesIt) {
    Load(1500);
    ASSERT_FALSE(events.empty());
    events.clear();
    Load(2000);
    EXPECT_EQ(events, (std::vector<std::string>{"km2", "chest2"}));
    events.clear();
    Load(2000);  // the same kilometre again: nothing
    DriveTo(2000.6);
    EXPECT_TRUE(events.empty());
}

TEST_F(DeepController, TheCounterGrowsACellForEachNewDigit) {
    Load(9999);
    EXPECT_EQ(Cells(), "9999");
    DriveTo(10000.5);
    ASSERT_EQ(depth->unitList.size(), 5u);
    EXPECT_EQ(Cells(), "10000");
    EXPECT_FLOAT_EQ(depth->unitList[4]->GetGameObject()->LocalPosition().x, -100.0f);

    // A load far deeper than the cells allow adds cells until the text fits.
    Load(1234567);
    ASSERT_EQ(depth->unitList.size(), 7u);
    EXPECT_EQ(Cells(), "1234567");
    EXPECT_FLOAT_EQ(depth->unitList[6]->GetGameObject()->LocalPosition().x, -150.0f);
}

TEST_F(DeepController, ADamagedDepthCountsAsZero) {
    for (double bad : {-5.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        Load(bad);
        EXPECT_EQ(depth->deep, 0.0);
        EXPECT_EQ(Cells(), "0000");
    }
}

}  // namespace
