#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "clans/screens/chat/FeedController.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"
#include "tests/clans/screens/chat/ChatTestSupport.h"

namespace {

using namespace chattest;
using Clans::UI::Message;

class FeedControllerTest : public ChatHarness {
protected:
    // Opens the landing of a member and waits for the first reload to end.
    FeedController& OpenFeed(int64_t lastEntry = 0, int role = 1) {
        ScriptMember(role, lastEntry);
        LandingClanPanel& panel = Open();
        panel_ = &panel;
        FeedController& feed = Feed(panel);
        EXPECT_TRUE(Settled(feed));
        return feed;
    }
    LandingClanPanel* panel_ = nullptr;
};

TEST_F(FeedControllerTest, AReloadAsksForPagesUntilTenViewsOrAnEmptyPageWithTheLoaderHeld) {
    // Page 1: 4 messages and 3 items without a view; page 2: 4 messages; page 3: 5 messages.
    Json first = Messages(4, 100, "p2", 5000);
    for (int type : {301, 308, 316}) first.push_back(ItemJson(90 + type % 10, type, "p2", 4000));
    SetPage(1, first);
    SetPage(2, Messages(4, 80, "p3", 3000));
    SetPage(3, Messages(5, 70, "p2", 2000));
    ScriptMember(1);
    LandingClanPanel& panel = Open();
    FeedController& feed = Feed(panel);
    ASSERT_TRUE(RunUntil([&] { return PageRequestCount() >= 2; }));
    // The loader stays while the chain runs.
    EXPECT_TRUE(feed.OnPageLoading());
    EXPECT_GE(panel.loader->RequestersCount(), 1u);
    ASSERT_TRUE(Settled(feed, 3));
    EXPECT_EQ(PageRequests(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(feed.MessageRows(), 13u);
    EXPECT_EQ(feed.Page(), 3);
    EXPECT_FALSE(feed.PagesEnded());
    EXPECT_EQ(panel.loader->RequestersCount(), 0u);
    EXPECT_TRUE(feed.IsFeedShowed());
    // Newest at the bottom: the content lists the oldest first.
    const auto ids = PlacedIds(feed);
    ASSERT_EQ(ids.size(), 13u);
    EXPECT_EQ(ids.front(), 66);
    EXPECT_EQ(ids.back(), 100);
    // The pool was emptied after the page.
    EXPECT_EQ(feed.Storage()->IdleCount(), 0u);
}

TEST_F(FeedControllerTest, AnEmptyPageInAReloadChainShowsWhatWasPlaced) {
    SetPage(1, Messages(3, 30, "p2", 5000));
    FeedController& feed = OpenFeed();
    ASSERT_TRUE(Settled(feed, 2));
    EXPECT_EQ(PageRequests(), (std::vector<int>{1, 2}));
    EXPECT_EQ(feed.MessageRows(), 3u);
    EXPECT_TRUE(feed.PagesEnded());
    EXPECT_TRUE(feed.IsFeedShowed());
    EXPECT_TRUE(feed.feedContainer->ActiveSelf());
}

TEST_F(FeedControllerTest, AnEmptyFirstPageShowsThePlaceholderAndEndsPaging) {
    FeedController& feed = OpenFeed();
    EXPECT_EQ(PageRequests(), (std::vector<int>{1}));
    EXPECT_TRUE(feed.emptyFeedCap->ActiveSelf());
    EXPECT_FALSE(feed.feedContainer->ActiveSelf());
    EXPECT_FALSE(feed.IsFeedShowed());
    EXPECT_EQ(feed.ActiveScroll(), feed.emptyFeedScroll.Get());
    EXPECT_TRUE(feed.PagesEnded());
    EXPECT_FALSE(feed.CanLoadNextPage());
    // Scrolling the placeholder asks for nothing.
    feed.OnScroll({0, 1});
    Frames(4);
    EXPECT_EQ(PageRequestCount(), 1u);
}

TEST_F(FeedControllerTest, ViewlessItemsCountForGroupingAndTheDividerOnly) {
    // The last-seen item (id 7) is a view-less save-place entry under two newer messages.
    Json page = Messages(2, 9, "p2", 5000);
    page.push_back(ItemJson(7, 301, "p2", 4990));
    for (const auto& item : Messages(10, 6, "p3", 4000)) page.push_back(item);
    SetPage(1, page);
    FeedController& feed = OpenFeed(/*lastEntry=*/7);
    EXPECT_EQ(PageRequests(), (std::vector<int>{1}));
    EXPECT_EQ(feed.MessageRows(), 12u);
    // Groups: the two messages of p2, the save-place entry (a non-message splits), the ten of p3.
    ASSERT_EQ(feed.FeedGroups().size(), 3u);
    EXPECT_EQ(feed.FeedGroups()[1].feedItems.size(), 1u);
    // The divider sits where the last-seen item is: the newer views below it, the older above.
    ASSERT_TRUE(feed.newMessagesDivider->GetGameObject()->ActiveSelf());
    const int divider = ChildIndex(feed, feed.newMessagesDivider->GetGameObject());
    EXPECT_EQ(ChildIndex(feed, ViewOf(feed, 8)->GetGameObject()), divider + 1);
    EXPECT_EQ(ChildIndex(feed, ViewOf(feed, 6)->GetGameObject()), divider - 1);
}

TEST_F(FeedControllerTest, TheDividerNeedsANewerViewOfTheSamePlacement) {
    struct Case {
        const char* name;
        int64_t lastSeen;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"the newest item was seen", 20, false},
        {"an item under newer ones was seen", 15, true},
        {"nothing of the page was seen", 99, false},
    };
    SetPage(1, Messages(11, 20, "p2", 5000));
    FeedController& feed = OpenFeed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.Respond("clan-user/main-info", {{"last_entry", c.lastSeen}, {"unread", 0}});
        // The stored last-seen id follows each validation; the reload copies it.
        const size_t before = PageRequestCount();
        bool validated = false;
        core->Validate([&] { validated = true; }, nullptr);
        ASSERT_TRUE(RunUntil([&] { return validated; }));
        feed.ReloadFeed(false, true, false);
        ASSERT_TRUE(Settled(feed, before + 1));
        EXPECT_EQ(feed.newMessagesDivider->GetGameObject()->ActiveSelf(), c.shown);
        if (c.shown) {
            const int divider = ChildIndex(feed, feed.newMessagesDivider->GetGameObject());
            EXPECT_EQ(ChildIndex(feed, ViewOf(feed, 16)->GetGameObject()), divider + 1);
        }
    }
}

TEST_F(FeedControllerTest, AnOwnNewerItemMovesTheDividerUnderIt) {
    // Last seen 10; the player's own message 14 counts as seen, so the divider sits under it.
    Json page = Messages(2, 16, "p2", 5000);
    page.push_back(ItemJson(14, 311, "p1", 4990, {{"message", "mine"}}));
    for (const auto& item : Messages(10, 13, "p3", 4000)) page.push_back(item);
    SetPage(1, page);
    FeedController& feed = OpenFeed(/*lastEntry=*/10);
    EXPECT_EQ(feed.LocalLastFeedItemId(), 14);
    const int divider = ChildIndex(feed, feed.newMessagesDivider->GetGameObject());
    ASSERT_GE(divider, 0);
    EXPECT_EQ(ChildIndex(feed, ViewOf(feed, 14)->GetGameObject()), divider - 1);
    EXPECT_EQ(ChildIndex(feed, ViewOf(feed, 15)->GetGameObject()), divider + 1);
    EXPECT_TRUE(ViewOf(feed, 14)->IsPlayerMessage());
    EXPECT_FALSE(ViewOf(feed, 16)->IsPlayerMessage());
}

TEST_F(FeedControllerTest, AGroupAcrossPagesKeepsOneHead) {
    // Page 1 ends with messages of p2 that page 2 continues.
    Json first = Messages(4, 100, "p3", 5000);
    for (const auto& item : Messages(8, 90, "p2", 4000)) first.push_back(item);
    SetPage(1, first);
    SetPage(2, Messages(3, 82, "p2", 3992));
    FeedController& feed = OpenFeed();
    ASSERT_EQ(feed.MessageRows(), 12u);
    EXPECT_TRUE(ViewOf(feed, 83)->IsGroupHead());
    feed.LoadNextFeedPage();
    ASSERT_TRUE(Settled(feed, 2));
    ASSERT_EQ(feed.MessageRows(), 15u);
    int heads = 0;
    for (int64_t id = 80; id <= 90; ++id) heads += ViewOf(feed, id)->IsGroupHead() ? 1 : 0;
    EXPECT_EQ(heads, 1);
    EXPECT_TRUE(ViewOf(feed, 80)->IsGroupHead());
    EXPECT_FALSE(ViewOf(feed, 83)->IsGroupHead());
    EXPECT_TRUE(ViewOf(feed, 97)->IsGroupHead());
}

TEST_F(FeedControllerTest, ScrollingNearTheTopAsksForOnePage) {
    SetPage(1, Messages(12, 100, "p2", 5000));
    SetPage(2, Messages(12, 80, "p2", 1000));
    FeedController& feed = OpenFeed();
    ASSERT_EQ(PageRequestCount(), 1u);
    feed.OnScroll({0, 0.97f});
    Frames(4);
    EXPECT_EQ(PageRequestCount(), 1u);
    feed.OnScroll({0, 0.99f});
    EXPECT_TRUE(feed.OnPageLoading());
    feed.OnScroll({0, 0.995f});  // no second page while one is under way
    ASSERT_TRUE(Settled(feed, 2));
    EXPECT_EQ(PageRequests(), (std::vector<int>{1, 2}));
    EXPECT_EQ(feed.MessageRows(), 24u);
}

TEST_F(FeedControllerTest, AScrollPageArrivingAfterAReloadIsDropped) {
    SetPage(1, Messages(12, 100, "p2", 5000));
    SetPage(2, Messages(12, 80, "p2", 1000));
    FeedController& feed = OpenFeed();
    // The scroll page is slow; a reload starts while it is on its way.
    FailPage(2, Answer::Envelope({{"timeline", Messages(12, 80, "p2", 1000)}}).Delayed(std::chrono::milliseconds(400)));
    feed.LoadNextFeedPage();
    ASSERT_TRUE(RunUntil([&] { return PageRequestCount() >= 2; }));
    feed.ReloadFeed(true, false, true);
    ASSERT_TRUE(RunUntil([&] { return PageRequestCount() >= 3 && !feed.OnPageLoading(); }));
    // Let the late page arrive: it belongs to the replaced feed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    RunUntil([&] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(feed.MessageRows(), 12u);
    EXPECT_EQ(feed.Page(), 1);
    EXPECT_EQ(PlacedIds(feed).front(), 89);
    // The next scroll asks for page 2 again, so no page is left out.
    ClearFailures();
    feed.LoadNextFeedPage();
    ASSERT_TRUE(Settled(feed, 4));
    EXPECT_EQ(PageRequests(), (std::vector<int>{1, 2, 1, 2}));
    EXPECT_EQ(feed.MessageRows(), 24u);
}

TEST_F(FeedControllerTest, ShowingAgainReloadsOnlyWhenDue) {
    SetPage(1, Messages(12, 100, "p2", 5000));
    FeedController& feed = OpenFeed();
    ASSERT_EQ(PageRequestCount(), 1u);
    bool headerFolded = false;
    feed.OnFeedScrolled().AddListener([&](float) { headerFolded = true; });

    deviceNow += 59;
    feed.Show();
    Frames(4);
    EXPECT_EQ(PageRequestCount(), 1u);
    feed.Hide();
    feed.Show();
    Frames(4);
    EXPECT_EQ(PageRequestCount(), 1u);

    deviceNow += 1;  // 60 s after the page
    feed.Hide();
    feed.Show();
    EXPECT_GE(panel_->loader->RequestersCount(), 1u);
    ASSERT_TRUE(Settled(feed, 2));

    // A clan change makes the next showing reload at once.
    core->Validate(nullptr, nullptr);
    ASSERT_TRUE(RunUntil([&] { return feed.NeedToReload(); }));
    feed.Show();
    ASSERT_TRUE(Settled(feed, 3));
    feed.OnScroll({0, 0.5f});
    EXPECT_TRUE(headerFolded);
}

TEST_F(FeedControllerTest, AFailedPageWhileValidatedToastsAndLogs) {
    SetPage(1, Messages(12, 100, "p2", 5000));
    FeedController& feed = OpenFeed();
    FailPage(2, Answer::Refusal(5, "busy"));
    feed.OnScroll({0, 0.99f});
    ASSERT_TRUE(RunUntil([&] { return log.Contains("OnLoadFeedFailed: 5; busy"); }));
    EXPECT_FALSE(feed.OnPageLoading());
    ASSERT_FALSE(notifications->Queue().empty());
    EXPECT_EQ(notifications->Queue().back().message,
              "Could not load the chat. Please check your connection, then try again.");
    EXPECT_EQ(panel_->loader->RequestersCount(), 0u);
    // The placed views stay.
    EXPECT_EQ(feed.MessageRows(), 12u);
    EXPECT_TRUE(feed.IsFeedShowed());
}

TEST_F(FeedControllerTest, AFailedPageWhileNotValidatedRevalidates) {
    SetPage(1, Messages(12, 100, "p2", 5000));
    FeedController& feed = OpenFeed();
    FailPage(2, Answer::Refusal(9, "stale"));
    const size_t views = log.Count("Clans: landing shows");
    feed.OnScroll({0, 0.99f});
    ASSERT_TRUE(RunUntil([&] { return log.Count("Clans: landing shows") > views; }));
    EXPECT_FALSE(log.Contains("OnLoadFeedFailed"));
    EXPECT_TRUE(notifications->Queue().empty());
    // The validation changed the clan, so the feed reloads from the first page.
    ASSERT_TRUE(Settled(feed, 3));
    EXPECT_EQ(PageRequests(), (std::vector<int>{1, 2, 1}));
}

TEST_F(FeedControllerTest, AFailedHidingReloadShowsThePlacedViewsAgain) {
    SetPage(1, Messages(12, 100, "p2", 5000));
    FeedController& feed = OpenFeed();
    FailPage(1, Answer::Refusal(5, "busy"));
    feed.ReloadFeed(true, true, true);
    EXPECT_FALSE(feed.feedContainer->ActiveSelf());
    EXPECT_FALSE(feed.emptyFeedCap->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return log.Contains("OnLoadFeedFailed"); }));
    EXPECT_TRUE(feed.feedContainer->ActiveSelf());
    EXPECT_FALSE(feed.emptyFeedCap->ActiveSelf());
    EXPECT_TRUE(feed.IsFeedShowed());
    EXPECT_EQ(feed.MessageRows(), 12u);
    EXPECT_EQ(panel_->loader->RequestersCount(), 0u);
}

