/*
 * Drives a pull-to-refresh controller with pointer presses and content offsets set by hand, one
 * list being attached before each test body starts. A press has to come before PullTo for the pull
 * to count; PullTo then moves the content and runs a frame, in which the controller updates the
 * loader's readiness or starts a refresh. The tests read the outcome from the loader image's
 * alpha, the controller's state and a counter fed by the refresh event. A refresh goes on until
 * FinishRefresh is called, and its loader still needs frames after that to finish its animation.
 */
#include <gtest/gtest.h>

#include "clans/widgets/PullToRefresh.h"
#include "clans/widgets/WidgetTemplates.h"
#include "platform/tween/Tween.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"

namespace {

using namespace Clans::UI;
using Refresh = PullToRefresh::RefreshState;

class PullToRefreshTest : public widgetstest::WidgetsTest {
protected:
    struct List {
        ui::ScrollView view;
        CirclePullToRefreshLoader* loader;
    };
    List MakeList(const char* name, Vector2 at) {
        List list{ui::CreateScrollView(name, root, {600, 800}, {600, 800}), nullptr};
        list.view.scroll->GetComponent<ui::RectTransform>()->SetAnchoredPosition(at);
        list.view.scroll->horizontal = false;
        // The content stays where the test puts it, as under a finger.
        list.view.scroll->movementType = ui::ScrollRect::MovementType::Unrestricted;
        list.loader = WidgetTemplates::AddCirclePullToRefreshLoader(list.view.scroll);
        return list;
    }
    // The counter is hooked up and the loader is on the list before SetScroll hands the list over,
    // and one frame passes before the test body begins.
    void SetUp() override {
        a = MakeList("a", {-250, 0});
        pull = WidgetTemplates::AddPullToRefresh(ui::CreateRect("owner", root)->GetGameObject());
        pull->OnRefreshStarted().AddListener([this] { ++refreshes; });
        pull->SetScroll(a.view.scroll);
        Run(1);
    }
    // Writes the offset straight to the content instead of dragging the pointer, then runs one
    // frame of 0.05 s so that the controller sees the new position. Whether the pull counts
    // depends on an earlier Press.
    void PullTo(const List& list, float y) {
        list.view.content->SetAnchoredPosition({0, y});
        Run(1);
    }
    float Readiness(const List& list) const { return list.loader->loaderImage->Alpha(); }
    void Press(const List& list) { driver.Press(driver.CenterOf(list.view.scroll->GetGameObject())); }
    void Release(const List& list) { driver.Release(driver.CenterOf(list.view.scroll->GetGameObject())); }

