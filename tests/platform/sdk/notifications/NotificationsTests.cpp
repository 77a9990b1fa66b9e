/*
 * Checks two notification managers behind one interface: a fake that delivers when told to, and a
 * desktop one that keeps its lists in a JSON file. Time is passed in as a function returning a
 * fixed second, so a second manager on the same folder with a later clock plays the next start of
 * the app. There, entries that have come due move from the scheduled list to the shown one. Unless
 * writes are deferred, changes reach the file at once; the tests look at it through a fresh
 * manager, not through the memory of the one under test. Damaged or linked files are planted
 * before a manager is constructed, since it loads in its constructor.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/sdk/notifications/Notifications.h"

namespace sdk::notifications {
namespace {

namespace fs = std::filesystem;

// Tests use small plain numbers, because what counts is how a delivery time compares with the
// clock given to the manager.
Seconds At(int64_t s) { return Seconds(std::chrono::seconds(s)); }

// Builds a notification but does not schedule it. Without a delivery time it is shown as soon as
// it is scheduled.
std::shared_ptr<GameNotification> Make(INotificationsManager& manager, const std::string& title,
                                       std::optional<int64_t> delivery) {
    auto n = manager.CreateNotification();
    n->SetTitle(title);
    n->SetBody(title + " body");
    n->SetSmallIcon("icon_0s");
    if (delivery) n->SetDeliveryTime(At(*delivery));
    return n;
}

TEST(MemoryNotifications, ScheduleAssignsIdsAndClearsEmptyBothLists) {
    FakeNotificationsManager manager;
    manager.Initialize(OperatingMode::QueueClearAndReschedule, true);
    auto full = Make(manager, "Full", 1000);
    manager.ScheduleNotification(full);
    manager.ScheduleNotification(Make(manager, "Beam", 2000));
    manager.ScheduleNotification(Make(manager, "Now", std::nullopt));
    // A null notification is ignored; the counts below would otherwise be off by one.
    manager.ScheduleNotification(nullptr);
    EXPECT_TRUE(full->Scheduled());
    EXPECT_EQ(full->Id(), 1);
    // Full and Beam have delivery times and wait, with ids 1 and 2 in the order of scheduling. Now
    // has none and went straight to the shown list.
    ASSERT_EQ(manager.ScheduledNotifications().size(), 2u);
    EXPECT_EQ(manager.ScheduledNotifications()[1].Id(), 2);
    EXPECT_EQ(manager.ShownNotifications().size(), 1u);

    // At 1500 the notification for 1000 is due and the one for 2000 is not, so one moves over: 1
    // scheduled, 2 shown.
    manager.DeliverDue(At(1500));
    EXPECT_EQ(manager.ScheduledNotifications().size(), 1u);
    EXPECT_EQ(manager.ShownNotifications().size(), 2u);

    manager.CancelAllNotifications();
    manager.DismissAllNotifications();
    EXPECT_TRUE(manager.ScheduledNotifications().empty());
    EXPECT_TRUE(manager.ShownNotifications().empty());
    EXPECT_EQ(manager.Mode(), OperatingMode::QueueClearAndReschedule);
    // Neither Initialize nor DismissAllNotifications counts as a cancel.
    EXPECT_EQ(manager.cancelAllCalls, 1);
}

// Gives each test an absent folder to start from. The process id keeps test processes running at
// the same time apart, while tests within one process share the path and rely on the removal
// before and after. A test that plants files itself must create the folder first.
class DesktopNotificationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("delvmar_notif_" + std::to_string(getpid()));
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The returned function holds its own copy of the second, so it can outlive this call inside a
    // manager.
    std::function<Seconds()> Clock(int64_t s) {
        return [s] { return At(s); };
    }
    fs::path dir_;
};

TEST_F(DesktopNotificationsTest, KeptInAFileAndListedAtTheNextStart) {
    {
        DesktopNotificationsManager manager(dir_, Clock(100));
        manager.ScheduleNotification(Make(manager, "Storage full", 500));
        manager.ScheduleNotification(Make(manager, "Big beam", 5000));
    }
    // Capturing has to start before the manager exists, because the constructor writes the lines
    // checked below.
    engine::LogCapture log;
    // At second 1000 the entry for 500 is overdue and becomes shown. The one for 5000 stays
    // scheduled, and the log gives the remaining 5000 - 1000 = 4000 s. Ids 1 and 2 survive the
    // restart.
    DesktopNotificationsManager nextRun(dir_, Clock(1000));
    ASSERT_EQ(nextRun.ShownNotifications().size(), 1u);
    EXPECT_EQ(nextRun.ShownNotifications()[0].Title(), "Storage full");
    EXPECT_EQ(nextRun.ShownNotifications()[0].SmallIconName(), "icon_0s");
    ASSERT_EQ(nextRun.ScheduledNotifications().size(), 1u);
    EXPECT_EQ(nextRun.ScheduledNotifications()[0].DeliveryTime(), At(5000));
    EXPECT_TRUE(log.Contains("Local notification shown: #1 \"Storage full\""));
    EXPECT_TRUE(log.Contains("Local notification scheduled in 4000 s: #2 \"Big beam\""));

    // Back in the foreground: cancel and dismiss leave nothing for the run after.
    nextRun.CancelAllNotifications();
    nextRun.DismissAllNotifications();
    // Opened while nextRun is still alive, so the cancel and dismiss must already be in the file
    // and cannot depend on its destructor.
    DesktopNotificationsManager third(dir_, Clock(2000));
    EXPECT_TRUE(third.ScheduledNotifications().empty());
    EXPECT_TRUE(third.ShownNotifications().empty());
    EXPECT_FALSE(fs::exists(dir_ / "notifications.json.tmp"));
}

// A save replaces every notification: with writes deferred the file is written once, by Flush,
// or when the manager goes; nothing pending is lost.
TEST_F(DesktopNotificationsTest, DeferredWritesWaitForFlushOrTheEnd) {
    // Counts what the file holds by loading it into a separate manager. Its clock stands at 0, so
    // no entry is due and moves out of the scheduled list.
    const auto scheduledInFile = [this] {
        DesktopNotificationsManager reader(dir_, Clock(0));
        return reader.ScheduledNotifications().size();
    };
    {
        DesktopNotificationsManager manager(dir_, Clock(100));
        manager.SetWritesDeferred(true);
        manager.ScheduleNotification(Make(manager, "Storage full", 500));
        EXPECT_FALSE(fs::exists(manager.File()));
        manager.Flush();
        EXPECT_EQ(scheduledInFile(), 1u);
        manager.CancelAllNotifications();
        manager.ScheduleNotification(Make(manager, "Big beam", 5000));
        manager.ScheduleNotification(Make(manager, "New resource", 6000));
        EXPECT_EQ(scheduledInFile(), 1u);  // still the flushed one
    }
    EXPECT_EQ(scheduledInFile(), 2u);  // written when the manager went
    DesktopNotificationsManager manager(dir_, Clock(100));
    manager.SetWritesDeferred(true);
    manager.CancelAllNotifications();
    manager.SetWritesDeferred(false);  // writes what is pending
    EXPECT_EQ(scheduledInFile(), 0u);
}

// Every save replaces the schedule, mostly with the same one: the file is written when its text
// changes or when the file no longer holds what was written (deleted, damaged, replaced).
TEST_F(DesktopNotificationsTest, TheSameScheduleIsNotWrittenAgainUnlessTheFileLostIt) {
    // One manager runs through all the cases, and each case starts from the state the one before
    // it left. Their order is therefore part of the test.
    DesktopNotificationsManager manager(dir_, Clock(100));
    manager.SetWritesDeferred(true);
    // Acts like a save of the game: drops the schedule, builds it anew and flushes once.
    const auto save = [&](int64_t fullAt) {
        manager.CancelAllNotifications();
        manager.ScheduleNotification(Make(manager, "Storage full", fullAt));
        manager.ScheduleNotification(Make(manager, "Big beam", 5000));
        manager.Flush();
    };
    const auto text = [&] {
        std::ifstream in(manager.File(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    save(500);
    const std::string first = text();
    ASSERT_NE(first.find("Storage full"), std::string::npos);
    // The cancel and the two schedule calls led to a single write.
    EXPECT_EQ(manager.FileWrites(), 1u);

    // What happens to the file before the save, the delivery time saved next, and whether that
    // save must write.
    struct Case {
        const char* what;
        std::function<void()> between;
        int64_t fullAt;
        bool written;
    };
    const std::vector<Case> cases = {
        {"the same schedule", [] {}, 500, false},
        {"another delivery time", [] {}, 600, true},
        {"the same again", [] {}, 600, false},
        {"the file deleted", [&] { fs::remove(manager.File()); }, 600, true},
        {"the file damaged", [&] { std::ofstream(manager.File(), std::ios::trunc) << "{\"scheduled\": ["; }, 600, true},
        {"the file replaced by an older one",
         [&] {
             // The older text is valid JSON but holds 500 where the manager last wrote 600. The
             // file must therefore be compared with what was written, not just checked for being
             // readable.
             std::ofstream(dir_ / "old.json") << first;
             fs::rename(dir_ / "old.json", manager.File());
         },
         600, true},
        {"the same after the repair", [] {}, 600, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.between();
        const uint64_t writes = manager.FileWrites();
        save(c.fullAt);
        EXPECT_EQ(manager.FileWrites() - writes, c.written ? 1u : 0u);
        // Written or skipped, the file must hold the current schedule after each save.
        DesktopNotificationsManager reader(dir_, Clock(0));
        ASSERT_EQ(reader.ScheduledNotifications().size(), 2u);
        EXPECT_EQ(reader.ScheduledNotifications()[0].DeliveryTime(), At(c.fullAt));
    }
}

TEST_F(DesktopNotificationsTest, DamagedFileStartsEmptyWithAWarning) {
    fs::create_directories(dir_);
    // The closing bracket of the list is missing, so the text as a whole is not JSON and even the
    // usable entry with id 3 is dropped.
    std::ofstream(dir_ / DesktopNotificationsManager::kFileName) << "{\"scheduled\": [{\"id\": \"x\"}, 7, {\"id\": 3, \"delivery\": 9}";
    engine::LogCapture log;
    DesktopNotificationsManager manager(dir_, Clock(0));
    EXPECT_TRUE(manager.ScheduledNotifications().empty());
    EXPECT_TRUE(log.Contains("is damaged"));

    // Now the text is well formed and entries are judged one by one: a text id, a bare number and
    // an entry without a delivery time are skipped, and id 3 remains.
    std::ofstream(dir_ / DesktopNotificationsManager::kFileName)
        << "{\"scheduled\": [{\"id\": \"x\"}, 7, {\"id\": 3, \"delivery\": 9}, {\"id\": 4}]}";
    DesktopNotificationsManager partly(dir_, Clock(0));
    ASSERT_EQ(partly.ScheduledNotifications().size(), 1u);
    EXPECT_EQ(partly.ScheduledNotifications()[0].Id(), 3);
}

TEST_F(DesktopNotificationsTest, ADeeplyNestedFileOrALinkInItsPlaceStartsEmptyAndIsNeverFollowed) {
    fs::create_directories(dir_);
    const fs::path file = dir_ / DesktopNotificationsManager::kFileName;
    const fs::path victim = dir_ / "victim";
    // A valid schedule, so a manager that followed the link would list an entry for second 9000
    // instead of starting empty.
    std::ofstream(victim) << R"({"scheduled": [{"id": 3, "delivery": 9000}], "shown": []})";
    fs::permissions(victim, fs::perms(0644), fs::perm_options::replace);
    const std::string victimText = R"({"scheduled": [{"id": 3, "delivery": 9000}], "shown": []})";
    for (bool link : {false, true}) {
        SCOPED_TRACE(link);
        // Removes the file or link left by the round before; on the first round there is nothing
        // to remove, which is not an error.
        fs::remove(file);
        if (link) {
            fs::create_symlink(victim, file);
        } else {
            // The brackets balance, so this is correct JSON and is refused for its depth alone.
            std::ofstream(file) << R"({"scheduled": )" << std::string(100000, '[') << std::string(100000, ']') << "}";
        }
        engine::LogCapture log;
        DesktopNotificationsManager manager(dir_, Clock(0));
        EXPECT_TRUE(manager.ScheduledNotifications().empty());
        EXPECT_TRUE(log.Contains(link ? "moved aside" : "is damaged"));
        // Writes are not deferred here, so this call replaces what was planted with a regular file
        // that only the owner can read and write.
        manager.ScheduleNotification(Make(manager, "Storage full", 500));
        EXPECT_FALSE(fs::is_symlink(file));
        // fs::status follows links, so this says something about the file itself only because the
        // line before ruled out a link.
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    }
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), victimText);
    EXPECT_EQ(fs::status(victim).permissions(), fs::perms(0644));
}

}  // namespace
}  // namespace sdk::notifications