TEST_F(FeedControllerTest, AFailedHidingReloadWithoutViewsShowsThePlaceholderAgain) {
    FeedController& feed = OpenFeed();
    ASSERT_TRUE(feed.emptyFeedCap->ActiveSelf());
    FailPage(1, Answer::Refusal(5, "busy"));
    feed.ReloadFeed(true, true, true);
    EXPECT_FALSE(feed.emptyFeedCap->ActiveSelf());
    ASSERT_TRUE(RunUntil([&] { return log.Contains("OnLoadFeedFailed"); }));
    EXPECT_TRUE(feed.emptyFeedCap->ActiveSelf());
    EXPECT_FALSE(feed.feedContainer->ActiveSelf());
    EXPECT_EQ(panel_->loader->RequestersCount(), 0u);
}

TEST_F(FeedControllerTest, ThePoolIsReusedOnAReload) {
    SetPage(1, Messages(12, 100, "p2", 5000));
    FeedController& feed = OpenFeed();
    const size_t built = feed.Storage()->Built();
    EXPECT_EQ(built, 12u);
    feed.ReloadFeed(false, true, false);
    ASSERT_TRUE(Settled(feed, 2));
    EXPECT_EQ(feed.Storage()->Built(), built);
    EXPECT_EQ(feed.MessageRows(), 12u);
}

