/*
 * Checks the order in which pause, resume and quit notifications reach their listeners, and what
 * adding and removing them returns. A single Listener type plays all three roles and writes into a
 * shared trace, so calls to different objects can be compared as one sequence. ManualRoot lets the
 * tests send each notification by hand.
 */
#include <gtest/gtest.h>

#include "tests/framework/FrameworkFakes.h"

namespace {

struct Listener : IAppPauseListener, IAppResumeListener, IAppQuitListener {
    Listener(int p, std::vector<std::string>& t, std::string n) : priority(p), trace(t), name(std::move(n)) {}
    int Priority() const override { return priority; }
    void OnAppPaused() override { trace.push_back("pause " + name); }
    void OnAppResumed() override { trace.push_back("resume " + name); }
    void OnAppQuit() override { trace.push_back("quit " + name); }
    int priority;
    std::vector<std::string>& trace;
    std::string name;
};

TEST(AppEvents, ListenersAreCalledInAscendingPriorityWhateverTheOrderTheyCameIn) {
    std::vector<std::string> trace;
    fakes::ManualRoot root;
    // By priority the order is clock (-10), game (0), ads (3), while the pause list is filled as
    // game, ads, clock.
    Listener game(0, trace, "game"), clock(-10, trace, "clock"), ads(3, trace, "ads");
    EXPECT_TRUE(root.AddAppPauseListener(&game));
    EXPECT_TRUE(root.AddAppPauseListener(&ads));
    EXPECT_TRUE(root.AddAppPauseListener(&clock));
    // The three lists are independent: game is not added here, so it gets no resume call.
    EXPECT_TRUE(root.AddAppResumeListener(&ads));
    EXPECT_TRUE(root.AddAppResumeListener(&clock));
    EXPECT_TRUE(root.AddAppQuitListener(&ads));
    EXPECT_TRUE(root.AddAppQuitListener(&game));
    root.NotifyPause();
    root.NotifyResume();
    root.NotifyQuit();
    EXPECT_EQ(trace, (std::vector<std::string>{"pause clock", "pause game", "pause ads", "resume clock", "resume ads",
                                               "quit game", "quit ads"}));
}

TEST(AppEvents, DuplicatesAndNullAreRefusedAndRemovalReportsMembership) {
    std::vector<std::string> trace;
    fakes::ManualRoot root;
    Listener one(1, trace, "one");
    EXPECT_TRUE(root.AddAppPauseListener(&one));
    EXPECT_FALSE(root.AddAppPauseListener(&one));
    EXPECT_FALSE(root.AddAppPauseListener(nullptr));
    root.NotifyPause();
    // The refused second add left a single entry, so one pause gives one call.
    EXPECT_EQ(trace.size(), 1u);
    EXPECT_TRUE(root.RemoveAppPauseListener(&one));
    EXPECT_FALSE(root.RemoveAppPauseListener(&one));
    root.NotifyPause();
    EXPECT_EQ(trace.size(), 1u);
}

TEST(AppEvents, AListenerAddedDuringAWalkIsCalledAtItsEnd) {
    std::vector<std::string> trace;
    fakes::ManualRoot root;
    Listener late(-50, trace, "late");
    struct Adder : Listener {
        using Listener::Listener;
        fakes::ManualRoot* root = nullptr;
        Listener* other = nullptr;
        void OnAppPaused() override {
            Listener::OnAppPaused();
            // Changes the list while the root is still walking it, which must not disturb the
            // walk.
            root->AddAppPauseListener(other);
        }
    } adder(0, trace, "adder");
    adder.root = &root;
    adder.other = &late;
    root.AddAppPauseListener(&adder);
    root.NotifyPause();
    // With priority -50 "late" would normally go first. Added during the walk, it is still called
    // in the same pause, but last.
    EXPECT_EQ(trace, (std::vector<std::string>{"pause adder", "pause late"}));
}

}  // namespace
