/*
 * Drives the paged list of the clan top page against a fake server, then checks which rows are on
 * screen, which pages were asked for and which loader or error view is up. Answers are scripted
 * before the page opens, because opening it already sends the request for page 1. A test then
 * calls the list or its scroll rect, waits until the fake has recorded the expected number of
 * requests, and lets the page settle with IdleTop before it reads rows. The row and loader helpers
 * read the fixture's page pointer, so they work only after a test has set it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/ui/Layout.h"
#include "platform/ui/ScrollRect.h"
#include "tests/clans/fragments/top/ClanPagesHarness.h"

namespace {

using Clans::UI::ClanCellController;
using Clans::UI::TopType;
using clanpagestest::Answer;
using clanpagestest::ClansFrom;
using clanpagestest::Json;

class TopListController : public clanpagestest::ClanPagesHarness {
protected:
    std::vector<std::string> Places() { return Texts(page->topList->ActiveCells(), &ClanCellController::placeText); }
    std::vector<std::string> Titles() { return Texts(page->topList->ActiveCells(), &ClanCellController::titleText); }
    // Pages the list asked for, in order.
    std::vector<std::string> AskedPages(const std::string& path) {
        std::vector<std::string> out;
        // Recorded paths start with a slash while the tests name endpoints without one. A request
        // that carries no page is kept as "?", so it breaks the comparison instead of dropping out
        // of it.
        for (const auto& request : fake.Requests())
            if (request.path == "/" + path) out.push_back(request.Field("page").value_or("?"));
        return out;
    }
    // Accepts more requests than asked for. A test that must rule out a surplus request compares
    // the exact count or AskedPages afterwards.
    bool WaitFor(const std::string& path, size_t count) {
        return RunUntil([&] { return Requests(path) >= count; });
    }
    // The room kept at the list's end for its loader: 68 while another page may follow, 0 once the
    // list is complete.
    float LoaderHeight() { return page->topList->loaderLayoutElement->minHeight; }

    // Null until a test opens the page. The reload test relies on this to tell its first case from
    // the next.
    Clans::UI::ClanTopFragment* page = nullptr;
};

TEST_F(TopListController, PlacesRunOnOverLaterPagesAndRestartOnAReload) {
    CannedTop("clan/local-top", {ClansFrom(1, 3), ClansFrom(4, 2)});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    // Page 1 brings three clans and page 2 brings two, which must become #4 and #5: a place counts
    // over the whole list, not within its page.
    EXPECT_EQ(Places(), (std::vector<std::string>{"#1", "#2", "#3"}));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Clan 1", "Clan 2", "Clan 3"}));
    EXPECT_EQ(fake.Last().Field("country"), "de");  // the local player's country without a clan
    EXPECT_FALSE(LoaderShown(page));
    EXPECT_EQ(LoaderHeight(), 68);

    page->topList->LoadNextPage();
    // The count rises when the request reaches the fake, which is before its answer has become
    // rows, so IdleTop has to follow before Places is read.
    ASSERT_TRUE(WaitFor("clan/local-top", 2));
    IdleTop(page);
    EXPECT_EQ(Places(), (std::vector<std::string>{"#1", "#2", "#3", "#4", "#5"}));
    page->topList->LoadNextPage();  // page 3 is empty: the list is complete
    ASSERT_TRUE(WaitFor("clan/local-top", 3));
    IdleTop(page);
    EXPECT_TRUE(page->topList->AllLoaded());
    EXPECT_EQ(LoaderHeight(), 0);
    page->topList->LoadNextPage();
    // A request that must not happen cannot be waited for, so time is given for one to show up and
    // the count has to stay at 3.
    Seconds(0.3);
    EXPECT_EQ(Requests("clan/local-top"), 3u);

    // Local is already the current tab; the true flag makes it reload all the same. Paging starts
    // over at 1 and the five rows shrink to three.
    page->topList->SwitchToTopType(TopType::Local, true);
    ASSERT_TRUE(WaitFor("clan/local-top", 4));
    IdleTop(page);
    EXPECT_EQ(Places(), (std::vector<std::string>{"#1", "#2", "#3"}));
    EXPECT_EQ(page->topList->Cells().size(), 3u);  // surplus rows go, the rest are reused
    EXPECT_EQ(AskedPages("clan/local-top"), (std::vector<std::string>{"1", "2", "3", "1"}));
}

TEST_F(TopListController, AnEmptyFirstPageShowsNoRowAndNoListEndRoom) {
    CannedTop("clan/local-top", {Json::array()});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->topList->ActiveCells().empty());
    EXPECT_TRUE(page->topList->AllLoaded());
    EXPECT_EQ(LoaderHeight(), 0);
    EXPECT_FALSE(LoaderShown(page));
}

TEST_F(TopListController, AnAnswerForAnotherTabIsDroppedWhileThePageLoaderStillHides) {
    // The delays open a gap: the local answer lands after about 0.2 s and the world answer after
    // about 2 s, so the checks in between see the list with only the outdated answer delivered.
    fake.Always("clan/local-top", Answer::Envelope({{"clans", ClansFrom(1, 2)}}).Delayed(std::chrono::milliseconds(200)));
    fake.Always("clan/top", Answer::Envelope({{"clans", ClansFrom(50, 4)}}).Delayed(std::chrono::milliseconds(2000)));
    landing = &OpenLanding(clanpagestest::Newbie());
    // Opened step by step because OpenTop returns with the first page already loaded, and this
    // test has to switch tabs while that request is still under way.
    Stack().ShowClanTop();
    page = Current<Clans::UI::ClanTopFragment>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor("clan/local-top", 1));
    page->rollable->topSwitch->worldTop->SetIsOn(true);
    ASSERT_TRUE(WaitFor("clan/top", 1));
    EXPECT_EQ(page->topList->CurrentTop(), TopType::World);
    // The local answer comes first: dropped, but it hides the page loader.
    ASSERT_TRUE(RunUntil([&] { return !LoaderShown(page); }));
    EXPECT_TRUE(page->topList->ActiveCells().empty());
    // The dropped answer must not end the loading state, which now belongs to the world request.
    EXPECT_TRUE(page->topList->OnLoad());
    ASSERT_TRUE(RunUntil([&] { return page->topList->ActiveCells().size() == 4; }));
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Clan 50", "Clan 51", "Clan 52", "Clan 53"}));
    EXPECT_FALSE(page->topList->OnLoad());
}

TEST_F(TopListController, AFailedLaterPageIsAskedForAgainByTheNextScroll) {
    std::atomic<int> secondPages{0};
    fake.Handle("clan/local-top", [&](const fixtures::RecordedRequest& request) {
        if (request.Field("page") == "1") return Answer::Envelope({{"clans", ClansFrom(1, 3)}});
        // The counter is read before it grows: the first request for page 2 sees 0 and is refused,
        // the second sees 1 and gets Clan 4.
        if (secondPages++ == 0) return Answer::Refusal(5, "busy");
        return Answer::Envelope({{"clans", ClansFrom(4, 1)}});
    });
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(RunUntil([&] { return !page->topList->loader->IsWork(); }));
        page->topList->OnScroll({0, 0});  // the list's end: the end loader shows, then asks
        // The opening request counts too, so attempt 0 waits for two requests in all and attempt 1
        // for three.
        ASSERT_TRUE(WaitFor("clan/local-top", 2 + attempt));
        IdleTop(page);
    }
    EXPECT_TRUE(log.Contains("OnPageLoadFailed: 5; busy"));
    EXPECT_FALSE(ErrorShown(page));  // a later page fails quietly
    // A failure must leave the page number where it was. Had it moved on, the third request would
    // be for page 3 and Clan 4 would never be listed.
    EXPECT_EQ(AskedPages("clan/local-top"), (std::vector<std::string>{"1", "2", "2"}));
    EXPECT_EQ(Places(), (std::vector<std::string>{"#1", "#2", "#3", "#4"}));
}

TEST_F(TopListController, ScrollingAsksForTheNextPageOnlyAtTheListsEnd) {
    struct Case {
        const char* name;
        float position;  // normalised, 0 at the list's end
        bool asks;
    };
    // The cases share one page and run in order. The first three send nothing and leave the count
    // at 1; the last two raise it to 2 and 3. The limit itself counts as the end: 0.01 asks, 0.02
    // does not.
    const std::vector<Case> cases = {
        {"the top", 1.0f, false},
        {"the middle", 0.5f, false},
        {"just before the end", 0.02f, false},
        {"the end's edge", 0.01f, true},
        {"the end", 0.0f, true},
    };
    // One page more than the cases use, so the list is never complete and a missing request can
    // only come from the scroll position.
    CannedTop("clan/local-top", {ClansFrom(1, 3), ClansFrom(4, 3), ClansFrom(7, 3), ClansFrom(10, 3)});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(RunUntil([&] { return !page->topList->loader->IsWork(); }));
        const size_t before = Requests("clan/local-top");
        page->topList->OnScroll({0, c.position});
        if (c.asks) {
            ASSERT_TRUE(WaitFor("clan/local-top", before + 1));
        }
        // For a position that must not ask, this is the time in which a stray request would turn
        // up.
        IdleTop(page);
        EXPECT_EQ(Requests("clan/local-top"), before + (c.asks ? 1 : 0));
    }
    EXPECT_EQ(AskedPages("clan/local-top"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(TopListController, AFailedSearchShowsTheErrorViewWhoseRepeatSearchesAgain) {
    CannedTop("clan/local-top", {ClansFrom(1, 2)});
    fake.Respond("clan/search-recommend", {{"clans", ClansFrom(30, 1)}});
    // The queued refusal is used up by the first search; the repeat then gets the standing answer
    // set on the next line.
    fake.Enqueue("clan/search", Answer::Refusal(4, "down"));
    fake.Respond("clan/search", {{"clans", ClansFrom(60, 2)}});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    page->searching->OnOpenSearchClick();
    IdleTop(page);
    // The same button has two jobs: the click above opened the search, and with a name typed in,
    // the next one sends it.
    page->searching->clanNameInputField->SetText("Diggers");
    page->searching->OnOpenSearchClick();
    ASSERT_TRUE(WaitFor("clan/search", 1));
    ASSERT_TRUE(RunUntil([&] { return ErrorShown(page); }));
    EXPECT_TRUE(log.Contains("OnSearchClanLoadFailed: 4; down"));
    EXPECT_FALSE(LoaderShown(page));
    EXPECT_TRUE(notifications->Queue().empty());  // the error view only, no toast

    page->Error()->OnRepeatButtonClick();
    ASSERT_TRUE(WaitFor("clan/search", 2));
    IdleTop(page);
    // The repeat sends the typed text again and starts from page 1.
    EXPECT_EQ(fake.Last().Field("search"), "Diggers");
    EXPECT_EQ(fake.Last().Field("page"), "1");
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Clan 60", "Clan 61"}));
    EXPECT_FALSE(ErrorShown(page));
}

TEST_F(TopListController, AFailedOrUnreadableReloadShowsTheOverlayWhoseRepeatReloadsPageOne) {
    struct Case {
        const char* name;
        Answer answer;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"a refusal", Answer::Refusal(7, "down"), "OnPageLoadFailed: 7; down"},
        {"not JSON", Answer::Text(200, "<html>", "text/html"), "OnPageLoadFailed: -1; Server answer is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued ahead of the canned pages, so the next load fails and the repeat after it
        // succeeds.
        fake.Enqueue("clan/local-top", c.answer);
        CannedTop("clan/local-top", {ClansFrom(1, 2)});
        // The first case fails the opening load, when the list has no rows yet. The second fails a
        // forced reload of a list that already shows two.
        if (page == nullptr) {
            page = OpenTop();
        } else {
            page->topList->SwitchToTopType(TopType::Local, true);
            IdleTop(page);
        }
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(log.Contains(c.logged));
        ASSERT_TRUE(ErrorShown(page));
        EXPECT_FALSE(LoaderShown(page));
        const size_t asked = Requests("clan/local-top");
        page->Error()->OnRepeatButtonClick();
        ASSERT_TRUE(WaitFor("clan/local-top", asked + 1));
        IdleTop(page);
        EXPECT_EQ(fake.Last().Field("page"), "1");
        EXPECT_EQ(Places(), (std::vector<std::string>{"#1", "#2"}));
    }
}

TEST_F(TopListController, AClanRecordWithoutKeysShowsTheRecordsDefaults) {
    // One clan with no fields at all. It is not skipped: it takes a row and place #1.
    CannedTop("clan/local-top", {Json::array({Json::object()})});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    const auto rows = page->topList->ActiveCells();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->titleText->GetText(), "");
    EXPECT_EQ(rows[0]->placeText->GetText(), "#1");
    EXPECT_EQ(rows[0]->scoreText->GetText(), "0");
    EXPECT_EQ(rows[0]->userAmountText->GetText(), "0/0");
    EXPECT_TRUE(rows[0]->privacyMarker->ActiveSelf());  // not public unless the record says so
}

// A long top: every loaded row stays in order as data, views exist only near the viewport, and
// wherever the list is scrolled the views sit where the whole list would put those rows.
TEST_F(TopListController, ALongTopViewsOnlyTheRowsNearTheViewportAndKeepsTheirPlaces) {
    constexpr int kPage = 100;
    CannedTop("clan/local-top", {ClansFrom(1, kPage), ClansFrom(kPage + 1, kPage), ClansFrom(2 * kPage + 1, kPage)});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    auto* list = page->topList.Get();
    // OpenTop has loaded page 1, so the loop starts at 2, and the page number equals the total of
    // requests to wait for.
    for (int asked = 2; asked <= 3; ++asked) {
        list->LoadNextPage();
        ASSERT_TRUE(WaitFor("clan/local-top", static_cast<size_t>(asked)));
        IdleTop(page);
    }
    const auto& rows = list->Rows();
    ASSERT_EQ(rows.size(), static_cast<size_t>(3 * kPage));
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].place, static_cast<int64_t>(i + 1));
        ASSERT_EQ(rows[i].clan->Title(), "Clan " + std::to_string(i + 1));
    }
    // The number of views must not grow with the 300 rows; it is kept here and compared after
    // every jump below.
    const size_t views = list->Cells().size();
    EXPECT_LT(views, 60u);

    ui::ScrollRect* scroll = list->scroll.Get();
    ui::RectTransform* content = scroll->Content();
    const float rowHeight = list->cellPrefab->GetComponent<ui::LayoutElement>()->preferredHeight;
    // The content is as tall as the whole list: the rows and the list end's room.
    EXPECT_FLOAT_EQ(content->GetRect().height, 3 * kPage * rowHeight + list->loaderBaseHeight);
    ASSERT_EQ(list->FirstShownRow(), 0u);
    const float firstRowY = list->ActiveCells().front()->RectTransform()->AnchoredPosition().y;
    const float viewHeight = scroll->Viewport()->GetRect().height;
    // The furthest scroll offset, where the bottom of the viewport meets the bottom of the
    // content.
    const float end = content->GetRect().height - viewHeight;
    // Offsets jump both ways and by far more than a few rows, so views have to be bound to rows
    // they did not hold before, not just moved on by one.
    for (float y : {0.0f, 700.0f, 3100.0f, 9000.0f, 21000.0f, end, 12000.0f, 0.0f}) {
        SCOPED_TRACE(y);
        content->SetAnchoredPosition({content->AnchoredPosition().x, y});
        Frames(2);
        const auto active = list->ActiveCells();
        ASSERT_FALSE(active.empty());
        // A zero-based index, while titles and places start at 1: with first at 10, view 0 shows
        // "Clan 11" and sits ten row heights below the first row's position.
        const size_t first = list->FirstShownRow();
        for (size_t j = 0; j < active.size(); ++j) {
            ASSERT_EQ(active[j]->titleText->GetText(), "Clan " + std::to_string(first + j + 1));
            ASSERT_EQ(active[j]->placeText->GetText(), "#" + std::to_string(first + j + 1));
            ASSERT_FLOAT_EQ(active[j]->RectTransform()->AnchoredPosition().y,
                            firstRowY - static_cast<float>(first + j) * rowHeight);
        }
        // The rows on screen have views.
        EXPECT_LE(static_cast<float>(first) * rowHeight, y);
        // Capped at the bottom of the last row, because the content goes on below it with the
        // loader's room. At the furthest offset the viewport reaches into that room, where no row
        // exists.
        EXPECT_GE(static_cast<float>(first + active.size()) * rowHeight, std::min(y + viewHeight, 3 * kPage * rowHeight));
        EXPECT_EQ(list->Cells().size(), views);  // views are rebound, never made again
    }
}

TEST_F(TopListController, ScrollingALongTopToItsEndAsksForTheNextPage) {
    CannedTop("clan/local-top", {ClansFrom(1, 100), ClansFrom(101, 100)});
    page = OpenTop();
    ASSERT_NE(page, nullptr);
    auto* list = page->topList.Get();
    ui::ScrollRect* scroll = list->scroll.Get();
    // Moves the scroll rect itself instead of calling OnScroll, so the link from the rect to the
    // list is covered as well.
    scroll->SetVerticalNormalizedPosition(0);
    ASSERT_TRUE(WaitFor("clan/local-top", 2));
    IdleTop(page);
    EXPECT_EQ(AskedPages("clan/local-top"), (std::vector<std::string>{"1", "2"}));
    ASSERT_EQ(list->Rows().size(), 200u);
    EXPECT_EQ(list->Rows().back().clan->Title(), "Clan 200");
    // The place the list was scrolled to still shows the rows that were there.
    const auto active = list->ActiveCells();
    ASSERT_FALSE(active.empty());
    // Together these two checks mean that index 99, Clan 100, still has a view. With first at 92
    // and 10 views, rows 92 to 101 are covered. A jump to the new end near row 199 would fail the
    // first check.
    EXPECT_LE(list->FirstShownRow(), 99u);
    EXPECT_GE(list->FirstShownRow() + active.size(), 100u);
}

}  // namespace