TEST(NewMessagesLineAnimator, ThePatternMovesLeftAndJumpsBackByHalfItsWidth) {
    engine::EngineOptions options;
    options.dataDir = std::filesystem::temp_directory_path() / "delvmar_divider";
    engine::Engine e(options);
    auto* rect = ui::CreateRect("Pattern", static_cast<engine::GameObject*>(nullptr), {200, 16});
    auto* animator = rect->GetGameObject()->AddComponent<Clans::UI::NewMessagesLineAnimator>();
    animator->speed = 100;
    animator->Step(0.5f);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, -50);
    animator->Step(0.6f);  // 110 past the start wraps at 100
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().x, -10);
    EXPECT_FLOAT_EQ(rect->AnchoredPosition().y, 0);
}

// A long chat: pages of mixed items (author blocks of seven, notices between them), the divider
// under the last-seen item, a block running across each page end.
class LongFeedTest : public FeedControllerTest {
protected:
    static constexpr int kPage = 150;
    static constexpr int kPages = 4;
    static constexpr int64_t kNewest = 10000;

    static Json LongPage(int number) {
        Json page = Json::array();
        for (int k = 0; k < kPage; ++k) {
            const int i = (number - 1) * kPage + k;
            const int64_t id = kNewest - i;
            const std::string player = (i / 7) % 2 == 0 ? "p2" : "p3";
            if (i % 11 == 5) page.push_back(ItemJson(id, i % 2 == 0 ? 304 : 312, "p4", 900000 - i));
            else page.push_back(ItemJson(id, 311, player, 900000 - i, {{"message", "m" + std::to_string(id)}}));
        }
        return page;
    }

