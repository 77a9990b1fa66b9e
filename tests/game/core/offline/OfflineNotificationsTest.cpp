/*
 * Checks which notifications a save leads to and after how many seconds each is due. The fixture
 * installs a recording fake as the current notification service and prepares a save whose delays
 * can be worked out by hand. Tests build a controller with zero seconds to replay, pass a save
 * through Saved and read the recorded calls while that controller is still in scope.
 */
#include "tests/game/core/offline/OfflineFixture.h"

#include "game/core/offline/GameNotifications.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Log.h"

namespace {

using namespace offlinetest;

class FakeNotifications : public IGameNotifications {
public:
    struct Call {
        std::string title, body;
        double seconds;
    };
    // Emptying the list leaves in it just the calls made since the last clear, while the count
    // goes on.
    void ClearAllNotif() override {
        ++clears;
        scheduled.clear();
    }
    void SetNotification(const std::string& title, const std::string& body, double seconds) override {
        scheduled.push_back({title, body, seconds});
    }
    void EnableNotification(bool) override {}
    // Gives -1 when nothing with that title is scheduled, so a test can expect -1 for a notice
    // that must be absent.
    double DelayOf(const std::string& title) const {
        for (const auto& c : scheduled)
            if (c.title == title) return c.seconds;
        return -1;
    }
    int clears = 0;
    std::vector<Call> scheduled;
};

class OfflineNotifications : public OfflineTest {
protected:
    void SetUp() override {
        OfflineTest::SetUp();
        // From 1 km: the big beam at 10 km, reached after 900 s at 10 m/s; one unit a second.
        UseWithSecondResourceAt(50);
        GameNotifications::SetCurrent(&fake);
        game.deep = 1000;
        // At one unit a second 1800 units take 1800 s, twice the time to the beam. The small-beam
        // timer runs out long after both.
        game.capacity = 1800;
        game.smallBeamTimer = 100000;
    }
    // Starts from a fresh small configuration, so a second call replaces the kilometre set by the
    // first.
    void UseWithSecondResourceAt(int km) {
        Json config = SmallConfig();
        config["Location"][1]["start_km"] = 10;
        config["Location"][2]["start_km"] = 20;
        config["Resources"][1]["open_deep_km"] = km;
        config["Resource_deep_change"][0]["2"] = 0;
        Use(config);
    }
    // A save assembled: the notifications are scheduled anew.
    void Saved(const SavedGame& saved) {
        // The event carries no save, so the entry has to be stored before it is raised.
        Save::SaveCreator::setResave(saved.Entry());
        EventManager::SetNotificationsEvent();
    }
    std::vector<std::string> PushLines() const {
        std::vector<std::string> lines;
        for (const auto& line : log.Lines())
            if (line.text.rfind("NOTIFICATION.", 0) == 0) lines.push_back(line.text);
        return lines;
    }
    FakeNotifications fake;
    SavedGame game;
    engine::LogCapture log;
};

TEST_F(OfflineNotifications, AFullStorageAndABigBeamAhead) {
    auto controller = StartUp(game, 0);
    Saved(game);
    EXPECT_EQ(fake.clears, 1);
    ASSERT_EQ(fake.scheduled.size(), 2u);
    EXPECT_EQ(fake.DelayOf("NOTIF_FULL_TITLE"), 1800.0);
    EXPECT_EQ(fake.scheduled[0].body, "NOTIF_FULL_BODY");
    // Counted up to the beam, not on through the drilling after it broke.
    EXPECT_EQ(fake.DelayOf("NOTIF_BEAM_TITLE"), 900.0);
    EXPECT_EQ(PushLines(), (std::vector<std::string>{"NOTIFICATION. FULL STORAGE - PUSH", "NOTIFICATION. BEAM - PUSH"}));
    // The notification run leaves the resume's flag alone.
    EXPECT_FALSE(controller->isReload);
}

TEST_F(OfflineNotifications, ANewResourceIsAnnouncedUnlessItIsDueInTheFirstSecond) {
    struct Case {
        int openKm;
        double delay;  // -1: none
    };
    // From 1000 m to 5 km is 4000 m, 400 s at 10 m/s, and the expected delay is one second more. A
    // resource at 1 km opens at the saved depth itself.
    for (const Case c : {Case{5, 401}, Case{1, -1}}) {
        UseWithSecondResourceAt(c.openKm);
        auto controller = StartUp(game, 0);
        Saved(game);
        EXPECT_EQ(fake.DelayOf("NOTIF_RES_TITLE"), c.delay) << c.openKm;
        EXPECT_EQ(fake.scheduled.size(), c.delay > 0 ? 3u : 2u) << c.openKm;
    }
}

TEST_F(OfflineNotifications, AStorageThatNeverFillsGetsNoFullStorageNotice) {
    game.ladleLevel.reset();
    auto controller = StartUp(game, 0);
    Saved(game);
    EXPECT_EQ(fake.DelayOf("NOTIF_FULL_TITLE"), -1.0);
    EXPECT_EQ(fake.DelayOf("NOTIF_BEAM_TITLE"), 900.0);
    // The working field holds a time even here, so the field alone doesn't tell whether a notice
    // was scheduled.
    EXPECT_EQ(controller->nfFullStorTime, 600000.0);
}

TEST_F(OfflineNotifications, DuringAnAdvertOrAPurchaseTheEarlierOnesStay) {
    auto controller = StartUp(game, 0);
    Saved(game);
    for (bool* flag : {&GameData::AdvertiseLoad, &GameData::BuyLoad}) {
        *flag = true;
        Saved(game);
        EXPECT_EQ(fake.clears, 1);
        EXPECT_EQ(fake.scheduled.size(), 2u);
        *flag = false;
    }
}

TEST_F(OfflineNotifications, AStorageFullAtTheSaveCancelsAllAndSchedulesNone) {
    SavedGame full = game;
    full.stored = 1800;
    for (bool resumed : {false, true}) {
        auto controller = resumed ? Resume(game, 0) : StartUp(game, 0);
        Saved(game);
        ASSERT_EQ(fake.scheduled.size(), 2u);
        // One fake serves both passes, so the check compares with the count taken just before the
        // full save.
        const int clears = fake.clears;
        Saved(full);
        EXPECT_EQ(fake.clears, clears + 1) << resumed;
        EXPECT_TRUE(fake.scheduled.empty()) << resumed;
    }
}

}  // namespace
