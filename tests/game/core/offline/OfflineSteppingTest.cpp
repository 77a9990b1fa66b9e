/*
 * Runs the notification calculation twice on one save, with stepping off and on, and demands equal
 * results. Run sets the static switch, builds a new controller, stores the save, calculates and
 * copies the controller's fields into an Outcome; ExpectSame compares the two copies. One test
 * feeds it hand-picked saves, the other seeded random ones, each both as a start-up and as a
 * resume.
 */
#include <fstream>
#include <random>
#include <sstream>

#include "tests/game/core/offline/OfflineFixture.h"

// The notification run takes quiet stretches at once; every field it leaves must equal what the
// second-by-second run leaves, on the same saves.

namespace {

using namespace offlinetest;

Json ShippedConfig() {
    std::ifstream in(std::string(DELVMAR_SOURCE_DIR) + "/assets/defaults/game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// Everything a notification run writes.
struct Outcome {
    // Each time is kept together with its flag, so two runs that agree on a time but not on
    // whether it was calculated still differ.
    double full, newRes, beam;
    bool fullCalc, newResCalc, beamCalc;
    int32_t smallTimer, chest, boost, boxes, location;
    bool bigChest;
    double bigChestDeep;
    std::vector<double> counts;
    // Doubles are compared exactly, without a tolerance, so the stepped run may not even round
    // differently. A field added above takes part at once, but Run has to fill it.
    bool operator==(const Outcome&) const = default;
};

// GoogleTest prints a failed comparison through this operator. With 17 significant digits, two
// unequal doubles never print alike.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    out.precision(17);
    out << "full " << o.full << (o.fullCalc ? "+" : "-") << " res " << o.newRes << (o.newResCalc ? "+" : "-") << " beam "
        << o.beam << (o.beamCalc ? "+" : "-") << " timers " << o.smallTimer << "/" << o.chest << "/" << o.boost << "/"
        << o.boxes << " location " << o.location << " chest " << o.bigChest << "@" << o.bigChestDeep << " counts";
    for (double c : o.counts) out << " " << c;
    return out;
}

class OfflineStepping : public OfflineTest {
protected:
    // The switch is static and outlives the fixture, so it is set back to true for whichever test
    // runs next in the process.
    void TearDown() override {
        OfflineController::stepNotificationRuns = true;
        OfflineTest::TearDown();
    }
    Outcome Run(const SavedGame& game, bool resumed, bool stepped) {
        OfflineController::stepNotificationRuns = stepped;
        auto controller = resumed ? Resume(game, 0) : StartUp(game, 0);
        Save::SaveCreator::setResave(game.Entry());
        controller->CalcTimeFromNotifications();
        const OfflineController& c = *controller;
        // The values are matched to Outcome by position. Neighbours of the same type, such as the
        // timers, could be swapped here without a compile error, and the comparison would still
        // pass because both runs are copied the same way.
        return Outcome{c.nfFullStorTime, c.nfNewResTime, c.nfKingOfBeamTime, c.nfFullStorTimeIsCalc, c.nfNewResTimeIsCalc,
                       c.nfKingOfBeamTimeIsCalc, c.smallBeamSpawnTick, c.chestSpawnTick, c.boostSpawnTick,
                       c.boxesSpawnTick, c.actualLocationNumber, c.bigChestIsSet, c.bigChestSpawnDeep, c.resCounts};
    }
    void ExpectSame(const SavedGame& game, bool resumed, const std::string& label) {
        const Outcome each = Run(game, resumed, false);
        const Outcome stepped = Run(game, resumed, true);
        EXPECT_EQ(stepped, each) << label << (resumed ? " (resumed)" : "");
    }
};

// Saves picked to reach each kind of stretch: long drilling, small-beam cycles, a big beam that
// breaks or is restarted by its gas for ever, a storage that fills, never fills or is full.
TEST_F(OfflineStepping, ChosenSavesGiveTheSameNotificationsAndWorkingFields) {
    struct Case {
        const char* label;
        bool shipped;
        SavedGame game;
    };
    SavedGame base;
    // Keeps small beams out of the way unless a case sets a shorter timer of its own.
    base.smallBeamTimer = 100000;
    // Changes a copy, so no case inherits the settings of another.
    const auto with = [&](auto change) {
        SavedGame g = base;
        change(g);
        return g;
    };
    const std::vector<Case> cases = {
        {"fills after 1800 s", false, with([](SavedGame& g) { g.deep = 1000, g.capacity = 1800; })},
        {"never fills (no ladle)", false, with([](SavedGame& g) { g.ladleLevel.reset(); })},
        {"huge storage", false, with([](SavedGame& g) { g.capacity = 1e15; })},
        {"full at the save", false, with([](SavedGame& g) { g.stored = 2000; })},
        {"small beams every 5 s", false, with([](SavedGame& g) { g.smallBeamTimer = 3, g.capacity = 1e12; })},
        {"slow fractional drill", false, with([](SavedGame& g) { g.drillPerMinute = 7.3, g.smallBeamTimer = 2, g.capacity = 1e9; })},
        {"standing drill", false, with([](SavedGame& g) { g.drillPerMinute = 0, g.capacity = 1e9; })},
        {"big beam standing, gas", false,
         with([](SavedGame& g) { g.bigBeam = true, g.beamHealth = 55.5, g.gasTime = 12.25, g.deep = 1000, g.capacity = 1e13; })},
        {"last location", false, with([](SavedGame& g) { g.location = 2, g.deep = 2500, g.smallBeamTimer = 4, g.capacity = 1e13; })},
        {"shipped, 50 km, small beams", true,
         with([](SavedGame& g) { g.deep = 50000, g.location = 5, g.drillPerMinute = 60, g.smallBeamTimer = 40, g.capacity = 1e15, g.ladleLevel = 5; })},
        {"shipped, fresh game", true, with([](SavedGame& g) { g.drillPerMinute = 60, g.smallBeamTimer = 90, g.capacity = 500; })},
        {"shipped, full and resumed", true,
         with([](SavedGame& g) { g.deep = 20000, g.location = 3, g.drillPerMinute = 95.5, g.stored = 10, g.capacity = 10; })},
    };
    for (const Case& c : cases) {
        Use(c.shipped ? ShippedConfig() : SmallConfig());
        for (bool resumed : {false, true}) ExpectSame(c.game, resumed, c.label);
    }
}

// Random saves over both configurations: depths, speeds, beams, timers and storages of every size.
TEST_F(OfflineStepping, RandomSavesGiveTheSameNotificationsAndWorkingFields) {
    // The fixed seed repeats the same saves on every run with the same standard library. Adding,
    // removing or reordering a draw below changes the saves that follow it.
    std::mt19937 random(20261228);
    const auto pick = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    // Both ends are included, so whole(0, 3) == 0 is true for one draw in four.
    const auto whole = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const Json shipped = ShippedConfig();
    for (int i = 0; i < 60; ++i) {
        const bool useShipped = i % 2 == 1;
        Use(useShipped ? shipped : SmallConfig());
        SavedGame g;
        const int locations = useShipped ? static_cast<int>(shipped["Location"].size()) : 3;
        g.location = whole(0, locations - 1);
        // Depth is drawn independently of the location, so the two need not fit together.
        g.deep = useShipped ? whole(0, 200000) : whole(0, 3000);
        g.drillPerMinute = whole(0, 3) == 0 ? whole(0, 200) : pick(0, 300);
        g.ladleLevel = whole(0, 5) == 0 ? std::optional<int>() : std::optional<int>(whole(1, useShipped ? 10 : 2));
        // Drawing the exponent gives every order of magnitude the same chance: 3 makes 1000, 12
        // makes 1e12. A plain draw up to 1e15 would hardly ever give a small storage.
        g.capacity = std::pow(10.0, pick(0, 15));
        // About one save in seven starts between half and twice its capacity: with 1000 units,
        // from 500 up to 2000, so both part-filled and overfull storages occur.
        g.stored = whole(0, 6) == 0 ? g.capacity * pick(0.5, 2) : 0;
        g.bigBeam = whole(0, 3) == 0;
        // A small beam is drawn only when no big beam stands, so a save never has both.
        g.smallBeam = !g.bigBeam && whole(0, 3) == 0;
        g.beamHealth = whole(0, 1) == 0 ? whole(0, 400) : pick(0, 400);
        g.gasTime = whole(0, 1) == 0 ? whole(0, 60) : pick(0, 60);
        // The ranges begin below zero to cover timers that have already run out at the save.
        g.smallBeamTimer = whole(-5, 150);
        g.chestTimer = whole(-2, 200), g.boxTimer = whole(-2, 200), g.boosterTimer = whole(-2, 200);
        g.bigChest = whole(0, 1) == 0;
        const std::string label = "random save " + std::to_string(i);
        for (bool resumed : {false, true}) ExpectSame(g, resumed, label);
    }
}

}  // namespace