    FeedController& OpenLongFeed(int64_t lastSeen) {
        for (int number = 1; number <= kPages; ++number) SetPage(number, LongPage(number));
        FeedController& feed = OpenFeed(lastSeen);
        for (int number = 2; number <= kPages + 1; ++number) {
            feed.LoadNextFeedPage();
            EXPECT_TRUE(Settled(feed, static_cast<size_t>(number)));
        }
        return feed;
    }

    // The views are the rows FirstShownRow..EndShownRow, in the content oldest first, each where
    // its row's measured height and the spacers put it, with the marks of its row.
    static void ExpectWindowMatchesRows(FeedController& feed) {
        const auto& rows = feed.Rows();
        const size_t first = feed.FirstShownRow(), end = feed.EndShownRow();
        ASSERT_LT(first, end);
        ASSERT_LE(end, rows.size());
        std::vector<int64_t> expected;
        for (size_t r = end; r-- > first;)
            if (rows[r].item) expected.push_back(rows[r].item->id);
        EXPECT_EQ(PlacedIds(feed), expected);
        auto* content = feed.feedScroll->Content();
        const float padding =
            static_cast<float>(content->GetGameObject()->GetComponent<ui::VerticalLayoutGroup>()->padding.bottom);
        for (size_t r = first; r < end; ++r) {
            if (!rows[r].item) continue;
            SCOPED_TRACE(rows[r].item->id);
            Message* view = ViewOf(feed, rows[r].item->id);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->Item(), rows[r].item);
            EXPECT_EQ(view->IsGroupHead(), rows[r].head);
            EXPECT_EQ(view->IsPlayerMessage(), rows[r].own);
            auto* rect = view->RectTransform();
            EXPECT_NEAR(rect->Height(), rows[r].height, 0.5f);
            EXPECT_NEAR(rect->LocalPositionInParent().y + rect->GetRect().y, padding + rows[r].bottom, 0.5f);
        }
        // The divider has its object while its row has a view, between its neighbours' views.
        auto* divider = feed.newMessagesDivider->GetGameObject();
        const std::ptrdiff_t at = feed.DividerRow();
        const bool bound = at >= static_cast<std::ptrdiff_t>(first) && at < static_cast<std::ptrdiff_t>(end);
        EXPECT_EQ(divider->ActiveSelf(), bound);
        if (bound) {
            const int index = ChildIndex(feed, divider);
            if (at > static_cast<std::ptrdiff_t>(first)) {
                EXPECT_EQ(ChildIndex(feed, ViewOf(feed, rows[at - 1].item->id)->GetGameObject()), index + 1);
            }
            if (at + 1 < static_cast<std::ptrdiff_t>(end)) {
                EXPECT_EQ(ChildIndex(feed, ViewOf(feed, rows[at + 1].item->id)->GetGameObject()), index - 1);
            }
        }
    }
};