    List a{};
    PullToRefresh* pull = nullptr;
    int refreshes = 0;
};

TEST_F(PullToRefreshTest, APullWithTheFingerDownShowsReadinessAndStartsOneRefresh) {
    PullTo(a, 90);  // the list's own movement, no finger: nothing
    EXPECT_EQ(refreshes, 0);
    EXPECT_FLOAT_EQ(Readiness(a), 0.0f);

    Press(a);
    EXPECT_TRUE(pull->Pressed());
    // The expected values lie on a straight ramp from 37.5 to 75: (56.25 - 37.5) / 37.5 = 0.5 and
    // (70 - 37.5) / 37.5 = 13/15. At 37.5 the loader is still invisible, and at 75 the refresh
    // starts.
    for (auto [y, ready] : {std::pair{37.5f, 0.0f}, std::pair{56.25f, 0.5f}, std::pair{70.0f, 13.0f / 15.0f}}) {
        PullTo(a, y);
        EXPECT_NEAR(Readiness(a), ready, 1e-5f) << y;
    }
    EXPECT_EQ(refreshes, 0);
    PullTo(a, 75);
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(pull->OnRefresh());
    EXPECT_TRUE(a.loader->loader->IsWork());
    EXPECT_FALSE(a.view.scroll->Enabled());  // held where it was pulled
    // Pulling further during a refresh must not raise the event a second time.
    PullTo(a, 120);
    EXPECT_EQ(refreshes, 1);
}

TEST_F(PullToRefreshTest, ARefreshFinishedUnderTheFingerWaitsForTheFingerToLift) {
    Press(a);
    PullTo(a, 80);
    ASSERT_EQ(refreshes, 1);
    // With the finger still down the state goes to Refreshed, not Default, which is what keeps the
    // same press from starting another refresh.
    pull->FinishRefresh();
    EXPECT_EQ(pull->State(), Refresh::Refreshed);
    pull->FinishRefresh();  // none running: nothing
    EXPECT_EQ(pull->State(), Refresh::Refreshed);
    // 24 frames are 1.2 s: 0.6 s for the loader to finish its show, then 0.6 s for the hide queued
    // behind it.
    Run(24);  // the loader ends its show and hides; the list is let go and springs back
    EXPECT_FALSE(a.loader->loader->IsWork());
    EXPECT_TRUE(a.view.scroll->Enabled());
    Run(5);
    EXPECT_EQ(a.view.content->AnchoredPosition(), (Vector2{0, 0}));
    PullTo(a, 80);
    EXPECT_EQ(refreshes, 1);  // still the same press

    // Lifting the finger is what takes the state from Refreshed to Default, so the next press can
    // refresh again.
    Release(a);
    EXPECT_EQ(pull->State(), Refresh::Default);
    EXPECT_FLOAT_EQ(Readiness(a), 0.0f);
    Press(a);
    PullTo(a, 40);
    PullTo(a, 80);
    EXPECT_EQ(refreshes, 2);
    Release(a);
    pull->FinishRefresh();  // lifted: straight back to idle
    EXPECT_EQ(pull->State(), Refresh::Default);
}

TEST_F(PullToRefreshTest, ALetGoPullClearsItsReadinessAtOnce) {
    Press(a);
    PullTo(a, 60);
    // An offset of 60 gives (60 - 37.5) / 37.5 = 0.6, so there is something to clear, yet it stays
    // short of the 75 that would start a refresh.
    EXPECT_GT(Readiness(a), 0.0f);
    Release(a);
    EXPECT_FLOAT_EQ(Readiness(a), 0.0f);
    EXPECT_EQ(refreshes, 0);
}

TEST_F(PullToRefreshTest, SwitchingTheListDuringARefreshHidesTheOldLoaderAndKeepsTheRefresh) {
    List b = MakeList("b", {250, 0});
    Press(a);
    PullTo(a, 80);
    ASSERT_TRUE(pull->OnRefresh());
    ASSERT_NE(a.view.scroll->GetComponent<PullToRefreshHandler>(), nullptr);
    pull->SetScroll(b.view.scroll);
    EXPECT_TRUE(pull->OnRefresh());
    // The refresh state has to hold straight after the switch, while the exchange of the handlers
    // is checked only once a frame has run.
    Run(1);
    EXPECT_EQ(a.view.scroll->GetComponent<PullToRefreshHandler>(), nullptr);
    EXPECT_NE(b.view.scroll->GetComponent<PullToRefreshHandler>(), nullptr);
    Run(24);
    EXPECT_FALSE(a.loader->loader->IsWork());  // hidden, and the old list let go
    EXPECT_TRUE(a.view.scroll->Enabled());
    EXPECT_TRUE(pull->OnRefresh());
    pull->FinishRefresh();
    // The finger is still down on the old list, yet the state goes straight to Default: a press is
    // not carried over to the new list, so there is no lift to wait for.
    EXPECT_EQ(pull->State(), Refresh::Default);

    // The finger that went down on the old list does not count on the new one.
    PullTo(b, 90);
    EXPECT_EQ(refreshes, 1);
    // The new list pulls; the old one is no longer followed.
    Release(a);
    Press(a);
    PullTo(a, 90);
    EXPECT_EQ(refreshes, 1);
    Release(a);
    Press(b);
    PullTo(b, 100);
    EXPECT_EQ(refreshes, 2);

    // Null is a valid list here: it detaches the controller and takes the handler off the last
    // one.
    pull->SetScroll(nullptr);
    Run(1);
    EXPECT_EQ(b.view.scroll->GetComponent<PullToRefreshHandler>(), nullptr);
}

TEST_F(PullToRefreshTest, AReloadOffsetOfZeroGivesNoReadinessAndStillRefreshes) {
    // The ramp has no length at offset zero, so a plain ratio would divide by zero. Readiness is
    // expected to stay 0, while a pull of 10 is already past the offset and refreshes.
    pull->reloadOffset = 0;
    Press(a);
    PullTo(a, 10);
    EXPECT_FLOAT_EQ(Readiness(a), 0.0f);
    EXPECT_EQ(refreshes, 1);
}

}  // namespace