TEST_F(LongFeedTest, ALongChatViewsOnlyTheRowsNearTheViewportAndKeepsOrderHeadsAndTheDivider) {
    FeedController& feed = OpenLongFeed(/*lastSeen=*/kNewest - 60);
    ASSERT_TRUE(feed.PagesEnded());
    const auto& rows = feed.Rows();
    ASSERT_EQ(feed.MessageRows(), static_cast<size_t>(kPage * kPages));
    ASSERT_EQ(rows.size(), feed.MessageRows() + 1);
    // Newest first, each item once; the divider just above the last-seen item's newer neighbour.
    int64_t previous = kNewest + 1;
    for (const auto& row : rows) {
        if (!row.item) continue;
        EXPECT_LT(row.item->id, previous);
        previous = row.item->id;
    }
    ASSERT_EQ(feed.DividerRow(), 60);
    EXPECT_EQ(rows[61].item->id, kNewest - 60);
    // A head is the last item of its block, a block across a page end has one.
    std::set<int64_t> heads;
    for (const auto& group : feed.FeedGroups())
        if (!group.feedItems.empty()) heads.insert(group.feedItems.back()->id);
    for (const auto& row : rows)
        if (row.item) {
            EXPECT_EQ(row.head, heads.count(row.item->id) == 1) << row.item->id;
        }
    for (int number = 1; number < kPages; ++number) {
        const int64_t lastOfPage = kNewest - number * kPage + 1;
        EXPECT_EQ(heads.count(lastOfPage), 0u) << lastOfPage;
    }
    // Heights follow the kind of row: a head shows its header, a notice is its own size.
    std::set<float> heights;
    for (const auto& row : rows) heights.insert(row.height);
    EXPECT_GE(heights.size(), 3u);

    const size_t views = feed.ShowedMessages().size();
    EXPECT_LE(views, 40u);
    // Positions past each page end and the divider, there and back.
    bool dividerSeen = false;
    for (float position : {0.0f, 0.004f, 0.06f, 0.09f, 0.12f, 0.25f, 0.5f, 0.74f, 0.9f, 1.0f, 0.6f, 0.0f}) {
        SCOPED_TRACE(position);
        feed.feedScroll->SetVerticalNormalizedPosition(position);
        Frames(3);
        ExpectWindowMatchesRows(feed);
        dividerSeen = dividerSeen || feed.newMessagesDivider->GetGameObject()->ActiveSelf();
        EXPECT_LE(feed.ShowedMessages().size(), views + 8);
        // The rows on screen are among those with a view.
        const float seen = -feed.feedScroll->Content()->AnchoredPosition().y;
        const float height = feed.feedScroll->Viewport()->Height();
        for (size_t r = 0; r < rows.size(); ++r) {
            const bool onScreen = rows[r].bottom + rows[r].height > seen + 10 && rows[r].bottom < seen + height - 10;
            if (onScreen) {
                EXPECT_TRUE(r >= feed.FirstShownRow() && r < feed.EndShownRow()) << r;
            }
        }
    }
    EXPECT_TRUE(dividerSeen);
    // At the top the oldest row has its view; views were made for the kinds, not for the rows.
    feed.feedScroll->SetVerticalNormalizedPosition(1);
    Frames(3);
    EXPECT_EQ(feed.EndShownRow(), rows.size());
    EXPECT_LT(feed.Storage()->Built(), 100u);
}

TEST_F(LongFeedTest, APullToRefreshOfALongChatStartsAgainFromTheNewestPage) {
    FeedController& feed = OpenLongFeed(/*lastSeen=*/kNewest - 200);
    ASSERT_EQ(feed.DividerRow(), 200);
    feed.feedScroll->SetVerticalNormalizedPosition(0.5f);
    Frames(3);
    ASSERT_GT(feed.FirstShownRow(), 0u);
    // The divider's row was far from the viewport when the refresh starts.
    const size_t before = PageRequestCount();
    feed.ReloadFeed(false, true, false);
    ASSERT_TRUE(Settled(feed, before + 1));
    EXPECT_EQ(feed.Page(), 1);
    EXPECT_EQ(feed.MessageRows(), static_cast<size_t>(kPage));
    ASSERT_FALSE(feed.Rows().empty());
    EXPECT_EQ(feed.Rows().front().item->id, kNewest);
    feed.feedScroll->SetVerticalNormalizedPosition(0);
    Frames(3);
    EXPECT_EQ(feed.FirstShownRow(), 0u);
    ExpectWindowMatchesRows(feed);
    // No spacer stands below the newest row, none is left for rows the refresh dropped.
    if (auto* below = feed.feedScroll->Content()->GetGameObject()->FindChild("RowsBelow")) {
        EXPECT_FALSE(below->ActiveSelf());
    }
}

TEST_F(LongFeedTest, ScrollingToTheTopOfALongChatAsksForTheOlderPageAndKeepsTheRowsOnScreen) {
    for (int number = 1; number <= 3; ++number) SetPage(number, LongPage(number));
    FeedController& feed = OpenFeed(/*lastSeen=*/kNewest - 20);
    feed.LoadNextFeedPage();
    ASSERT_TRUE(Settled(feed, 2));
    ASSERT_EQ(feed.MessageRows(), static_cast<size_t>(2 * kPage));
    // The rows on screen, by their measured places.
    auto onScreen = [&] {
        std::vector<int64_t> ids;
        const float seen = -feed.feedScroll->Content()->AnchoredPosition().y;
        const float height = feed.feedScroll->Viewport()->Height();
        for (const auto& row : feed.Rows())
            if (row.item && row.bottom + row.height > seen && row.bottom < seen + height) ids.push_back(row.item->id);
        return ids;
    };
    feed.feedScroll->SetVerticalNormalizedPosition(0.985f);
    Frames(1);
    const std::vector<int64_t> before = onScreen();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(Settled(feed, 3));
    EXPECT_EQ(PageRequests(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(feed.MessageRows(), static_cast<size_t>(3 * kPage));
    // Older rows go above: what was on screen stays there, with its views.
    EXPECT_EQ(onScreen(), before);
    ExpectWindowMatchesRows(feed);
}

}  // namespace
